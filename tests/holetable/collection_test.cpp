// Collection of listed items and their coordinates, called directly against the host emulator's
// models in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <kelmar/wide_text.hpp>

#include "holetable/collection.h"
#include "holetable/csys_transform.h"
#include "holetable/hole_labels.h"
#include "holetable/listing_table.h"
#include "holetable/storage.h"
#include "in_process_host.h"

namespace {

using nlohmann::json;

// PLATE: faces 40 (+Z) and 41 (-Z); holes 10 to 19, of which 10, 15 and 16 are listed; datum points
// of an active, a suppressed and a hole feature; datum axes along and across Z.
const json kModels = json::parse(R"({
  "models": [
    { "name": "PLATE", "type": "part",
      "surfaces": [ { "id": 40, "normal": [0,0,1], "origin": [0,0,0] },
                    { "id": 41, "normal": [0,0,-1], "origin": [0,0,-5] } ],
      "csys": [ { "id": 5, "name": "CS0", "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0,0,1], "feature": 3 },
                { "id": 6, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0.000001,0,1], "feature": 3 },
                { "id": 7, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0.0000011,0,1], "feature": 3 },
                { "id": 8, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0,-0.000001,1], "feature": 3 },
                { "id": 9, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0,-0.0000011,1], "feature": 3 },
                { "id": 50, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0,0,-0.000001], "feature": 3 },
                { "id": 51, "origin": [0,0,0], "x": [1,0,0], "y": [0,1,0], "z": [0,0,-0.0000011], "feature": 3 },
                { "id": 52, "origin": [0,0,0], "x": [1,0,0], "y": [0,-1,0], "z": [0,0,-1], "feature": 3 },
                { "id": 53, "origin": [0,0,0], "x": [1e-10,0,0], "y": [0,1e-10,0], "z": [0,0,1e-10], "feature": 3 },
                { "id": 54, "origin": [5,5,0], "x": [0.6,0.8,0], "y": [-0.8,0.6,0], "z": [0,0,1], "feature": 3 },
                { "id": 55, "origin": [0,0,0], "x": [1,0,0], "y": [0,0,1], "z": [0,-1,0], "feature": 3 } ],
      "features": [
        { "id": 3, "type": 917, "name": "CS_FEAT" },
        { "id": 10, "type": 911, "diameter": 6.35, "placement": 40, "params": { "DEPTH": 5.0 },
          "axes": [ { "id": 100, "ends": [[10,10,0],[10,10,-5]] } ] },
        { "id": 11, "type": 911, "status": 1, "diameter": 3, "placement": 40,
          "axes": [ { "id": 110, "ends": [[11,0,0],[11,0,-5]] } ] },
        { "id": 12, "type": 926, "diameter": 3, "placement": 40,
          "axes": [ { "id": 120, "name": "HOLELIKE", "ends": [[12,0,0],[12,0,-5]] } ] },
        { "id": 13, "type": 911, "hole_type": 17, "diameter": 3, "placement": 40,
          "axes": [ { "id": 130, "ends": [[13,0,0],[13,0,-5]] } ] },
        { "id": 14, "type": 911, "diameter": 3, "placement": 41,
          "axes": [ { "id": 140, "ends": [[14,0,-5],[14,0,0]] } ] },
        { "id": 15, "type": 911, "diameter": 4, "placement": 40,
          "axes": [ { "id": 150, "ends": [[1,1,0],[1,1,-5]] }, { "id": 151, "ends": [[2,2,0],[2,2,-5]] } ] },
        { "id": 16, "type": 911, "diameter": 5, "placement": 40,
          "axes": [ { "id": 160, "ends": [[3,3,0],[3,3,-5]] },
                    { "id": 161, "ends": [[4,4,0],[4,4,-5]], "inactive": true } ] },
        { "id": 17, "type": 911, "diameter": 3, "placement": 40,
          "elements": { "1671/1672": { "type": 2, "value": 16.0 } },
          "axes": [ { "id": 170, "ends": [[17,0,0],[17,0,-5]] } ] },
        { "id": 18, "type": 911, "diameter": 3, "placement": 40,
          "elements": { "1671/82": { "type": 1, "value": 3 } },
          "axes": [ { "id": 180, "ends": [[18,0,0],[18,0,-5]] } ] },
        { "id": 19, "type": 911, "diameter": 3, "placement": 40,
          "elements": { "1340/1341": { "type": 1, "value": 40 } },
          "axes": [ { "id": 190, "ends": [[19,0,0],[19,0,-5]] } ] },
        { "id": 20, "type": 931, "params": { "DEPTH": 1.0 },
          "points": [ { "id": 21, "name": "PNT0", "at": [1,2,3] },
                      { "id": 22, "name": "BEHIND_THE_VIEW_31_CHARACTERS_X", "at": [-50,0,-900] } ] },
        { "id": 23, "type": 931, "status": 1, "points": [ { "id": 24, "name": "SUPPRESSED", "at": [0,0,0] } ] },
        { "id": 25, "type": 911, "diameter": 2, "placement": 41,
          "axes": [ { "id": 250, "ends": [[25,0,0],[25,0,5]] } ],
          "points": [ { "id": 26, "name": "ON_A_HOLE", "at": [7,8,9] } ] },
        { "id": 30, "type": 926,
          "axes": [ { "id": 31, "name": "UP", "ends": [[0,0,0],[0,0,10]] },
                    { "id": 32, "name": "DOWN", "ends": [[5,0,10],[5,0,0]] },
                    { "id": 33, "name": "HALF_TOL", "ends": [[0.0000005,0,0],[0,0,10]] },
                    { "id": 34, "name": "TEN_TOL", "ends": [[0.00001,0,0],[0,0,10]] },
                    { "id": 35, "name": "ACROSS", "ends": [[0,0,0],[10,0,0]] },
                    { "id": 36, "name": "X_AT_TOL", "ends": [[0.000001,0,0],[0,0,10]] },
                    { "id": 37, "name": "Y_AT_TOL", "ends": [[0,0,0],[0,0.000001,10]] },
                    { "id": 38, "name": "X_PAST_TOL", "ends": [[0.0000011,0,0],[0,0,10]] },
                    { "id": 39, "name": "Y_PAST_TOL", "ends": [[0,0,0],[0,0.0000011,10]] } ] }
      ] },
    { "name": "PLATE_DRW", "type": "drawing",
      "views": [ { "id": 1, "name": "TOP", "model": "PLATE", "scale": 0.5, "origin": [100,150] },
                 { "id": 2, "name": "FRONT", "model": "PLATE", "orientation": "front" },
                 { "id": 3, "name": "PLAIN", "model": "PLATE" },
                 { "id": 4, "name": "TURNED", "model": "PLATE", "scale": 2, "origin": [100,150],
                   "orientation": [[0.8,0.6,0],[-0.6,0.8,0],[0,0,1]] } ] } ],
  "current": "PLATE_DRW" })");

// What one collection gave: its return value and a copy of its items, which stays readable after
// the host array is freed.
struct Listed {
    std::vector<ListedItem> items;
    int result = 0;
};

// The plate in a host of this process, with parameter columns DEPTH and MISSING in the settings.
class Plate {
public:
    // The faults are in place before the parameter names are stored, so one planned for
    // KelArrayAlloc or KelArrayObjectAdd can already strike in this constructor. That is why the
    // destructor and collect both allow for param_names being null.
    explicit Plate(std::vector<kel::host::Fault> faults = {}) : host_(kModels, std::move(faults)) {
        auto& db = host_.host().db;
        plate = db.handle_of(*db.model_named("PLATE"));
        drawing = db.handle_of(*db.model_named("PLATE_DRW"));
        KelArrayAlloc(0, sizeof(KelName), 1, &settings_.param_names);
        for (const kel_wchar* name : {u"DEPTH", u"MISSING"}) {
            // The element starts zeroed, so the units after the name are zero too. The order of
            // the two names fixes the index into param_present: 0 is DEPTH and 1 is MISSING.
            KelName element{};
            wide_copy(element, KEL_NAME_SIZE, name);
            KelArrayObjectAdd(&settings_.param_names, -1, 1, element);
        }
    }
    // The array belongs to the host, which is still there at this point, since members are
    // destroyed after the destructor's body.
    ~Plate() {
        if (settings_.param_names != nullptr) KelArrayFree(&settings_.param_names);
    }
    // A copy would hold the same param_names array and free it a second time.
    Plate(const Plate&) = delete;
    Plate& operator=(const Plate&) = delete;

    // The listing points at this object's settings, so it must not be used after the Plate is
    // gone.
    HoleListing listing(int32_t kind) {
        HoleListing l{};
        l.model = plate;
        l.item_type = kind;
        l.settings = &settings_;
        // The identity matrix makes position equal to model_point until a test fills to_csys from
        // a picked system.
        for (int i = 0; i < 4; ++i) l.to_csys[i][i] = 1.0;
        return l;
    }

    // Collects, copies the items out and releases the host array; the host must then hold nothing
    // the collection was handed.
    Listed collect(int (*collection)(HoleListing*), HoleListing l) {
        // The listing came by value, so the caller's own keeps its null items pointer and can be
        // collected again.
        Listed out;
        out.result = collection(&l);
        int32_t count = 0;
        // Asked twice: a fault due at this call is the test's, not the collection's.
        if (l.items != nullptr && (KelArraySizeGet(l.items, &count) == KEL_TK_NO_ERROR ||
                                   KelArraySizeGet(l.items, &count) == KEL_TK_NO_ERROR)) {
            auto* items = static_cast<ListedItem*>(l.items);
            // The items live in the host's array, so they are copied out before it is freed.
            out.items.assign(items, items + count);
        }
        if (l.items != nullptr) KelArrayFree(&l.items);
        kel::host::Host& h = host_.host();
        EXPECT_EQ(h.paths.live(), 0u);
        EXPECT_EQ(h.values.live(), 0u);
        EXPECT_EQ(h.geometry.live(), 0u);
        // The array of parameter names is the one array that may remain; a second would be a leak
        // of the collection.
        EXPECT_EQ(h.arrays.live(), settings_.param_names != nullptr ? 1u : 0u);
        return out;
    }

    kel::host::Host& host() { return host_.host(); }

    KelMdl plate = nullptr;
    KelMdl drawing = nullptr;

private:
    // Declared before settings_, so the host is built first and destroyed last.
    InProcessHost host_;
    ListingSettings settings_ = kDefaultSettings;
};

class CollectionTest : public testing::Test {
protected:
    HoleListing listing(int32_t kind) { return plate_.listing(kind); }
    Listed collect(int (*collection)(HoleListing*), HoleListing l) { return plate_.collect(collection, l); }

    // Declared before the two handles because they are initialised from it. GoogleTest makes a new
    // fixture object for each test, so no test sees what another did to the host.
    Plate plate_;
    KelMdl plate = plate_.plate;
    KelMdl drawing = plate_.drawing;
};

// A feature's id appears once for each of its listed items, so a feature with two points appears
// twice.
std::vector<int32_t> features(const Listed& l) {
    std::vector<int32_t> ids;
    for (const auto& i : l.items) ids.push_back(i.feature.id);
    return ids;
}
// The ASCII names of the plate, for messages.
std::string ascii_of(std::u16string_view name) { return std::string(name.begin(), name.end()); }

std::vector<std::u16string> names(const Listed& l) {
    std::vector<std::u16string> out;
    for (const auto& i : l.items) out.emplace_back(i.name);
    return out;
}

TEST_F(CollectionTest, HolesOfTypeSixteenActiveAndFacingZ) {
    const Listed holes = collect(collect_holes, listing(kListHoles));
    EXPECT_EQ(holes.result, 1);
    // 11 suppressed, 12 not a hole, 13 another hole type, 14 and 25 placed on a face turned away,
    // 17 to 19 an element value of another type.
    ASSERT_EQ(features(holes), (std::vector<int32_t>{10, 15, 16}));

    // Feature 10 has its axis at (10,10) and a DEPTH parameter but none called MISSING. Position
    // and model point agree because the listing's matrix is the identity. A hole is known by its
    // feature alone, so its geometry item and name stay empty.
    const ListedItem& first = holes.items[0];
    EXPECT_EQ(first.feature.type, KEL_FEAT_HOLE);
    EXPECT_EQ(first.feature.owner, plate);
    EXPECT_EQ(first.diameter, 6.35);
    EXPECT_NE(first.placement_surface, nullptr);
    EXPECT_EQ(first.model_point[0], 10);
    EXPECT_EQ(first.position[1], 10);
    EXPECT_EQ(first.param_present[0], 1);
    EXPECT_EQ(first.param_present[1], 0);
    EXPECT_EQ(first.geom_item.type, 0);
    EXPECT_EQ(first.geom_item.owner, nullptr);
    EXPECT_EQ(first.name[0], 0);
    EXPECT_EQ(first.label_note, 0);
    // The last active axis counts.
    EXPECT_EQ(holes.items[1].model_point[0], 2);
    // Feature 15 has active axes at (1,1) and (2,2), which gives the 2 above. In feature 16 the
    // second axis, at (4,4), is inactive, so the one at (3,3) counts.
    EXPECT_EQ(holes.items[2].model_point[0], 3);
}

TEST_F(CollectionTest, DatumPointsOfActiveFeaturesWhereverTheyLie) {
    const Listed points = collect(collect_datum_points, listing(kListDatumPoints));
    EXPECT_EQ(points.result, 1);
    // Point 24 is missing because its feature is suppressed. Feature 25 is left out of the holes
    // for its placement face, yet its point is listed. The second name has 31 characters and must
    // arrive whole.
    ASSERT_EQ(names(points), (std::vector<std::u16string>{u"PNT0", u"BEHIND_THE_VIEW_31_CHARACTERS_X", u"ON_A_HOLE"}));
    EXPECT_EQ(features(points), (std::vector<int32_t>{20, 20, 25}));
    const ListedItem& first = points.items[0];
    EXPECT_EQ(first.geom_item.type, KEL_ITEM_POINT);
    EXPECT_EQ(first.geom_item.id, 21);
    EXPECT_EQ(first.position[2], 3);
    EXPECT_EQ(first.diameter, 0);
    EXPECT_EQ(first.placement_surface, nullptr);
    EXPECT_EQ(first.param_present[0], 1);
    // Feature 20 has a DEPTH parameter and feature 25 has none, so presence is recorded per owning
    // feature.
    EXPECT_EQ(points.items[2].param_present[0], 0);
}

TEST_F(CollectionTest, DatumAxesAlongZEitherWay) {
    const Listed axes = collect(collect_datum_axes, listing(kListDatumAxes));
    EXPECT_EQ(axes.result, 1);
    // Names are looked up one by one instead of comparing the whole list, because the plate's hole
    // features have axes along Z as well.
    std::vector<std::u16string> got = names(axes);
    // Ends that differ by exactly the tolerance across Z pass.
    for (const char16_t* listed : {u"UP", u"DOWN", u"HALF_TOL", u"HOLELIKE", u"X_AT_TOL", u"Y_AT_TOL"})
        EXPECT_NE(std::find(got.begin(), got.end(), listed), got.end()) << ascii_of(listed);
    // The tolerance is 0.000001 in x and in y: ends 0.0000011 apart are already refused, as
    // X_PAST_TOL and Y_PAST_TOL show.
    for (const char16_t* skipped : {u"TEN_TOL", u"ACROSS", u"X_PAST_TOL", u"Y_PAST_TOL"})
        EXPECT_EQ(std::find(got.begin(), got.end(), skipped), got.end()) << ascii_of(skipped);
    for (const auto& i : axes.items) {
        if (std::u16string(i.name) != u"DOWN") continue;
        EXPECT_EQ(i.geom_item.type, KEL_ITEM_AXIS);
        EXPECT_EQ(i.geom_item.id, 32);
        EXPECT_EQ(i.feature.id, 30);
        // DOWN runs from z 10 to z 0, so the 10 shows that the model point is the axis's first
        // end, not its lower one.
        EXPECT_EQ(i.model_point[2], 10);
    }
}

// A model without features is a success with an empty array, not a null one. The settings pointer
// stays null here, so a collection must get through without it when there is nothing to read.
TEST(Collection, EmptyListings) {
    InProcessHost bare(json::parse(R"({ "models": [ { "name": "BARE", "type": "part" } ] })"));
    auto& db = bare.host().db;
    for (auto* collection : {collect_holes, collect_datum_points, collect_datum_axes}) {
        HoleListing l{};
        l.model = db.handle_of(*db.model_named("BARE"));
        EXPECT_EQ(collection(&l), 1);
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int32_t count = -1;
        ASSERT_EQ(KelArraySizeGet(l.items, &count), KEL_TK_NO_ERROR);
        EXPECT_EQ(count, 0);
        KelArrayFree(&l.items);
    }
}

// Sheet coordinates through a view, computed apart from the host: the rows of the view's orientation
// are the images of model X, Y and Z, times the scale, plus the view's origin.
TEST_F(CollectionTest, ModelPointsOnTheSheetOfATurnedScaledView) {
    KelView turned = nullptr;
    ASSERT_TRUE(drawing_view_get(drawing, 4, &turned));
    const double rows[3][3] = {{0.8, 0.6, 0}, {-0.6, 0.8, 0}, {0, 0, 1}};
    const double p[3] = {3, -4, 2};
    double expected[3] = {100, 150, 0};
    // Model axis j adds its row of the orientation. For x this gives 100 + 2 * (3 * 0.8 + 4 * 0.6)
    // = 109.6, and for y 150 + 2 * (3 * 0.6 - 4 * 0.8) = 147.2.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) expected[i] += 2 * p[j] * rows[j][i];
    double got[3] = {};
    ASSERT_EQ(model_point_to_drawing(drawing, turned, p, got), 1);
    // The sheet is flat, so only x and y of the point are compared.
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12);
    double direction[3] = {};
    ASSERT_EQ(model_direction_in_drawing(drawing, turned, p, direction), 1);
    // A direction takes the view's turn and scale but not its origin, so the origin is subtracted
    // again: (9.6, -2.8, 4).
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(direction[i], expected[i] - (i == 0 ? 100 : i == 1 ? 150 : 0), 1e-12);

    // A view the drawing does not have: nothing written.
    double untouched[3] = {7, 7, 7};
    EXPECT_EQ(model_point_to_drawing(drawing, reinterpret_cast<KelView>(uintptr_t{0xBAD}), p, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
}

TEST_F(CollectionTest, CoordinateSystemsFacingTheViewer) {
    struct Case {
        int32_t csys, view;
        int expected;
        const char* what;
    } cases[] = {
        {5, 1, 1, "Z toward the viewer"},
        {5, 2, 0, "Z along the sheet"},
        {6, 3, 1, "x exactly at the tolerance"},
        {7, 3, 0, "x past the tolerance"},
        {8, 3, 1, "y exactly at the tolerance"},
        {9, 3, 0, "y past the tolerance"},
        {50, 3, 1, "z exactly at minus the tolerance"},
        {51, 3, 0, "z past minus the tolerance"},
        {52, 1, 0, "Z into the sheet"},
        {53, 3, 0, "degenerate axes"},
        {54, 1, 1, "turned about Z"},
        {5, 4, 1, "Z toward the viewer of a turned, scaled view"},
        {55, 2, 1, "minus Y toward the viewer of a front view"},
        {55, 1, 0, "minus Y in the sheet of a top view"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KelView view = nullptr;
        ASSERT_TRUE(drawing_view_get(drawing, c.view, &view));
        // The system is named by type, id and owning model, the same way a picked one reaches the
        // check.
        const KelModelitem csys{KEL_ITEM_CSYS, c.csys, plate};
        double to_csys[4][4] = {};
        EXPECT_EQ(check_csys_orientation(drawing, view, &csys, to_csys), c.expected);
    }
}

// Positions in a turned, moved system: (p - origin) . axis, computed apart.
TEST_F(CollectionTest, PositionsInAPickedTurnedSystem) {
    KelView top = nullptr;
    ASSERT_TRUE(drawing_view_get(drawing, 1, &top));
    const KelModelitem csys{KEL_ITEM_CSYS, 54, plate};
    HoleListing l = listing(kListHoles);
    // The check does two jobs: it accepts the system and fills to_csys, which the collection then
    // uses for the positions. It therefore has to come before collect.
    ASSERT_EQ(check_csys_orientation(drawing, top, &csys, l.to_csys), 1);
    const Listed holes = collect(collect_holes, l);
    ASSERT_EQ(features(holes), (std::vector<int32_t>{10, 15, 16}));
    const double origin[3] = {5, 5, 0}, x[3] = {0.6, 0.8, 0}, y[3] = {-0.8, 0.6, 0};
    for (const auto& i : holes.items) {
        double ex = 0, ey = 0;
        for (int k = 0; k < 3; ++k) {
            // For hole 10 at (10,10,0) the offset from the origin is (5,5,0), so x is 5 * 0.6 + 5
            // * 0.8 = 7 and y is -5 * 0.8 + 5 * 0.6 = -1.
            ex += (i.model_point[k] - origin[k]) * x[k];
            ey += (i.model_point[k] - origin[k]) * y[k];
        }
        EXPECT_NEAR(i.position[0], ex, 1e-12);
        EXPECT_NEAR(i.position[1], ey, 1e-12);
        // The system is turned about Z and its origin lies at z 0, so z passes through unchanged.
        EXPECT_NEAR(i.position[2], i.model_point[2], 1e-12);
    }
}

// A host error at the N-th call of an operation that a collection makes: the collection still answers
// 1 and lists every other item as without the error; only the item being read goes missing (all
// points of one feature when the visit of its points fails, everything when the solid's visit
// fails), and the host holds nothing the collection was handed (checked in collect).
struct Key {
    // The two ids tell which item it is and the coordinates tell whether it changed. The
    // comparison of the doubles is exact, which holds because both runs do the same arithmetic on
    // the same model.
    int32_t feature, item;
    double x, y, z;
    bool operator==(const Key&) const = default;
};

std::vector<Key> keys(const Listed& l) {
    std::vector<Key> out;
    for (const auto& i : l.items)
        out.push_back({i.feature.id, i.geom_item.id, i.position[0], i.position[1], i.position[2]});
    return out;
}

// The items of `all` that `got` lacks or holds changed (a hole that lost one of its axes stands at
// another), when got keeps the others in their order; else all of them.
std::vector<Key> affected(const std::vector<Key>& all, const std::vector<Key>& got) {
    std::vector<Key> out;
    std::size_t g = 0;
    for (const Key& k : all) {
        // With holes 10, 15 and 16 in all and 10 and 16 in got, 10 matches, 15 meets 16 and is
        // noted as missing, then 16 matches. The result is 15 alone.
        if (g < got.size() && got[g].feature == k.feature && got[g].item == k.item) {
            if (!(got[g] == k)) out.push_back(k);
            ++g;
        } else {
            out.push_back(k);
        }
    }
    // If g stops short, got holds an item that is unknown or out of order. Returning all of them
    // then makes the caller's limit of one item fail, provided the full listing has more than one.
    return g == got.size() ? out : all;
}

// Each collection is run once without a fault to get the full list, then once for each operation
// and call number on a fresh plate, and the two lists are compared.
TEST(CollectionFaults, HostErrorSkipsOnlyTheItemBeingRead) {
    using Collection = int (*)(HoleListing*);
    struct Case {
        const char* what;
        Collection collect;
        int32_t kind;
        std::vector<const char*> ops;
        const char* whole_visit;                  // an error here may drop everything
        std::vector<std::string> feature_wide;    // an error here may drop the items of one feature
    } cases[] = {
        {"holes", collect_holes, kListHoles,
         {"KelSolidFeatVisit", "KelFeatureTypeGet", "KelFeatureStatusGet", "KelElempathAlloc", "KelElempathDataSet",
          "KelFeatureElemValueGet", "KelValueDataGet", "KelSelectionModelitemGet", "KelSurfaceInit",
          "KelFeatureGeomitemVisit", "KelGeomitemIsInactive", "KelGeomitemdataGet", "KelPntTrfEval",
          "KelArraySizeGet", "KelParameterInit", "KelSurfaceXyzdataEval", "KelVectorTrfEval", "KelArrayObjectAdd",
          "KelArrayAlloc"},
         "KelSolidFeatVisit", {}},
        {"datum points", collect_datum_points, kListDatumPoints,
         {"KelSolidFeatVisit", "KelFeatureStatusGet", "KelFeatureGeomitemVisit", "KelGeomitemFeatureGet",
          "KelArraySizeGet", "KelParameterInit", "KelModelitemNameGet", "KelPointInit", "KelPointCoordGet",
          "KelPntTrfEval", "KelArrayObjectAdd", "KelArrayAlloc"},
         "KelSolidFeatVisit", {"KelFeatureStatusGet", "KelFeatureGeomitemVisit"}},
        {"datum axes", collect_datum_axes, kListDatumAxes,
         {"KelSolidAxisVisit", "KelAxisIdGet", "KelModelitemInit", "KelGeomitemdataGet", "KelPntTrfEval",
          "KelVectorTrfEval", "KelGeomitemFeatureGet", "KelModelitemNameGet", "KelArraySizeGet", "KelParameterInit",
          "KelArrayObjectAdd", "KelArrayAlloc"},
         "KelSolidAxisVisit", {}},
    };
    for (const auto& c : cases) {
        std::vector<Key> all;
        {
            // The block ends this plate before the loop makes the next, so one host at a time is
            // in the process.
            Plate plate;
            all = keys(plate.collect(c.collect, plate.listing(c.kind)));
        }
        // With an empty list to compare against, nothing could go missing and the checks below
        // would prove nothing.
        ASSERT_FALSE(all.empty()) << c.what;
        for (const char* op : c.ops) {
            // A call number the run never reaches leaves the fault unused; the listing is then
            // complete and passes.
            for (int32_t call = 1; call <= 24; ++call) {
                SCOPED_TRACE(testing::Message() << c.what << ": " << op << " fails at call " << call);
                Plate plate({{op, call, KEL_TK_GENERAL_ERROR}});
                const Listed got = plate.collect(c.collect, plate.listing(c.kind));
                // A fault at the first KelArrayAlloc strikes the plate's parameter names instead,
                // and the collection still has to answer 1.
                if (got.result == 0) {
                    // Only a host array that cannot be created refuses the collection.
                    EXPECT_STREQ(op, "KelArrayAlloc");
                    EXPECT_TRUE(got.items.empty());
                    continue;
                }
                const std::vector<Key> gone = affected(all, keys(got));
                // For the visit of the whole solid, any loss is allowed. What remains checked is
                // the answer 1 and, inside collect, that nothing is still held.
                if (op == std::string(c.whole_visit)) continue;
                if (std::find(c.feature_wide.begin(), c.feature_wide.end(), op) != c.feature_wide.end()) {
                    // All lost items must share one feature. When nothing was lost the loop does
                    // not run, so front is not called on an empty vector.
                    for (const Key& k : gone) EXPECT_EQ(k.feature, gone.front().feature);
                    continue;
                }
                EXPECT_LE(gone.size(), 1u);
            }
        }
    }
}

// The plate's host seen through relays: each relayed operation is logged in call order, and the
// legacy operations that answer a status may answer their success with another value than 0, as
// some hosts do.
std::vector<std::string> g_calls;
// Set by the constructor of Relayed and read by the relays whose LegacyStatus is true.
int32_t g_legacy_success = 0;

// The index sequence has one entry for the context handle and one for each word of the operation,
// so that fn gets exactly the number of parameters the host is called with.
template <class Op, bool LegacyStatus, class Words = std::make_index_sequence<1 + Op::words>>
struct Relay;
template <class Op, bool LegacyStatus, std::size_t... I>
struct Relay<Op, LegacyStatus, std::index_sequence<I...>> {
    static_assert(Op::variant == kel::Variant::standard, "the host receives the context handle and the words");
    template <std::size_t>
    using word = kel_word;
    // Each instantiation has its own pointer. It must be set before fn is first called, which
    // Relayed::relay does while it swaps the table entry.
    static inline kel_op_address real = nullptr;
    static kel_word fn(word<I>... w) {
        g_calls.emplace_back(Op::name);
        const kel_word result = reinterpret_cast<kel_word (*)(word<I>...)>(real)(w...);
        // Only a success is replaced. Error codes go back as they came, so a test with planned
        // faults still sees them.
        if (LegacyStatus && kel::words::from_word<int32_t>(result) == KEL_TK_NO_ERROR)
            return kel::words::to_word(g_legacy_success);
        return result;
    }
};

// The binding's cached address, so that the next call looks the operation up in the table again.
template <class B>
struct core_of;
// Takes the name, word count and variant out of the binding's type, since these three select the
// core that holds the cached address.
template <kel::bind::fixed_string Name, std::size_t N, kel::Variant V, class Sig>
struct core_of<kel::bind::binding<Name, N, V, Sig>> {
    using type = kel::bind::core<Name, N, V>;
};
template <const auto& B>
void forget_binding() {
    // A null cache is what makes the binding look the operation up again at its next call.
    core_of<std::remove_cvref_t<decltype(B)>>::type::cache = nullptr;
}

// Copies the startup table, puts relays in the copy and installs it for as long as the object
// lives. The log, the legacy answer and each relay's real pointer are static, so two such objects
// at a time would disturb each other. The tests make it after the Plate and let it end first, so
// the table it copies and puts back is the one in force for that plate.
class Relayed {
public:
    explicit Relayed(int32_t legacy_success = KEL_TK_NO_ERROR)
        : table_(startup_table()), entries_(table_, table_ + startup_table_count()) {
        namespace op = kel::host::catalogue;
        relay<op::KelGeomitemdataGet, false, ::KelGeomitemdataGet>();
        relay<op::KelGeomitemdataFree, false, ::KelGeomitemdataFree>();
        relay<op::KelPntTrfEval, false, ::KelPntTrfEval>();
        relay<op::KelVectorTrfEval, false, ::KelVectorTrfEval>();
        relay<op::keldtl_create, false, ::keldtl_create>();
        relay<op::kel_transform_to_draw, true, ::kel_transform_to_draw>();
        relay<op::keldrw_add_table_row, true, ::keldrw_add_table_row>();
        // Calls logged by an earlier object are dropped, so a test reads only what happened since
        // this one was made.
        g_calls.clear();
        g_legacy_success = legacy_success;
        // The copy is installed as a pointer into entries_, so the vector must keep its size and
        // place until the destructor has put the old table back.
        startup_keep_table(entries_.data(), static_cast<int32_t>(entries_.size()));
    }
    ~Relayed() {
        startup_keep_table(table_, static_cast<int32_t>(entries_.size()));
        // Without this a binding that was called in the meantime would keep its relay's address
        // and go on logging after the old table is back.
        for (auto forget : forgets_) forget();
    }
    Relayed(const Relayed&) = delete;
    Relayed& operator=(const Relayed&) = delete;

    // The logged calls of these operations, in order.
    static std::vector<std::string> calls(std::initializer_list<const char*> ops) {
        std::vector<std::string> out;
        for (const auto& call : g_calls)
            if (std::find(ops.begin(), ops.end(), call) != ops.end()) out.push_back(call);
        return out;
    }

private:
    template <class Op, bool LegacyStatus, const auto& Binding>
    void relay() {
        // The table's entries are compared in the form op_key gives, not by the operation's plain
        // name.
        const std::string key = kel::host::op_key(Op::name);
        for (auto& entry : entries_) {
            if (key != entry.name) continue;
            // The host's address has to be saved before the entry is overwritten, or the relay
            // would have nothing to pass the call on to.
            Relay<Op, LegacyStatus>::real = entry.address;
            entry.address = reinterpret_cast<kel_op_address>(&Relay<Op, LegacyStatus>::fn);
        }
        // The binding may have cached the host's address in an earlier call, for instance while
        // the plate was set up, and would then bypass the relay.
        forget_binding<Binding>();
        // The binding is known only as a template argument here, so a plain function pointer is
        // kept for the destructor to call.
        forgets_.push_back(&forget_binding<Binding>);
    }

    const kel_op_entry* table_;
    std::vector<kel_op_entry> entries_;
    std::vector<void (*)()> forgets_;
};

// The holes 10, 15 and 16 of the plate, listed in the top view through CS0.
struct TopHoles {
    // The view is needed for the orientation check, and the check fills the matrix that the
    // collection uses, so the three calls keep this order. The listing also points at the plate's
    // settings, so the Plate must outlive this object.
    explicit TopHoles(Plate& plate) : plate_(plate), listing(plate.listing(kListHoles)) {
        EXPECT_TRUE(drawing_view_get(plate.drawing, 1, &top));
        const KelModelitem cs0{KEL_ITEM_CSYS, 5, plate.plate};
        // The listing keeps the system as well as its matrix; the label placement reads the
        // system's geometry again, as the call order test below shows.
        listing.csys = cs0;
        EXPECT_EQ(check_csys_orientation(plate.drawing, top, &cs0, listing.to_csys), 1);
        EXPECT_EQ(collect_holes(&listing), 1);
    }
    ~TopHoles() {
        if (listing.items != nullptr) KelArrayFree(&listing.items);
    }
    TopHoles(const TopHoles&) = delete;
    TopHoles& operator=(const TopHoles&) = delete;

    int32_t count() const {
        // Stays 0 if the size cannot be read, so the loops over the items do nothing.
        int32_t n = 0;
        KelArraySizeGet(listing.items, &n);
        return n;
    }
    // Refers into the host's array, so what place_hole_labels writes to an item is seen here.
    // There is no range check: k must be below count().
    ListedItem& item(int32_t k) { return static_cast<ListedItem*>(listing.items)[k]; }

    Plate& plate_;
    KelView top = nullptr;
    HoleListing listing;
};

// A host whose legacy status operations answer 1 on success: only negative answers are failures.
TEST(LegacySuccess, PositiveAnswersAreNoFailures) {
    Plate plate;
    // From here on the two relayed legacy operations answer 1 where the host answered success.
    // Code that took any nonzero answer as an error would fail the expectations below.
    Relayed host(1);
    TopHoles holes(plate);
    ASSERT_EQ(holes.count(), 3);

    const double point[3] = {10, 10, 0};
    double sheet[3] = {};
    EXPECT_EQ(model_point_to_drawing(plate.drawing, holes.top, point, sheet), 1);
    // The top view has scale 0.5 and origin (100,150), so (10,10) lands on 100 + 5 and 150 + 5.
    // Both are exact in binary, hence the plain comparison.
    EXPECT_EQ(sheet[0], 105);
    EXPECT_EQ(sheet[1], 155);

    const double corner[3] = {20, 400, 0};
    int32_t table = 0, rows = 0;
    ASSERT_EQ(create_listing_table(plate.drawing, corner, &holes.listing, &table, &rows, holes.top), 1);
    EXPECT_EQ(append_item_row(plate.drawing, table, created_layout(&holes.listing), &holes.listing, 0, &rows), 1);
    // A new table has two rows before any item, as TableIdZeroIsATable checks, and the item adds
    // the third.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(keldrw_count_table_rows(plate.drawing, table), 3);
    EXPECT_GE(keldrw_get_table_cell_note_id(plate.drawing, table, 3, 2), 0);

    place_hole_labels(plate.drawing, holes.top, &holes.listing, holes.count());
    for (int32_t k = 0; k < holes.count(); ++k) EXPECT_GE(holes.item(k).label_note, 0) << k;
}

// Note ids start at 0 in this drawing: the first label is note 0 and keeps it; a label the host
// refuses, or that the view cannot place, is -1.
TEST(HoleLabels, NoteIdZeroIsALabelAndMinusOneIsNone) {
    // The second label is refused, so the ids 0 and 1 go to the first and third holes: the refused
    // one uses up no id. The function still answers 1, as a missing label does not fail the
    // placement.
    Plate plate({{"keldtl_create", 2, KEL_TK_GENERAL_ERROR}});
    plate.host().db.model_named("PLATE_DRW")->content.next_note_id = 0;
    TopHoles holes(plate);
    ASSERT_EQ(holes.count(), 3);
    EXPECT_EQ(place_hole_labels(plate.drawing, holes.top, &holes.listing, 3), 1);
    EXPECT_EQ(holes.item(0).label_note, 0);
    EXPECT_EQ(holes.item(1).label_note, kNoLabel);
    EXPECT_EQ(holes.item(2).label_note, 1);

    // No view has this handle. The second run must overwrite the ids 0 and 1 left by the first
    // with kNoLabel, so that no item keeps a label from an earlier placement.
    const KelView gone = reinterpret_cast<KelView>(uintptr_t{0xBAD});
    EXPECT_EQ(place_hole_labels(plate.drawing, gone, &holes.listing, 3), 1);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(holes.item(k).label_note, kNoLabel) << k;
}

// Table ids start at 0 in this drawing: table 0 is a table like any other.
TEST(ListingTables, TableIdZeroIsATable) {
    Plate plate;
    plate.host().db.model_named("PLATE_DRW")->content.next_table_id = 0;
    TopHoles holes(plate);
    const double corner[3] = {20, 400, 0};
    // Starts at -1 so that the table id 0 expected below is known to come from the call.
    int32_t table = -1, rows = 0;
    ASSERT_EQ(create_listing_table(plate.drawing, corner, &holes.listing, &table, &rows, holes.top), 1);
    EXPECT_EQ(table, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(append_item_row(plate.drawing, table, created_layout(&holes.listing), &holes.listing, 0, &rows), 1);
    EXPECT_EQ(keldrw_count_table_rows(plate.drawing, table), 3);
}

// Geometry data are held only while the host expects it: the listing system's for one label's
// anchor, read again for each label; an axis's until its point and direction are transformed.
TEST(HostCallOrder, GeometryDataReleasedWhereTheHostExpects) {
    Plate plate;
    // The holes are collected before any relay is installed, so the log below holds the labels'
    // calls alone.
    TopHoles holes(plate);
    ASSERT_EQ(holes.count(), 3);
    {
        Relayed host;
        place_hole_labels(plate.drawing, holes.top, &holes.listing, 3);
        std::vector<std::string> per_label = {"KelGeomitemdataGet", "KelGeomitemdataFree", "kel_transform_to_draw",
                                              "keldtl_create"};
        std::vector<std::string> expected;
        // Three holes with four calls each give twelve entries. The order inside a group shows
        // that the geometry data is freed before the anchor is transformed and the note created.
        for (int k = 0; k < 3; ++k) expected.insert(expected.end(), per_label.begin(), per_label.end());
        EXPECT_EQ(Relayed::calls({"KelGeomitemdataGet", "KelGeomitemdataFree", "kel_transform_to_draw",
                                  "keldtl_create"}),
                  expected);
    }
    {
        // A second set of relays starts with an empty log; the first has already put the old table
        // back at the end of its block.
        Relayed host;
        HoleListing axes = plate.listing(kListDatumAxes);
        ASSERT_EQ(collect_datum_axes(&axes), 1);
        KelArrayFree(&axes.items);
        const auto calls =
            Relayed::calls({"KelGeomitemdataGet", "KelPntTrfEval", "KelVectorTrfEval", "KelGeomitemdataFree"});
        const std::vector<std::string> per_axis = {"KelGeomitemdataGet", "KelPntTrfEval", "KelVectorTrfEval",
                                                   "KelGeomitemdataFree"};
        std::vector<std::string> expected;
        // The number of axes is taken from the log itself, four calls to an axis. At least one
        // group is always expected, so an empty log fails, and so does one with calls left over.
        for (std::size_t k = 0; k < std::max<std::size_t>(1, calls.size() / per_axis.size()); ++k)
            expected.insert(expected.end(), per_axis.begin(), per_axis.end());
        EXPECT_EQ(calls, expected);
    }
}

// A name the host cannot give leaves the datum point or axis listed, without a name.
TEST(CollectionFaults, ItemWithoutANameIsListedUnnamed) {
    using Collection = int (*)(HoleListing*);
    struct Case {
        const char* what;
        Collection collect;
        int32_t kind;
    } cases[] = {
        {"datum points", collect_datum_points, kListDatumPoints},
        {"datum axes", collect_datum_axes, kListDatumAxes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> all;
        {
            Plate plate;
            all = names(plate.collect(c.collect, plate.listing(c.kind)));
        }
        // With at least two items the comparison also shows that the others keep their names.
        ASSERT_GE(all.size(), 2u);
        Plate plate({{"KelModelitemNameGet", 1, KEL_TK_GENERAL_ERROR}});
        std::vector<std::u16string> expected = all;
        // The fault hits the first call for a name, which belongs to the first item listed. The
        // item itself stays in its place with an empty name.
        expected[0].clear();
        EXPECT_EQ(names(plate.collect(c.collect, plate.listing(c.kind))), expected);
    }
}

}  // namespace
