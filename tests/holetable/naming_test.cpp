// Hole names: numerical, and letter groups by first occurrence or by runs of neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "holetable/naming.h"
#include "holetable/ordering.h"
#include "in_process_host.h"

namespace {

// X runs 1, 2, 3 in the order the diameters are given, so a list built here is already in X order.
// The other fields stay zero and the names empty.
std::vector<ListedItem> holes(const std::vector<double>& diameters) {
    std::vector<ListedItem> items;
    for (std::size_t k = 0; k < diameters.size(); ++k) {
        ListedItem i{};
        i.diameter = diameters[k];
        i.position[0] = static_cast<double>(k + 1);
        items.push_back(i);
    }
    return items;
}

std::vector<std::string> names(const std::vector<ListedItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) {
        std::string s;
        // Names are read up to the zero unit, and each unit is narrowed to a char. That loses
        // nothing for names of ASCII letters and digits, which is what the tests expect.
        for (const kel_wchar* u = i.name; *u != 0; ++u) s += static_cast<char>(*u);
        out.push_back(s);
    }
    return out;
}

// Nothing is sorted here. The order argument only tells name_items which grouping rule applies, so
// callers must list the diameters as that order would have left them, such as {5, 10, 10} for
// order 2.
std::vector<std::string> named(std::vector<double> diameters, int32_t naming, int32_t order,
                               DiameterSearch search = DiameterSearch::indexed) {
    auto items = holes(diameters);
    name_items(items.data(), static_cast<int32_t>(items.size()), naming, order, search);
    return names(items);
}

using NameList = std::vector<std::string>;

// Under runs an item is compared with its neighbour only: steps of 0.8e-6 keep one group although
// its ends lie 1.6e-6 apart. Under first occurrence the latest match wins: in {d, d + 1.6e-6, d +
// 0.8e-6} the third item is near both others and joins the second, giving B2.
TEST(NameItems, GroupsAndNumbersForEachNamingAndOrder) {
    const double d = 4.0;
    struct Case {
        const char* what;
        std::vector<double> diameters;
        int32_t naming, order;
        NameList expected;
    } cases[] = {
        {"X order: groups by first occurrence", {10, 10, 5}, 1, 0, {"A1", "A2", "B1"}},
        {"diameter order: runs", {5, 10, 10}, 1, 2, {"A1", "B1", "B2"}},
        {"default order: runs", {5, 10, 10}, 1, -1, {"A1", "B1", "B2"}},
        {"numerical, X order", {10, 10, 5}, 0, 0, {"1", "2", "3"}},
        {"numerical, diameter order", {5, 10, 10}, 0, 2, {"1", "2", "3"}},
        {"Y order: a diameter coming back continues its group", {3, 7, 3, 7, 3}, 1, 1, {"A1", "B1", "A2", "B2", "A3"}},
        {"runs: a chain shares a group", {d, d + 0.8e-6, d + 1.6e-6}, 1, 2, {"A1", "A2", "A3"}},
        {"X order: the latest match within the tolerance", {d, d + 1.6e-6, d + 0.8e-6}, 1, 0, {"A1", "B1", "B2"}},
        {"X order: the chain the other way", {d + 1.6e-6, d, d + 0.8e-6}, 1, 0, {"A1", "B1", "B2"}},
        {"X order: half the tolerance matches", {2.0, 2.0 + 0.5e-6}, 1, 0, {"A1", "A2"}},
        {"X order: ten times the tolerance does not", {2.0, 2.0 + 1e-5}, 1, 0, {"A1", "B1"}},
        {"X order: a NaN diameter matches nothing", {NAN, NAN, 1}, 1, 0, {"A1", "B1", "C1"}},
        {"empty listing", {}, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(named(c.diameters, c.naming, c.order), c.expected);
        // Both searches must give the same names, so a fault in one of them shows as a difference
        // here.
        EXPECT_EQ(named(c.diameters, c.naming, c.order, DiameterSearch::every_earlier), c.expected);
    }
}

// The coordinate orders' match is strict: a difference at the tolerance starts a group, whatever side
// the rounding of the two diameters leaves it.
TEST(NameItems, FirstOccurrenceMatchIsStrictlyWithinTheTolerance) {
    // Zero makes the subtraction exact. Next to a value such as 4.0 the rounded difference could
    // land on either side of 1e-6.
    const double a = 0.0;
    const double b = 1e-6;  // |a - b| is exactly the tolerance
    EXPECT_EQ(named({a, b}, 1, 0), (NameList{"A1", "B1"}));
    // The same pair shares a group in diameter order, because the neighbours' match includes a
    // difference equal to the tolerance.
    EXPECT_EQ(named({a, b}, 1, 2), (NameList{"A1", "A2"}));
}

TEST(NameItems, TwentySeventhDiameterTakesTwoLetters) {
    std::vector<double> diameters;
    for (int k = 0; k < 27; ++k) diameters.push_back(1.0 + k);
    // This repeats the last diameter pushed, 1.0 + 26, so the item continues group 26 as AA2.
    diameters.push_back(27.0);
    const NameList got = named(diameters, 1, 0);
    EXPECT_EQ(got[25], "Z1");
    EXPECT_EQ(got[26], "AA1");
    EXPECT_EQ(got[27], "AA2");
}

// Up to group 1637 the first of two letters is the character 64 + group / 26 and the last is 65 +
// group % 26. Group 701 gives 26 and 25, hence ZZ; 702 gives 27 and 0, hence [A. Group 1638 would
// need the character after '~', so three letters start there.
TEST(AlphanumericNameText, LettersOfGroupsAndNumbers) {
    struct Case {
        int32_t group, number;
        const char* expected;
    } cases[] = {
        {0, 1, "A1"},       {1, 3, "B3"},        {25, 12, "Z12"},      {26, 1, "AA1"},    {27, 1, "AB1"},
        {52, 1, "BA1"},     {701, 1, "ZZ1"},     {702, 1, "[A1"},      {727, 1, "[Z1"},   {1637, 4, "~Z4"},
        // Past '~': three letters and more, never a character outside A-Z.
        {1638, 1, "AAA1"},  {1639, 1, "AAB1"},   {1638 + 17575, 1, "ZZZ1"}, {1638 + 17576, 2, "AAAA2"},
        {INT32_MAX, INT32_MAX, "FXSHQNX2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        char text[48];
        alphanumeric_name_text(text, sizeof text, c.group, c.number);
        EXPECT_STREQ(text, c.expected);
        // And back, as kept names read the names a listing was given.
        int32_t group = -1, number = -1;
        EXPECT_TRUE(alphanumeric_name_parse(c.expected, &group, &number));
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(number, c.number);
    }
    // Only what the names are: no other text reads as a group and number.
    for (const char* other : {"", "A", "1", "A0", "A01", "a1", "A-1", "A1 ", "ZZZZZZZZ1", "A2147483648", "@1", "[1",
                              "AAA1X", "FXSHQNY1"}) {
        int32_t group = -1, number = -1;
        // A2147483648 is one past the largest 32-bit number and FXSHQNY one past the letters of
        // the largest group, so both must be refused instead of wrapping round.
        EXPECT_FALSE(alphanumeric_name_parse(other, &group, &number)) << other;
    }
    char small[3];
    // The full name is AA15. Three chars hold two characters and the terminator, so the text is
    // cut, not written past the buffer.
    alphanumeric_name_text(small, sizeof small, 26, 15);
    EXPECT_STREQ(small, "AA");
}

// The names of the coordinate orders as the rule states them, searching every earlier item.
NameList reference_names(const std::vector<double>& d) {
    std::vector<int32_t> group(d.size()), number(d.size());
    int32_t highest = -1;
    NameList out;
    for (std::size_t i = 0; i < d.size(); ++i) {
        int64_t match = -1;
        // Searching downwards and stopping at the first hit yields the latest match. The index is
        // signed so that the loop ends at once for item 0.
        for (int64_t m = static_cast<int64_t>(i) - 1; m >= 0 && match < 0; --m)
            if (std::fabs(d[i] - d[static_cast<std::size_t>(m)]) < 1e-6) match = m;
        group[i] = match < 0 ? ++highest : group[static_cast<std::size_t>(match)];
        // The number is one more than the matched item's own, not a count of the group.
        number[i] = match < 0 ? 1 : number[static_cast<std::size_t>(match)] + 1;
        char text[48];
        // One or two letters are enough: the random lists hold at most 11 bases by 9 steps, so 99
        // different diameters and no more groups than that.
        const int32_t h = group[i] / 26, r = group[i] % 26;
        if (h == 0)
            std::snprintf(text, sizeof text, "%c%d", 65 + r, number[i]);
        else
            std::snprintf(text, sizeof text, "%c%c%d", 64 + h, 65 + r, number[i]);
        out.push_back(text);
    }
    return out;
}

// Random lists of few diameters, each with neighbours spread over several tolerances so that chains
// form in every direction, some diameters exactly repeated.
TEST(NameItems, IndexedSearchGivesTheNamesOfTheRule) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + round * 3;
        std::uniform_int_distribution<int> base(0, 1 + round / 20);
        std::uniform_int_distribution<int> step(-4, 4);
        std::vector<double> d;
        // Two steps apart is 0.9e-6 and matches, three steps is 1.35e-6 and does not. Bases lie
        // 0.01 apart and never match each other.
        for (int i = 0; i < n; ++i) d.push_back(3.0 + base(random) * 0.01 + step(random) * 0.45e-6);
        SCOPED_TRACE(round);
        const NameList expected = reference_names(d);
        ASSERT_EQ(named(d, 1, 0), expected);
        ASSERT_EQ(named(d, 1, 1, DiameterSearch::every_earlier), expected);
    }
}

// name_holes reads the listing's host array and its settings.
TEST(NameHoles, NamesTheListingsItemsBySettings) {
    InProcessHost host(nlohmann::json::parse(R"({ "models": [ { "name": "PLATE", "type": "part" } ] })"));
    struct Case {
        int32_t naming, order;
        NameList expected;
    } cases[] = {
        {kNamingAlphanumeric, 0, {"A1", "A2", "B1"}},
        {kNamingAlphanumeric, 2, {"A1", "B1", "B2"}},
        {kNamingNumerical, 2, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        ListingSettings settings = kDefaultSettings;
        settings.naming = c.naming;
        settings.sort_order = c.order;
        HoleListing listing{};
        listing.item_type = kListHoles;
        listing.settings = &settings;
        ASSERT_EQ(KelArrayAlloc(0, sizeof(ListedItem), 1, &listing.items), KEL_TK_NO_ERROR);
        for (const ListedItem& i : holes({10, 10, 5})) KelArrayObjectAdd(&listing.items, -1, 1, &i);
        // Sorting has to come before naming, since names follow the array's order. With order 2
        // the array 10, 10, 5 becomes 5, 10, 10 and is named A1, B1, B2.
        EXPECT_EQ(sort_holes(&listing), 1);
        EXPECT_EQ(name_holes(&listing), 1);
        auto* items = static_cast<ListedItem*>(listing.items);
        EXPECT_EQ(names(std::vector<ListedItem>(items, items + 3)), c.expected);
        KelArrayFree(&listing.items);
    }
}

}  // namespace
