// Sorting of listed items by coordinates, diameter and name.
#include "ordering.h"

#include <cstddef>
#include <memory>
#include <new>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

#include "csys_transform.h"

namespace {

// Puts the items of a listing in table order, in place. Each public sort passes its item kind to
// sort_listing, which reads the count and the sort order, has item_comparator choose a comparison
// and hands both to sort_items. That runs a merge sort through a second array, or an insertion
// sort when the array cannot be allocated. The numeric comparisons test their keys in turn within
// the listing tolerance and fall back on the name when no key differs.
constexpr int32_t kSortX = 0;
constexpr int32_t kSortY = 1;
[[maybe_unused]] constexpr int32_t kSortDiameter = 2;  // any order not named here sorts this way

// A numeric key: a difference of exactly the tolerance is still equal.
int compare_key(double a, double b) {
    // A NaN key fails both tests below and so counts as equal to anything, which leaves the
    // decision to the next key.
    const double d = a - b;
    if (d > kListingTolerance) return 1;
    if (d < -kListingTolerance) return -1;
    return 0;
}

double x_of(const ListedItem* item) { return item->position[0]; }
double y_of(const ListedItem* item) { return item->position[1]; }
double diameter_of(const ListedItem* item) { return item->diameter; }

// Keys are tried in the order of the template arguments. For diameter_of, x_of, y_of, two holes of
// equal diameter whose X differs by more than the tolerance are decided by X, and Y is not read.
template <double (*... Keys)(const ListedItem*)>
int compare_keys_then_name(const ListedItem* a, const ListedItem* b) {
    int result = 0;
    // Only the stop at the first key that differs is wanted, not the fold's value.
    static_cast<void>((((result = compare_key(Keys(a), Keys(b))) != 0) || ...));
    return result != 0 ? result : compare_by_name(a, b);
}

// Bottom-up merge of runs through a buffer: indexes never leave the array, whatever the comparator
// says, which a quicksort given a non-transitive comparison does not promise.
void merge_sort(ListedItem* items, ListedItem* buffer, std::size_t count, ItemComparator compare) {
    ListedItem* from = items;
    ListedItem* to = buffer;
    // Each pass merges neighbouring sorted runs of width items from one array into the other, then
    // the arrays change roles. The right run gives its item only when it is strictly smaller, so
    // equal items keep their order.
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            // The width is compared with what remains, so both bounds stop at count. With 5 items
            // and width 2, the second round has left 4, and middle and right both become 5: the
            // lone item is just copied.
            const std::size_t middle = count - left > width ? left + width : count;
            const std::size_t right = count - middle > width ? middle + width : count;
            std::size_t i = left, j = middle, k = left;
            while (i < middle && j < right) to[k++] = compare(&from[j], &from[i]) < 0 ? from[j++] : from[i++];
            while (i < middle) to[k++] = from[i++];
            while (j < right) to[k++] = from[j++];
        }
        ListedItem* swap = from;
        from = to;
        to = swap;
    }
    // An odd number of passes ends in the buffer. Five items take widths 1, 2 and 4, three passes,
    // so the result must be copied back.
    if (from != items)
        for (std::size_t k = 0; k < count; ++k) items[k] = from[k];
}

// Without room for a buffer: insertion by swaps of neighbours, equally bounded.
void insertion_sort(ListedItem* items, std::size_t count, ItemComparator compare) {
    // Items before i are already in order; item i moves left until its neighbour is not greater,
    // so equal items keep their order here too.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && compare(&items[j], &items[j - 1]) < 0; --j) {
            const ListedItem swap = items[j];
            items[j] = items[j - 1];
            items[j - 1] = swap;
        }
}

int sort_listing(HoleListing* listing, int32_t item_type) {
    int32_t count = 0;
    if (listing->items == nullptr || KelArraySizeGet(listing->items, &count) != KEL_TK_NO_ERROR) return 1;
    // A listing without settings sorts by the default order: holes by diameter, datum points by
    // name, datum axes by X.
    const int32_t sort_order = listing->settings != nullptr ? listing->settings->sort_order : kSortDefault;
    sort_items(static_cast<ListedItem*>(listing->items), count, item_comparator(item_type, sort_order));
    return 1;
}

}  // namespace

int compare_by_name(const ListedItem* a, const ListedItem* b) { return compare_wide_strings(a->name, b->name); }
int compare_by_diameter_x_y(const ListedItem* a, const ListedItem* b) {
    return compare_keys_then_name<diameter_of, x_of, y_of>(a, b);
}
int compare_by_x_y_diameter(const ListedItem* a, const ListedItem* b) {
    return compare_keys_then_name<x_of, y_of, diameter_of>(a, b);
}
int compare_by_y_x_diameter(const ListedItem* a, const ListedItem* b) {
    return compare_keys_then_name<y_of, x_of, diameter_of>(a, b);
}
int compare_by_x_y(const ListedItem* a, const ListedItem* b) { return compare_keys_then_name<x_of, y_of>(a, b); }
int compare_by_y_x(const ListedItem* a, const ListedItem* b) { return compare_keys_then_name<y_of, x_of>(a, b); }

ItemComparator item_comparator(int32_t item_type, int32_t sort_order) {
    switch (item_type) {
    case kListHoles:
        if (sort_order == kSortX) return compare_by_x_y_diameter;
        if (sort_order == kSortY) return compare_by_y_x_diameter;
        return compare_by_diameter_x_y;
    case kListDatumPoints:
        if (sort_order == kSortX) return compare_by_x_y;
        if (sort_order == kSortY) return compare_by_y_x;
        return compare_by_name;
    // Datum axes come here; every order but Y, diameter included, sorts them by X and then Y.
    default:
        return sort_order == kSortY ? compare_by_y_x : compare_by_x_y;
    }
}

void sort_items(ListedItem* items, int32_t count, ItemComparator compare) {
    if (items == nullptr || count < 2) return;
    std::unique_ptr<ListedItem[]> buffer(new (std::nothrow) ListedItem[static_cast<std::size_t>(count)]);
    if (buffer)
        merge_sort(items, buffer.get(), static_cast<std::size_t>(count), compare);
    else
        insertion_sort(items, static_cast<std::size_t>(count), compare);
}

int sort_holes(HoleListing* listing) { return sort_listing(listing, kListHoles); }
int sort_datum_points(HoleListing* listing) { return sort_listing(listing, kListDatumPoints); }
int sort_datum_axes(HoleListing* listing) { return sort_listing(listing, kListDatumAxes); }
