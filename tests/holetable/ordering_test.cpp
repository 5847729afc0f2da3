// The order of listed items: comparators, the comparator each kind and sort order chooses, sorting.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <kelmar/wide_text.hpp>

#include "holetable/ordering.h"
#include "in_process_host.h"

namespace {

// The name defaults to empty, so items made without one tie on the name key and only their numbers
// order them.
ListedItem item(double x, double y, double diameter, const char16_t* name = u"") {
    ListedItem i{};
    i.position[0] = x;
    i.position[1] = y;
    i.diameter = diameter;
    wide_copy(i.name, KEL_NAME_SIZE, name);
    return i;
}

// A comparator's result counts by its sign alone; reducing it to -1, 0 or 1 lets the tests compare
// it with a fixed value.
int sign(int v) { return (v > 0) - (v < 0); }

// A difference of exactly 1e-6 still counts as equal: X of 0.0 and 1e-6 tie, and Y of 5 against 4
// gives 1. When all numeric keys tie the name decides, and only then can the result be 0.
TEST(Comparators, NumericKeysEqualWithinTheToleranceThenTheNextKeyDecides) {
    struct Case {
        const char* what;
        ItemComparator compare;
        ListedItem a, b;
        int expected;
    } cases[] = {
        {"x decides", compare_by_x_y, item(1, 9, 0), item(2, 0, 0), -1},
        {"x apart by exactly the tolerance: y decides", compare_by_x_y, item(0.0, 5, 0), item(1e-6, 4, 0), 1},
        {"x apart by twice the tolerance", compare_by_x_y, item(1.0, 5, 0), item(1.0 + 2e-6, 4, 0), -1},
        {"y then x", compare_by_y_x, item(0, 1, 0), item(-5, 2, 0), -1},
        {"x, y equal: diameter", compare_by_x_y_diameter, item(1, 1, 6), item(1, 1, 5), 1},
        {"y, x equal: diameter", compare_by_y_x_diameter, item(1, 1, 5), item(1, 1, 6), -1},
        {"diameter before x", compare_by_diameter_x_y, item(9, 0, 5), item(1, 0, 10), -1},
        {"diameter within tolerance: x", compare_by_diameter_x_y, item(9, 0, 5), item(1, 0, 5 + 0.5e-6), 1},
        {"every key equal: name", compare_by_x_y, item(1, 1, 0, u"B"), item(1, 1, 0, u"A"), 1},
        {"equal on every key", compare_by_diameter_x_y, item(1, 2, 3), item(1, 2, 3), 0},
        {"names unit by unit: PNT10 before PNT2", compare_by_name, item(0, 0, 0, u"PNT10"), item(0, 0, 0, u"PNT2"), -1},
        {"no case folding", compare_by_name, item(0, 0, 0, u"a"), item(0, 0, 0, u"B"), 1},
        {"a prefix first", compare_by_name, item(0, 0, 0, u"PNT"), item(0, 0, 0, u"PNT1"), -1},
        {"units unsigned", compare_by_name, item(0, 0, 0, u"\xFF01"), item(0, 0, 0, u"A"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sign(c.compare(&c.a, &c.b)), c.expected);
        // Swapping the arguments must flip the sign, or the sorted order would depend on which
        // item the sort passes first.
        EXPECT_EQ(sign(c.compare(&c.b, &c.a)), -c.expected);
    }
}

// A sort order outside the known ones falls back by kind: holes to diameter first, datum points to
// name, datum axes to X then Y. Order 2 also means X then Y for axes, which are not sorted by
// name.
TEST(Comparators, ChosenByItemKindAndSortOrder) {
    struct Case {
        int32_t kind, order;
        ItemComparator expected;
    } cases[] = {
        {kListHoles, 0, compare_by_x_y_diameter},     {kListHoles, 1, compare_by_y_x_diameter},
        {kListHoles, 2, compare_by_diameter_x_y},     {kListHoles, -1, compare_by_diameter_x_y},
        {kListHoles, 7, compare_by_diameter_x_y},     {kListDatumPoints, 0, compare_by_x_y},
        {kListDatumPoints, 1, compare_by_y_x},        {kListDatumPoints, 2, compare_by_name},
        {kListDatumPoints, -1, compare_by_name},      {kListDatumPoints, -9, compare_by_name},
        {kListDatumAxes, 0, compare_by_x_y},          {kListDatumAxes, 1, compare_by_y_x},
        {kListDatumAxes, 2, compare_by_x_y},          {kListDatumAxes, -1, compare_by_x_y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " order " << c.order);
        EXPECT_EQ(item_comparator(c.kind, c.order), c.expected);
    }
}

std::vector<double> xs(const std::vector<ListedItem>& items) {
    std::vector<double> out;
    for (const auto& i : items) out.push_back(i.position[0]);
    return out;
}

TEST(SortItems, OrdersByTheChosenKeys) {
    std::vector<ListedItem> items = {item(3, 0, 5), item(1, 0, 10), item(2, 0, 10), item(0.5, 0, 5)};
    // Diameter 5 comes first with X 0.5 and 3, then diameter 10 with X 1 and 2. The X values all
    // differ, so they identify the items.
    sort_items(items.data(), 4, compare_by_diameter_x_y);
    EXPECT_EQ(xs(items), (std::vector<double>{0.5, 3, 1, 2}));
    sort_items(items.data(), 4, compare_by_x_y_diameter);
    EXPECT_EQ(xs(items), (std::vector<double>{0.5, 1, 2, 3}));

    // Within the tolerance in X, Y decides.
    std::vector<ListedItem> close = {item(1.0 + 0.5e-6, 1, 0), item(1.0, 2, 0)};
    // The first item has the larger X by 0.5e-6 but the smaller Y. A plain comparison of X would
    // swap the two.
    sort_items(close.data(), 2, compare_by_x_y);
    EXPECT_EQ(close[0].position[1], 1);

    // An empty list may come with a null pointer; the call only has to return.
    sort_items(nullptr, 0, compare_by_x_y);
}

// Chains of neighbours within the tolerance make the comparison intransitive; the sort must still hand
// back every item exactly once and stay within the array.
TEST(SortItems, IntransitiveChainsStillGiveAPermutation) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(0, 3);
    for (int round = 0; round < 50; ++round) {
        const int n = 1 + round * 7;
        std::vector<ListedItem> items;
        double x = 0;
        for (int i = 0; i < n; ++i) {
            // One step of 0.6e-6 is within the tolerance and two steps, 1.2e-6, are not, so equal
            // neighbours add up to unequal ends.
            x += step(random) * 0.6e-6;
            // Y falls while X rises, which can close a circle. With X at 0, 0.6e-6 and 1.2e-6,
            // item 1 sorts before 0 and item 2 before 1 by Y, yet item 0 sorts before 2 by X.
            items.push_back(item(x, -i, 0));
            // The index travels with the item as a tag that compare_by_x_y is not expected to look
            // at, so lost or doubled items can be counted afterwards.
            items.back().label_note = i;
        }
        std::shuffle(items.begin(), items.end(), random);
        sort_items(items.data(), n, compare_by_x_y);
        std::vector<int> seen(n, 0);
        for (const auto& i : items) ++seen[i.label_note];
        EXPECT_EQ(seen, std::vector<int>(n, 1));
    }
}

// The sort operations on a listing's host array, in the emulator.
TEST(SortListing, SortsTheHostArrayByKindAndSettings) {
    InProcessHost host(nlohmann::json::parse(R"({ "models": [ { "name": "PLATE", "type": "part" } ] })"));
    struct Case {
        int (*sort)(HoleListing*);
        int32_t order;
        std::vector<std::u16string> expected;
    } cases[] = {
        {sort_datum_points, -1, {u"PNT1", u"PNT10", u"PNT2"}},
        {sort_datum_points, 0, {u"PNT2", u"PNT10", u"PNT1"}},
        {sort_datum_points, 1, {u"PNT1", u"PNT10", u"PNT2"}},
        {sort_datum_axes, 2, {u"PNT2", u"PNT10", u"PNT1"}},
    };
    for (const auto& c : cases) {
        ListingSettings settings = kDefaultSettings;
        settings.sort_order = c.order;
        HoleListing listing{};
        // The item type stays zero for points and axes alike, so the kind must come from the sort
        // function that is called.
        listing.settings = &settings;
        ASSERT_EQ(KelArrayAlloc(0, sizeof(ListedItem), 1, &listing.items), KEL_TK_NO_ERROR);
        // X and Y run in opposite directions over these three items, so orders 0 and 1 give
        // reversed lists. Name order happens to equal Y order, with PNT10 before PNT2.
        for (const ListedItem& i : {item(3, 1, 0, u"PNT1"), item(1, 3, 0, u"PNT2"), item(2, 2, 0, u"PNT10")})
            KelArrayObjectAdd(&listing.items, -1, 1, &i);
        EXPECT_EQ(c.sort(&listing), 1);
        std::vector<std::u16string> names;
        for (int k = 0; k < 3; ++k) names.emplace_back(static_cast<ListedItem*>(listing.items)[k].name);
        EXPECT_EQ(names, c.expected);
        KelArrayFree(&listing.items);
    }

    // An empty listing sorts without effect.
    HoleListing empty{};
    ASSERT_EQ(KelArrayAlloc(0, sizeof(ListedItem), 1, &empty.items), KEL_TK_NO_ERROR);
    // No settings are attached here, so an empty listing has to succeed without them.
    EXPECT_EQ(sort_holes(&empty), 1);
    KelArrayFree(&empty.items);
}

}  // namespace
