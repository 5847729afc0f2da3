// Hole names in table order.
#include "naming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <kelmar/bindings.hpp>
#include <kelmar/text.hpp>
#include <kelmar/xarray_core.hpp>

#include "csys_transform.h"

namespace {

constexpr int32_t kSortX = 0;
constexpr int32_t kSortY = 1;

bool same_diameter(double a, double b) { return std::fabs(a - b) < kListingTolerance; }

void set_name(ListedItem* item, const char* text) { strtows_n(item->name, KEL_NAME_SIZE, text); }

// The latest earlier item whose diameter lies strictly within the tolerance, for items asked in order
// 0, 1, 2, ... The diameters are sorted once; the items of one tolerance window are a range of that
// order (the distance to a diameter only grows away from it), and a tree of range maxima over the
// items named so far gives the latest of them. n log n for any spread of diameters.
class LatestSameDiameter {
public:
    // False when there is no memory for the index.
    bool build(const ListedItem* items, int32_t count) noexcept {
        try {
            std::vector<int32_t> order;
            order.reserve(static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                if (!std::isnan(items[i].diameter)) order.push_back(i);  // a NaN matches nothing
            std::sort(order.begin(), order.end(),
                      [items](int32_t a, int32_t b) { return items[a].diameter < items[b].diameter; });
            sorted_.resize(order.size());
            rank_.assign(static_cast<std::size_t>(count), -1);
            for (std::size_t r = 0; r < order.size(); ++r) {
                sorted_[r] = items[order[r]].diameter;
                rank_[static_cast<std::size_t>(order[r])] = static_cast<int32_t>(r);
            }
            tree_.assign(2 * order.size(), -1);
            return true;
        } catch (...) {
            return false;
        }
    }

    // The latest item added so far within the tolerance of item i's diameter, or -1.
    int32_t find(int32_t i, double diameter) const {
        if (rank_[static_cast<std::size_t>(i)] < 0) return -1;
        const auto below = [diameter](double k) { return k < diameter && !same_diameter(diameter, k); };
        const auto up_to = [diameter](double k) { return k < diameter || same_diameter(diameter, k); };
        std::size_t lo = static_cast<std::size_t>(std::partition_point(sorted_.begin(), sorted_.end(), below) -
                                                  sorted_.begin());
        std::size_t hi = static_cast<std::size_t>(std::partition_point(sorted_.begin(), sorted_.end(), up_to) -
                                                  sorted_.begin());
        int32_t latest = -1;
        const std::size_t n = sorted_.size();
        for (lo += n, hi += n; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1) latest = std::max(latest, tree_[lo++]);
            if (hi & 1) latest = std::max(latest, tree_[--hi]);
        }
        return latest;
    }

    void add(int32_t i) {
        const int32_t r = rank_[static_cast<std::size_t>(i)];
        if (r < 0) return;
        std::size_t at = static_cast<std::size_t>(r) + sorted_.size();
        for (tree_[at] = i; at > 1; at /= 2) tree_[at / 2] = std::max(tree_[at], tree_[at ^ 1]);
    }

private:
    std::vector<double> sorted_;
    std::vector<int32_t> rank_;   // of each item in sorted_; -1 for a NaN diameter
    std::vector<int32_t> tree_;   // range maxima of the items added, leaves at sorted_.size() + rank
};

// Coordinate orders: a group is one diameter wherever its holes stand, lettered in order of first
// occurrence; a hole continues the group of the latest earlier hole within the tolerance.
void name_by_first_occurrence(ListedItem* items, int32_t count, DiameterSearch search) {
    auto* diameters = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
    auto* numbers = static_cast<int32_t*>(XAR_ALLOC(0, sizeof(int32_t), 1));
    auto* groups = static_cast<int32_t*>(XAR_ALLOC(0, sizeof(int32_t), 1));
    LatestSameDiameter index;
    const bool indexed = search == DiameterSearch::indexed && index.build(items, count);
    int32_t highest_group = -1;
    for (int32_t i = 0; i < count; ++i) {
        const double diameter = items[i].diameter;
        int32_t match = -1;
        if (indexed) {
            match = index.find(i, diameter);
        } else {
            for (int32_t m = XAR_COUNT(&diameters) - 1; m >= 0; --m)
                if (same_diameter(diameter, diameters[m])) {
                    match = m;
                    break;
                }
        }
        int32_t group = 0;
        int32_t number = 1;
        if (match < 0) {
            group = ++highest_group;
        } else {
            group = groups[match];
            number = numbers[match] + 1;
        }
        // Appended from copies: an append may move the array it reads from.
        XAR_APPEND(&diameters, 1, &diameter);
        XAR_APPEND(&numbers, 1, &number);
        XAR_APPEND(&groups, 1, &group);
        if (indexed) index.add(i);
        char text[48];
        alphanumeric_name_text(text, sizeof text, group, number);
        set_name(&items[i], text);
    }
    XAR_FREE(&diameters);
    XAR_FREE(&numbers);
    XAR_FREE(&groups);
}

// Diameter orders: a group is a run of neighbours each within the tolerance of the one before.
void name_by_runs(ListedItem* items, int32_t count) {
    int32_t group = 0;
    int32_t number = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0) {
            number = 1;
        } else if (std::fabs(items[i].diameter - items[i - 1].diameter) > kListingTolerance) {
            ++group;
            number = 1;
        } else {
            ++number;
        }
        char text[48];
        alphanumeric_name_text(text, sizeof text, group, number);
        set_name(&items[i], text);
    }
}

}  // namespace

void alphanumeric_name_text(char* out, std::size_t size, int32_t group, int32_t number) {
    if (size == 0) return;
    // Groups up to 1637 take a letter after a character from '@' + 1 ('A') on, which runs past 'Z' into
    // the printable characters up to '~' (62 * 26 + 25). Beyond, names are three or more letters A-Z:
    // all three-letter names, then all four-letter names, and so on, which no shorter name can equal.
    constexpr int32_t kLastPrintable = 62 * 26 + 25;
    if (group < 0) group = 0;
    if (group <= kLastPrintable) {
        const int32_t high = group / 26;
        const int32_t low = group % 26;
        if (high == 0)
            std::snprintf(out, size, "%c%d", static_cast<char>(65 + low), number);
        else
            std::snprintf(out, size, "%c%c%d", static_cast<char>(64 + high), static_cast<char>(65 + low), number);
        return;
    }
    int64_t rest = static_cast<int64_t>(group) - (kLastPrintable + 1);
    int letters = 3;
    for (int64_t span = 26 * 26 * 26; rest >= span; span *= 26) {
        rest -= span;
        ++letters;
    }
    char text[16];
    for (int k = letters - 1; k >= 0; --k) {
        text[k] = static_cast<char>('A' + rest % 26);
        rest /= 26;
    }
    text[letters] = '\0';
    std::snprintf(out, size, "%s%d", text, number);
}

bool alphanumeric_name_parse(const char* text, int32_t* group, int32_t* number) {
    constexpr int32_t kLastPrintable = 62 * 26 + 25;
    std::size_t letters = 0;
    while (text[letters] != '\0' && !(text[letters] >= '0' && text[letters] <= '9')) ++letters;
    const char* digits = text + letters;
    // Seven letters name every 32-bit group.
    if (letters == 0 || letters > 7 || *digits == '\0' || *digits == '0') return false;
    int64_t n = 0;
    for (const char* d = digits; *d != '\0'; ++d) {
        if (*d < '0' || *d > '9' || n > INT32_MAX / 10) return false;
        n = n * 10 + (*d - '0');
    }
    if (n > INT32_MAX) return false;
    int64_t g = 0;
    if (letters == 1) {
        g = text[0] - 'A';
    } else if (letters == 2) {
        g = int64_t{text[0] - 64} * 26 + (text[1] - 'A');
    } else {
        int64_t rest = 0;
        int64_t before = kLastPrintable + 1;
        int64_t span = 26 * 26 * 26;
        for (std::size_t k = 3; k < letters; ++k, span *= 26) before += span;
        for (std::size_t k = 0; k < letters; ++k) rest = rest * 26 + (text[k] - 'A');
        g = before + rest;
    }
    if (g < 0 || g > INT32_MAX) return false;
    // Only what the formatter writes reads: one name, one group and number.
    char again[48];
    alphanumeric_name_text(again, sizeof again, static_cast<int32_t>(g), static_cast<int32_t>(n));
    if (std::strcmp(again, text) != 0) return false;
    *group = static_cast<int32_t>(g);
    *number = static_cast<int32_t>(n);
    return true;
}

void name_items(ListedItem* items, int32_t count, int32_t naming, int32_t sort_order, DiameterSearch search) {
    if (items == nullptr || count <= 0) return;
    if (naming == kNamingNumerical) {
        for (int32_t i = 0; i < count; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", i + 1);
            set_name(&items[i], text);
        }
    } else if (sort_order == kSortX || sort_order == kSortY) {
        name_by_first_occurrence(items, count, search);
    } else {
        name_by_runs(items, count);
    }
}

int name_holes(HoleListing* listing) {
    int32_t count = 0;
    if (listing->items == nullptr || KelArraySizeGet(listing->items, &count) != KEL_TK_NO_ERROR) return 1;
    const ListingSettings settings = listing->settings != nullptr ? *listing->settings : kDefaultSettings;
    name_items(static_cast<ListedItem*>(listing->items), count, settings.naming, settings.sort_order);
    return 1;
}
