/*
 * Merges the equal holes of a listing into one row each and shortens the names of a group to runs.
 * The values of the parameters flagged at collection are read from the host first; grouping then
 * compares each hole with the first member of the groups near its diameter, without further host
 * calls. Values are matched to holes by item index alone, so the items must not be reordered
 * between reading and grouping.
 */
#include "counted_rows.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <kelmar/bindings.hpp>

#include "csys_transform.h"
#include "listing_table.h"

bool chart_counted(const HoleListing* listing) {
    if (listing == nullptr || listing->item_type != kListHoles) return false;
    return listing->settings != nullptr && listing->settings->count_equal == 1;
}

namespace {

bool is_number(const KelParamvalue& v) { return v.type == KEL_VALUE_INT || v.type == KEL_VALUE_DOUBLE; }
// Meant for values that passed is_number: anything but an int is read through the double member.
double number_of(const KelParamvalue& v) { return v.type == KEL_VALUE_INT ? v.v.i : v.v.d; }

// A value that was not read equals nothing, not even another unread one. Numbers are compared
// exactly, without the diameter's tolerance: int 5 equals double 5.0, but not 5.0001. Texts rely
// on the terminator that parameter_values_read sets.
bool same_value(const ParameterValue& a, const ParameterValue& b) {
    if (!a.read || !b.read) return false;
    const KelParamvalue& x = a.value;
    const KelParamvalue& y = b.value;
    if (is_number(x) && is_number(y)) return number_of(x) == number_of(y);
    if (x.type != y.type) return false;
    if (x.type == KEL_VALUE_BOOLEAN) return (x.v.i != 0) == (y.v.i != 0);
    if (x.type == KEL_VALUE_WSTRING) return std::u16string(x.v.s) == std::u16string(y.v.s);
    return false;
}

// Returns a reference, so the stand-by value for items past the end is static. k is not checked
// here; the loop in equal_holes keeps it below kMaxParamNames.
const ParameterValue& value_at(const ParameterValues& values, int32_t item, int32_t k) {
    static const ParameterValue none{};
    const auto i = static_cast<std::size_t>(item);
    return i < values.size() ? values[i][static_cast<std::size_t>(k)] : none;
}

bool equal_holes(const ListedItem* items, int32_t a, int32_t b, int32_t params, const ParameterValues& values) {
    const ListedItem& x = items[a];
    const ListedItem& y = items[b];
    // A NaN diameter is equal to no other, as naming has it.
    if (!(std::fabs(x.diameter - y.diameter) < kListingTolerance)) return false;
    for (int32_t k = 0; k < params && k < kMaxParamNames; ++k) {
        if ((x.param_present[k] != 0) != (y.param_present[k] != 0)) return false;
        // Two holes of one feature share its parameters, so they match even where the value could
        // not be read.
        if (x.param_present[k] != 0 && x.feature.id != y.feature.id &&
            !same_value(value_at(values, a, k), value_at(values, b, k)))
            return false;
    }
    return true;
}

// A name split into its prefix and trailing number; number -1 when it has none that reads.
struct NamePart {
    std::u16string prefix;
    long number = -1;
    std::size_t first_seen = 0;
};

// "A12" gives prefix "A" and number 12, and "7" an empty prefix and 7. "A007" and "A1234567890"
// stay whole with number -1, so they never join a run.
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

ParameterValues parameter_values_read(const HoleListing* listing, int32_t count) {
    ParameterValues out(static_cast<std::size_t>(count < 0 ? 0 : count));
    const int32_t params = parameter_count(listing->settings);
    const auto* items = static_cast<const ListedItem*>(listing->items);
    const auto* names = static_cast<const KelName*>(listing->settings != nullptr ? listing->settings->param_names : nullptr);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int32_t k = 0; k < params; ++k) {
            // Also keeps names from being read when it is null, since mark_present_parameters then
            // sets no flag.
            if (items[i].param_present[k] == 0) continue;
            KelParameter parameter{};
            ParameterValue& v = out[i][static_cast<std::size_t>(k)];
            v.read = KelParameterInit(&items[i].feature, names[k], &parameter) == KEL_TK_NO_ERROR &&
                     KelParameterValueGet(&parameter, &v.value) == KEL_TK_NO_ERROR;
            // The host's text is outside input: ended within its units whatever it wrote.
            if (v.read && v.value.type == KEL_VALUE_WSTRING) v.value.v.s[KEL_PARAMVALUE_TEXT_SIZE - 1] = 0;
        }
    return out;
}

std::vector<CountedRow> count_equal_holes(const ListedItem* items, int32_t count, int32_t params,
                                          const ParameterValues& values) {
    std::vector<CountedRow> rows;
    // Groups by their first hole's diameter, so that a hole meets only the groups near its own
    // diameter: a listing of many sizes stays n log n.
    std::multimap<double, std::size_t> by_diameter;
    for (int32_t i = 0; i < count; ++i) {
        const double d = items[i].diameter;
        // One past the last row means no match yet. Groups are met in diameter order, not row
        // order, so the search goes on for the lowest row: with tolerance t, row 0 at 10 + 0.6t
        // and row 1 at 10 - 0.6t both match a hole of 10, and row 0 takes it.
        std::size_t found = rows.size();
        if (!std::isnan(d))
            for (auto g = by_diameter.lower_bound(d - kListingTolerance);
                 g != by_diameter.end() && g->first <= d + kListingTolerance; ++g)
                if (g->second < found && equal_holes(items, rows[g->second].members.front(), i, params, values))
                    found = g->second;
        if (found == rows.size()) {
            rows.emplace_back();
            // NaN has no place in the map's ordering, so such a hole is kept out of it and stays
            // alone in its row.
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
        // Within a prefix the numbered names come first, by value, so A2 precedes A10. Two names
        // without a number compare as equal, and the stable sort keeps their order.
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
        // A repeated number breaks a run, as it is not one above its neighbour: A1, A1, A2 stays
        // "A1, A1, A2".
        if (end - i >= 3) {
            put(text(first) + u"-" + text(parts[end - 1]));
        } else {
            for (std::size_t k = i; k < end; ++k) put(text(parts[k]));
        }
        i = end;
    }
    // The cut leaves 1020 units and the three dots, exactly kGroupNamesMax.
    if (out.size() > kGroupNamesMax) out = out.substr(0, kGroupNamesMax - 3) + u"...";
    return out;
}
