// Element values of features through paths: each value with its type code, selections of the
// placement surface and the plane they select, and what the host answers a path it lacks.
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// Calls the host's operations by name through HostUnderTest to read element values from features
// of the plate model, to which feature 60 is added here. Elements::read carries out the whole
// sequence of calls for one value, from allocating the path to freeing it, and frees the value too
// unless the caller asks to keep it. Texts and selections belong to their value, so tests that
// look at them keep the value and free it afterwards. Mistakes and leftovers are noted by the host
// and checked through its transcript.
const json element_state = [] {
    // A copy, so plate_state stays as it is. The keys of "elements" are path ids joined by
    // slashes: "5/6/7" is read with {5, 6, 7}. The tests below expect type 1 to arrive as an int,
    // 2 as a double, 4 as a narrow string, 5 as a wide string and 8 as a boolean.
    json state = plate_state;
    // Hosts whose values come in other types, and values of every type a scenario can give.
    state["models"][0]["features"].push_back(
        {{"id", 60},
         {"type", 911},
         {"placement", 41},
         {"elements",
          {{"1671/1672", {{"type", 2}, {"value", 16.0}}},
           {"5/6/7", {{"type", 4}, {"value", "narrow"}}},
           {"5/8", {{"type", 5}, {"value", "wide é"}}},
           {"9", {{"type", 8}, {"value", true}}},
           {"1340/1341", {{"type", 1}, {"value", 40}}}}}});
    return state;
}();

// Gives each test a host of its own holding element_state, and the handle of its plate.
class Elements : public ::testing::Test {
protected:
    Elements() : t_(element_state), plate_(model_handle(t_, "PLATE")) {}

    // Reads one value; the value is freed before returning, its data kept.
    kel_status read(int32_t feature, std::vector<int32_t> ids, KelValueData& data, KelValue* keep = nullptr) {
        // The item says hole whatever the feature is; feature 60 has type 911 and is still found,
        // so the id decides.
        KelModelitem f{KEL_FEAT_HOLE, feature, plate_};
        KelElempath path = nullptr;
        EXPECT_EQ(t_.call("KelElempathAlloc", &path), KEL_TK_NO_ERROR);
        std::vector<KelElempathItem> items;
        for (int32_t id : ids) items.push_back({KEL_ELEM_PATH_ITEM_TYPE_FEATURE, id});
        EXPECT_EQ(t_.call("KelElempathDataSet", path, items.data(), static_cast<int32_t>(items.size())), KEL_TK_NO_ERROR);
        KelValue value = nullptr;
        kel_status st = t_.call("KelFeatureElemValueGet", &f, path, &value);
        // Freed before the status is looked at, so a read that finds nothing leaves no path
        // behind. It also means that the value has to outlive the path it was asked with.
        EXPECT_EQ(t_.call("KelElempathFree", &path), KEL_TK_NO_ERROR);
        EXPECT_EQ(path, nullptr);
        // On failure there is no value to free, and data keeps what the caller had in it.
        if (st != KEL_TK_NO_ERROR) return st;
        data = {};
        EXPECT_EQ(t_.call("KelValueDataGet", value, &data), KEL_TK_NO_ERROR);
        // With keep, freeing the value passes to the caller. Without it, numbers in data stay
        // usable, but a pointer or selection there refers to a value that is gone.
        if (keep != nullptr) {
            *keep = value;
        } else {
            EXPECT_EQ(t_.call("KelValueFree", value), KEL_TK_NO_ERROR);
        }
        return st;
    }

    // Must be declared before plate_: members are initialised in this order, and the handle is
    // asked from the host.
    HostUnderTest t_;
    KelMdl plate_;
};

// Integers and booleans are both read from v.i, doubles from v.d, and texts through v.p, so the
// type code has to be checked before the union is read.
TEST_F(Elements, ValuesComeWithTheirTypeCodes) {
    KelValueData d{};
    struct IntCase {
        int32_t feature;
        std::vector<int32_t> path;
        int32_t type, value;
    } ints[] = {
        {10, {1671, 1672}, KEL_VALUE_INT, 16},  // a hole's type defaults to 16
        {12, {1671, 1672}, KEL_VALUE_INT, 7},
        {60, {9}, KEL_VALUE_BOOLEAN, 1},
        {60, {1340, 1341}, KEL_VALUE_INT, 40},  // a host that gives the placement as a plain id
    };
    for (const IntCase& c : ints) {
        ASSERT_EQ(read(c.feature, c.path, d), KEL_TK_NO_ERROR) << c.feature;
        EXPECT_EQ(d.type, c.type) << c.feature;
        EXPECT_EQ(d.v.i, c.value) << c.feature;
    }
    // Feature 60 answers 1671/1672 with the double 16.0, where feature 10 gives the int 16 for the
    // same path.
    struct RealCase {
        int32_t feature;
        std::vector<int32_t> path;
        double value;
    } reals[] = {{10, {1671, 82}, 6.35}, {12, {1671, 82}, 3.0}, {60, {1671, 1672}, 16.0}};
    for (const RealCase& c : reals) {
        ASSERT_EQ(read(c.feature, c.path, d), KEL_TK_NO_ERROR) << c.feature;
        EXPECT_EQ(d.type, KEL_VALUE_DOUBLE) << c.feature;
        EXPECT_EQ(d.v.d, c.value) << c.feature;
    }
    // Both values are kept because v.p points into them; they are freed after the texts have been
    // compared.
    KelValue narrow = nullptr, wide = nullptr;
    ASSERT_EQ(read(60, {5, 6, 7}, d, &narrow), KEL_TK_NO_ERROR);
    EXPECT_EQ(d.type, KEL_VALUE_STRING);
    EXPECT_STREQ(static_cast<const char*>(d.v.p), "narrow");
    ASSERT_EQ(read(60, {5, 8}, d, &wide), KEL_TK_NO_ERROR);
    EXPECT_EQ(d.type, KEL_VALUE_WSTRING);
    // The scenario holds this text as UTF-8 and the host hands it out as 16-bit units, so the
    // accented letter is one unit here.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(d.v.p)), u"wide é");
    EXPECT_EQ(t_.call("KelValueFree", narrow), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelValueFree", wide), KEL_TK_NO_ERROR);
    EXPECT_TRUE(t_.host_misuse_free());
}

// The paths tried include one that stops short of an existing path, 1671 of 1671/1672, and one
// that goes a step beyond 1340/1341. Not finding a value is an ordinary answer, so the host must
// record no misuse.
TEST_F(Elements, APathTheFeatureLacksIsNotFoundWithoutComplaint) {
    KelValueData d{};
    EXPECT_EQ(read(20, {1671, 1672}, d), KEL_TK_E_NOT_FOUND) << "a datum point feature has no hole type";
    EXPECT_EQ(read(10, {1671}, d), KEL_TK_E_NOT_FOUND) << "a path is matched whole";
    EXPECT_EQ(read(10, {1340, 1341, 1}, d), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(read(99, {1671, 1672}, d), KEL_TK_E_NOT_FOUND) << "no feature 99";
    EXPECT_TRUE(t_.host_misuse_free());
}

// Follows the placement from value to selection, from there to the surface item and on to its
// geometry. The two holes sit on opposite faces, at z = 10 with the normal up and at z = 0 with
// the normal down, so a fixed answer cannot pass. The value is kept until the end because its
// selection is used throughout.
TEST_F(Elements, ThePlacementSelectsAPlaneThatLivesAsLongAsItsValue) {
    struct Case {
        int32_t feature;
        int32_t surface;
        std::vector<double> origin, normal;
    } cases[] = {{10, 40, {0, 0, 10}, {0, 0, 1}}, {12, 41, {0, 0, 0}, {0, 0, -1}}};
    for (const Case& c : cases) {
        KelValueData d{};
        KelValue value = nullptr;
        ASSERT_EQ(read(c.feature, {1340, 1341}, d, &value), KEL_TK_NO_ERROR);
        ASSERT_EQ(d.type, KEL_VALUE_SELECTION);
        KelModelitem selected{};
        ASSERT_EQ(t_.call("KelSelectionModelitemGet", d.v.selection, &selected), KEL_TK_NO_ERROR);
        EXPECT_EQ(selected.type, 5);
        EXPECT_EQ(selected.id, c.surface);
        EXPECT_EQ(selected.owner, plate_);
        KelSurface surface = nullptr;
        ASSERT_EQ(t_.call("KelSurfaceInit", selected.owner, selected.id, &surface), KEL_TK_NO_ERROR);
        double uv[2] = {0, 0}, point[3], normal[3], der1[6], der2[9];
        // Bytes of 0xff make each double a NaN, so second derivatives the call failed to write
        // could not pass for zeros.
        std::memset(der2, 0xff, sizeof der2);
        ASSERT_EQ(t_.call("KelSurfaceXyzdataEval", surface, &uv[0], &point[0], &der1[0], &der2[0], &normal[0]),
                  KEL_TK_NO_ERROR);
        // At (0, 0) the point evaluated is the plane's origin.
        EXPECT_EQ(std::vector<double>(point, point + 3), c.origin);
        EXPECT_EQ(std::vector<double>(normal, normal + 3), c.normal);
        EXPECT_EQ(std::vector<double>(der2, der2 + 9), std::vector<double>(9, 0.0)) << "a plane does not bend";
        // The derivatives lie in the plane: perpendicular to the normal and to each other.
        auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        EXPECT_EQ(dot(der1, normal), 0.0);
        EXPECT_EQ(dot(der1 + 3, normal), 0.0);
        EXPECT_EQ(dot(der1, der1 + 3), 0.0);
        // Only the normal asked for, at another (u, v): the rest may be null.
        double uv2[2] = {3, 4};
        EXPECT_EQ(t_.call("KelSurfaceXyzdataEval", surface, &uv2[0], static_cast<double*>(nullptr),
                          static_cast<double*>(nullptr), static_cast<double*>(nullptr), &normal[0]),
                  KEL_TK_NO_ERROR);
        EXPECT_EQ(std::vector<double>(normal, normal + 3), c.normal);

        // The order is the point of the check: d.v.selection still holds the old handle, and using
        // it now must be refused. That is a deliberate misuse, so this test does not end by asking
        // for a host free of misuse.
        EXPECT_EQ(t_.call("KelValueFree", value), KEL_TK_NO_ERROR);
        EXPECT_EQ(t_.call("KelSelectionModelitemGet", d.v.selection, &selected), KEL_TK_INVALID_PTR)
            << "the selection went with its value";
    }
}

// Leaves two paths, one value and three sets of geometry data, then frees one of the latter, so
// the counts reported are 2, 1 and 2.
TEST_F(Elements, HostMemoryLeftBehindIsReleasedAndReportedKindByKind) {
    KelModelitem hole{KEL_FEAT_HOLE, 10, plate_}, axis{KEL_ITEM_AXIS, 11, plate_};
    KelElempath p1 = nullptr, p2 = nullptr;
    ASSERT_EQ(t_.call("KelElempathAlloc", &p1), KEL_TK_NO_ERROR);
    ASSERT_EQ(t_.call("KelElempathAlloc", &p2), KEL_TK_NO_ERROR);
    KelElempathItem steps[] = {{1, 1340}, {1, 1341}};
    ASSERT_EQ(t_.call("KelElempathDataSet", p1, &steps[0], 2), KEL_TK_NO_ERROR);
    KelValue value = nullptr;
    ASSERT_EQ(t_.call("KelFeatureElemValueGet", &hole, p1, &value), KEL_TK_NO_ERROR);
    KelGeomitemdata *g1 = nullptr, *g2 = nullptr, *g3 = nullptr;
    for (KelGeomitemdata** g : {&g1, &g2, &g3}) ASSERT_EQ(t_.call("KelGeomitemdataGet", &axis, g), KEL_TK_NO_ERROR);
    EXPECT_EQ(t_.call("KelGeomitemdataFree", &g2), KEL_TK_NO_ERROR);
    // Holding memory is not a misuse in itself; the warnings come when the leftovers are released.
    EXPECT_TRUE(t_.host_misuse_free());

    t_.host().release_leftovers();
    const auto& lines = t_.transcript();
    // Takes the last three lines, which also fixes the order of the kinds and shows that nothing
    // is reported after them.
    std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"warning 2 element paths were not freed", "warning 1 values were not freed",
                                              "warning 2 geometry data were not freed"}));
    KelValueData d{};
    EXPECT_EQ(t_.call("KelValueDataGet", value, &d), KEL_TK_INVALID_PTR) << "released at the end";
}

}  // namespace
