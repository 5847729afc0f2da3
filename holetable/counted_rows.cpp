#include "counted_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "csys_transform.h"

bool chart_counted(const HoleListing* listing) {
    if (listing == nullptr || listing->item_type != kListHoles) return false;
    if (listing->settings != nullptr && listing->settings->count_equal == 1) return true;
    const char* forced = std::getenv("HOLETABLE_COUNT_EQUAL");
    return forced != nullptr && std::strcmp(forced, "1") == 0;
}

namespace {

bool equal_holes(const ListedItem& a, const ListedItem& b, int32_t params) {
    // A NaN diameter is equal to no other, as naming has it.
    if (!(std::fabs(a.diameter - b.diameter) < kListingTolerance)) return false;
    for (int32_t k = 0; k < params; ++k) {
        if (a.param_present[k] != b.param_present[k]) return false;
        if (a.param_present[k] != 0 && a.feature.id != b.feature.id) return false;
    }
    return true;
}

// A name split into its prefix and trailing number; number -1 when it has none that reads.
struct NamePart {
    std::u16string prefix;
    long number = -1;
    std::size_t first_seen = 0;
};

NamePart split(const std::u16string& name, std::size_t seen) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
    NamePart out{name, -1, seen};
    const std::size_t length = name.size() - digits;
    // Nine digits read without overflow; a leading zero would not read back as written.
    if (length == 0 || length > 9 || (length > 1 && name[digits] == u'0')) return out;
    long n = 0;
    for (std::size_t i = digits; i < name.size(); ++i) n = n * 10 + (name[i] - u'0');
    out.prefix = name.substr(0, digits);
    out.number = n;
    return out;
}

std::u16string digits_of(long n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

std::vector<CountedRow> count_equal_holes(const ListedItem* items, int32_t count, int32_t params) {
    std::vector<CountedRow> rows;
    // Groups by their first hole's diameter, so that a hole meets only the groups near its own
    // diameter: a listing of many sizes stays n log n.
    std::multimap<double, std::size_t> by_diameter;
    for (int32_t i = 0; i < count; ++i) {
        const double d = items[i].diameter;
        std::size_t found = rows.size();
        if (!std::isnan(d))
            for (auto g = by_diameter.lower_bound(d - kListingTolerance);
                 g != by_diameter.end() && g->first <= d + kListingTolerance; ++g)
                if (g->second < found && equal_holes(items[rows[g->second].members.front()], items[i], params))
                    found = g->second;
        if (found == rows.size()) {
            rows.emplace_back();
            if (!std::isnan(d)) by_diameter.emplace(d, found);
        }
        rows[found].members.push_back(i);
    }
    return rows;
}

std::u16string group_names_text(const std::vector<std::u16string>& names) {
    std::vector<NamePart> parts;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty()) parts.push_back(split(names[i], i));
    // Numbered names by prefix and number; a name without a number keeps its place among its prefix's.
    std::stable_sort(parts.begin(), parts.end(), [](const NamePart& a, const NamePart& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if ((a.number < 0) != (b.number < 0)) return a.number >= 0;
        return a.number >= 0 && a.number < b.number;
    });
    std::u16string out;
    const auto put = [&](const std::u16string& piece) {
        if (!out.empty()) out += u", ";
        out += piece;
    };
    for (std::size_t i = 0; i < parts.size();) {
        const NamePart& first = parts[i];
        std::size_t end = i + 1;
        if (first.number >= 0)
            while (end < parts.size() && parts[end].number >= 0 && parts[end].prefix == first.prefix &&
                   parts[end].number == parts[end - 1].number + 1)
                ++end;
        const auto text = [](const NamePart& p) { return p.number < 0 ? p.prefix : p.prefix + digits_of(p.number); };
        if (end - i >= 3) {
            put(text(first) + u"-" + text(parts[end - 1]));
        } else {
            for (std::size_t k = i; k < end; ++k) put(text(parts[k]));
        }
        i = end;
    }
    if (out.size() > kGroupNamesMax) out = out.substr(0, kGroupNamesMax - 3) + u"...";
    return out;
}
