// Counted charts: which holes share a row, and how a row names its holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "holetable/counted_rows.h"

namespace {

// A hole of a feature, with the parameters of the first columns it has (1) or lacks (0), and the
// values the host gave for them.
struct Hole {
    double diameter;
    int32_t feature;
    // Runs from the first column on. A hole that gives fewer entries has 0, the parameter lacking,
    // in its remaining columns.
    std::vector<int32_t> present = {};
    // Matched to present by position: values[k] belongs to the column of present[k]. Cases that
    // test presence alone leave it empty, and their columns then keep the default value, the same
    // as unread.
    std::vector<ParameterValue> values = {};
};

// The leading true marks the value as one the host gave. It is what parts the results of these
// four helpers from unread.
ParameterValue number(double d) {
    ParameterValue v{true, {}};
    v.value.type = KEL_VALUE_DOUBLE;
    v.value.v.d = d;
    return v;
}
ParameterValue whole(int32_t i) {
    ParameterValue v{true, {}};
    v.value.type = KEL_VALUE_INT;
    v.value.v.i = i;
    return v;
}
// Stored in the same integer member that whole uses, so the type tag alone tells true from the
// whole number 1.
ParameterValue yes_no(bool b) {
    ParameterValue v{true, {}};
    v.value.type = KEL_VALUE_BOOLEAN;
    v.value.v.i = b ? 1 : 0;
    return v;
}
// The copy takes every character of t and checks no length, so t must fit in v.s.
ParameterValue text(const std::u16string& t) {
    ParameterValue v{true, {}};
    v.value.type = KEL_VALUE_WSTRING;
    std::copy(t.begin(), t.end(), v.value.v.s);
    return v;
}
// Two unread values match only when they come from the same feature. In the last grouping case
// holes 0 and 2, both of feature 1, share a row, while hole 1 of feature 2 stands alone.
const ParameterValue unread{};

// Returns the members of each row, in row order, as indices into holes. Items and values are built
// side by side, so entry n of one must describe the same hole as entry n of the other.
std::vector<std::vector<int32_t>> groups_of(const std::vector<Hole>& holes, int32_t params) {
    std::vector<ListedItem> items;
    ParameterValues values;
    for (const Hole& h : holes) {
        // Done even for a hole without values, because a skipped entry would shift the values of
        // the holes after it.
        values.emplace_back();
        for (std::size_t k = 0; k < h.values.size(); ++k) values.back()[k] = h.values[k];
        ListedItem i{};
        i.diameter = h.diameter;
        i.feature.id = h.feature;
        for (std::size_t k = 0; k < h.present.size(); ++k) i.param_present[k] = h.present[k];
        items.push_back(i);
    }
    std::vector<std::vector<int32_t>> out;
    for (const CountedRow& r : count_equal_holes(items.data(), static_cast<int32_t>(items.size()), params, values))
        out.push_back(r.members);
    return out;
}

TEST(CountedRowsTest, EqualHolesShareARowInTheListingsOrder) {
    using Groups = std::vector<std::vector<int32_t>>;
    // A comparison with NaN is false, even against another NaN, so no tolerance test can bring two
    // such diameters together.
    const double nan = std::nan("");
    // In the chain case 4 + 1.6e-6 lies 8e-7 from the second hole but 1.6e-6 from the first, so it
    // opens a row. In the case after it the third hole is 7e-7 from the second row and 8e-7 from
    // the first, yet joins the first: order decides, not nearness.
    struct Case {
        const char* what;
        std::vector<Hole> holes;
        // How many columns are compared, which may be fewer than present holds.
        int32_t params;
        Groups groups;
    } cases[] = {
        {"no holes", {}, 0, {}},
        {"one size", {{4, 1}, {4, 2}, {4, 3}}, 0, {{0, 1, 2}}},
        {"sizes interleaved keep the order of their first hole",
         {{6, 1}, {4, 2}, {6, 3}, {8, 4}, {4, 5}}, 0, {{0, 2}, {1, 4}, {3}}},
        {"diameters nearer than the tolerance are one size", {{4, 1}, {4 + 5e-7, 2}, {4 - 5e-7, 3}}, 0, {{0, 1, 2}}},
        {"a diameter exactly the tolerance away is another size", {{4, 1}, {4 + 1e-6, 2}}, 0, {{0}, {1}}},
        // The tolerance is to a group's first hole: a chain of near diameters does not drift.
        {"near the first hole, not the last", {{4, 1}, {4 + 8e-7, 2}, {4 + 1.6e-6, 3}}, 0, {{0, 1}, {2}}},
        {"a hole near two groups joins the earlier", {{4, 1}, {4 + 1.5e-6, 2}, {4 + 8e-7, 3}}, 0, {{0, 2}, {1}}},
        {"NaN diameters are each their own", {{nan, 1}, {nan, 2}}, 0, {{0}, {1}}},
        {"a parameter one has and the other lacks parts them", {{4, 1, {1}}, {4, 2, {0}}}, 1, {{0}, {1}}},
        {"parameters both lack do not", {{4, 1, {0, 0}}, {4, 2, {0, 0}}}, 2, {{0, 1}}},
        {"a parameter of one feature is one value", {{4, 7, {1}}, {4, 7, {1}}, {4, 8, {1}}}, 1, {{0, 1}, {2}}},
        {"columns past the listing's are not looked at", {{4, 1, {0, 1}}, {4, 2, {0, 0}}}, 1, {{0, 1}}},
        {"equal values of other features", {{4, 1, {1}, {number(5)}}, {4, 2, {1}, {number(5)}}}, 1, {{0, 1}}},
        {"a whole number and a double of its value", {{4, 1, {1}, {whole(5)}}, {4, 2, {1}, {number(5.0)}}}, 1, {{0, 1}}},
        {"other values part", {{4, 1, {1}, {number(5)}}, {4, 2, {1}, {number(5.5)}}}, 1, {{0}, {1}}},
        {"a value in the second column parts",
         {{4, 1, {1, 1}, {number(5), text(u"THRU")}}, {4, 2, {1, 1}, {number(5), text(u"BLIND")}}}, 2, {{0}, {1}}},
        {"equal texts and booleans", {{4, 1, {1, 1}, {text(u"THRU"), yes_no(true)}}, {4, 2, {1, 1}, {text(u"THRU"), yes_no(true)}}},
         2, {{0, 1}}},
        {"a text is no number", {{4, 1, {1}, {text(u"5")}}, {4, 2, {1}, {whole(5)}}}, 1, {{0}, {1}}},
        {"a value the host could not give", {{4, 1, {1}, {unread}}, {4, 2, {1}, {unread}}, {4, 1, {1}, {unread}}}, 1,
         {{0, 2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(groups_of(c.holes, c.params), c.groups);
    }
}

// Names are sorted by their letters and then by number, so A9 comes before A10 and A2 before AA1.
// Three or more numbers in a row close up to a dash, two stay a list, a repeated name is kept and
// an empty one is dropped.
TEST(CountedRowsTest, AGroupsNamesReadAsADrafterWritesThem) {
    struct Case {
        std::vector<std::u16string> names;
        std::u16string text;
    } cases[] = {
        {{u"A1"}, u"A1"},
        {{u"A1", u"A2"}, u"A1, A2"},
        {{u"A1", u"A2", u"A3", u"A4"}, u"A1-A4"},
        {{u"A1", u"A3", u"A4", u"A5"}, u"A1, A3-A5"},
        {{u"A5", u"A1", u"A4", u"A3"}, u"A1, A3-A5"},
        {{u"1", u"2", u"3", u"7"}, u"1-3, 7"},
        {{u"A9", u"A10", u"A11"}, u"A9-A11"},
        {{u"AA1", u"A2", u"A1"}, u"A1, A2, AA1"},
        {{u"A1", u"A1"}, u"A1, A1"},
        {{u"HOLE", u"A2", u""}, u"A2, HOLE"},
        // A number that does not read back as written is part of the name.
        {{u"A01", u"A02", u"A03"}, u"A01, A02, A03"},
        {{u"A1234567890", u"A1234567891", u"A1234567892"}, u"A1234567890, A1234567891, A1234567892"},
        {{}, u""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& n : c.names) shown += std::string(n.begin(), n.end()) + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(group_names_text(c.names), c.text);
    }
}

// Odd numbers alone leave no consecutive pair to close up into a range. The 500 names with their
// separators would come to 2943 characters: 1945 for the names and 499 times 2 between them.
TEST(CountedRowsTest, AnOverlongNameTextIsCut) {
    std::vector<std::u16string> names;
    for (int k = 1; k <= 1000; k += 2) {
        const std::string n = "A" + std::to_string(k);
        names.emplace_back(n.begin(), n.end());
    }
    const std::u16string text = group_names_text(names);
    // The three dots count towards the limit; they are not added after it.
    EXPECT_EQ(text.size(), kGroupNamesMax);
    EXPECT_EQ(text.substr(0, 8), u"A1, A3, ");
    EXPECT_EQ(text.substr(text.size() - 3), u"...");
}

}  // namespace
