// A drawing that lists one plate many times, each listing in a view and a coordinate system of its own:
// after the plate changed, one Update rebuilds every listing.
#include <gtest/gtest.h>

#include <map>

#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;

constexpr int kListings = 5;
constexpr int kHoles = 100;

TEST(ManyListingsTest, UpdateRebuildsEveryListing) {
    json csys = json::array();
    json views = json::array();
    json steps = json::array();
    for (int k = 1; k <= kListings; ++k) {
        const std::string name = "CS" + std::to_string(k);
        const std::string view = "V" + std::to_string(k);
        csys.push_back({{"id", 3000 + k}, {"name", name}, {"origin", {0.0, 5.0 * k, 0.0}}});
        views.push_back({{"id", k}, {"name", view}, {"model", "PLATE"}, {"scale", 0.2}, {"origin", {150 * k, 100}}});
        for (const auto& s : create("Holes", view, name, {{150 * k, 400}})) steps.push_back(s);
    }
    // The drafter adds a hole, then updates.
    steps.push_back({{"edit", "add_hole"}, {"model", "PLATE"}, {"feature", hole(1000, 4.0, 5.0, 50.0)}});
    for (const auto& s : command("Update", json::array())) steps.push_back(s);

    json sc = scenario(hole_row(10, 4.0, 0.0, 0.0, kHoles, 10.0), "0 3 -1.000000 -1 1 -1", leave(steps),
                       json{{"views", views}});
    for (auto& m : sc["models"])
        if (m["name"] == "PLATE") m["csys"] = csys;
    auto s = addin::run(sc.dump());
    EXPECT_RAN_OK(s);

    const auto ts = tables(s);
    ASSERT_EQ(ts.size(), static_cast<std::size_t>(kListings));
    std::map<int, int> labels_by_view;
    for (const auto& l : labels(s)) ++labels_by_view[l.view];
    for (int k = 1; k <= kListings; ++k) {
        SCOPED_TRACE("listing " + std::to_string(k));
        const auto& t = ts[static_cast<std::size_t>(k - 1)];
        ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(kHoles + 3));
        // The new hole, in the listing's own coordinates: 50 - 5k above its origin.
        bool found = false;
        for (const auto& row : t.rows) found = found || (row[1] == "5.000" && row[2] == std::to_string(50 - 5 * k) + ".000");
        EXPECT_TRUE(found);
        EXPECT_EQ(t.rows[0][2], "V" + std::to_string(k));
        EXPECT_EQ(labels_by_view[k], kHoles + 1);
        const std::string record = slot(s, "L" + std::to_string(k) + "P");
        EXPECT_EQ(record.rfind("0 " + std::to_string(k) + " " + std::to_string(3000 + k) + " 911 " +
                                   std::to_string(t.id) + " " + std::to_string(t.id) + " ",
                               0),
                  0u)
            << record;
    }
}

}  // namespace
