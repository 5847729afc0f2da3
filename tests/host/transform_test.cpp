// Transforms through the table: matrices built from four rows, points and directions in the
// row-vector convention (the result may be the source), and model points seen through a view.
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/common/build_paths.h"
#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

std::vector<double> v3(const double* p) { return {p[0], p[1], p[2]}; }

TEST(Transforms, RowsAreTheImagesOfXYZAndTheTranslation) {
    HostUnderTest t;
    // A frame turned a quarter about Z and scaled by 2: a column-vector reading gives other results.
    double x[3] = {0, 2, 0}, y[3] = {-2, 0, 0}, z[3] = {0, 0, 2}, origin[3] = {1, 2, 3};
    double m[4][4];
    ASSERT_EQ(t.call("KelMatrixInit", &x[0], &y[0], &z[0], &origin[0], &m[0]), KEL_TK_NO_ERROR);
    const double expected[4][4] = {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(std::vector<double>(m[r], m[r] + 4), std::vector<double>(expected[r], expected[r] + 4)) << "row " << r;
    }
    const double(*cm)[4] = m;
    struct Case {
        const char* op;
        double in[3];
        std::vector<double> out;
    } cases[] = {
        {"KelPntTrfEval", {1, 1, 1}, {-1, 4, 5}},     // (1,1,1)·M + (1,2,3)
        {"KelPntTrfEval", {1, 0, 0}, {1, 4, 3}},
        {"KelVectorTrfEval", {1, 1, 1}, {-2, 2, 2}},  // no translation
        {"KelVectorTrfEval", {0, 3, 0}, {-6, 0, 0}},
    };
    for (const Case& c : cases) {
        double out[3] = {};
        ASSERT_EQ(t.call(c.op, &c.in[0], cm, &out[0]), KEL_TK_NO_ERROR);
        EXPECT_EQ(v3(out), c.out) << c.op;
        double in_place[3] = {c.in[0], c.in[1], c.in[2]};
        ASSERT_EQ(t.call(c.op, static_cast<const double*>(in_place), cm, &in_place[0]), KEL_TK_NO_ERROR);
        EXPECT_EQ(v3(in_place), c.out) << c.op << " with the result in the source";
    }
}

TEST(Transforms, AModelPointOnTheSheetThroughEachViewsOrientationScaleAndOrigin) {
    json state = plate_state;
    json& views = state["models"][1]["views"];
    views.push_back({{"id", 2}, {"name", "FRONT"}, {"model", "PLATE"}, {"orientation", "front"}, {"scale", 2}});
    views.push_back({{"id", 3}, {"name", "RIGHT"}, {"model", "PLATE"}, {"orientation", "right"}, {"origin", {5, 5}}});
    views.push_back({{"id", 4},
                     {"name", "TURNED"},
                     {"model", "PLATE"},
                     {"orientation", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
                     {"scale", 3},
                     {"origin", {1, 1}}});
    HostUnderTest t(state);
    KelMdl drawing = model_handle(t, "PLATE_DRW");
    struct Case {
        int32_t view;
        std::vector<double> sheet;
    } cases[] = {
        {1, {105, 160, 15}},   // top: X right, Y up, Z toward the viewer; half size from (100, 150)
        {2, {20, 60, -40}},    // front: X right, Z up, -Y toward the viewer; twice the size
        {3, {25, 35, 10}},     // right: Y right, Z up, X toward the viewer
        {4, {-59, 31, 90}},    // X shown up, Y shown left; three times the size from (1, 1)
    };
    const double model_point[3] = {10, 20, 30};
    for (const Case& c : cases) {
        double out[3] = {};
        ASSERT_EQ(t.call("kel_transform_to_draw", &model_point[0], drawing, c.view, &out[0]), KEL_TK_NO_ERROR);
        EXPECT_EQ(v3(out), c.sheet) << "view " << c.view;
        double in_place[3] = {10, 20, 30};
        ASSERT_EQ(t.call("kel_transform_to_draw", static_cast<const double*>(in_place), drawing, c.view, &in_place[0]),
                  KEL_TK_NO_ERROR);
        EXPECT_EQ(v3(in_place), c.sheet) << "view " << c.view << " with the result in the source";
    }
    double out[3] = {7, 7, 7};
    EXPECT_EQ(t.call("kel_transform_to_draw", &model_point[0], drawing, 9, &out[0]), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(v3(out), (std::vector<double>{7, 7, 7}));
    EXPECT_TRUE(t.host_misuse_free()) << "a view that is not there is an answer the caller may expect";
}

// The bundled plate: of its two coordinate systems, CS0 faces the viewer in the top view and CS1
// lies in the sheet there; the one hole drilled from below sits on a face that points away.
TEST(Transforms, TheBundledPlateShowsItsCoordinateSystemsAsItsDescriptionSays) {
    std::ifstream file(std::string(build_paths::examples_dir()) + "/plate.json");
    ASSERT_TRUE(file) << "examples/plate.json";
    json scenario = json::parse(file);
    HostUnderTest t(scenario);
    KelMdl plate = model_handle(t, "PLATE"), drawing = model_handle(t, "PLATE_DRW");
    struct Case {
        int32_t csys;
        std::vector<double> z_on_sheet;  // the Z direction seen in the top view
    } cases[] = {{331, {0, 0, 1}}, {341, {1, 0, 0}}};
    for (const Case& c : cases) {
        KelModelitem item{KEL_ITEM_CSYS, c.csys, plate};
        KelGeomitemdata* data = nullptr;
        ASSERT_EQ(t.call("KelGeomitemdataGet", &item, &data), KEL_TK_NO_ERROR);
        const double zero[3] = {0, 0, 0};
        double o[3], z[3];
        ASSERT_EQ(t.call("kel_transform_to_draw", &zero[0], drawing, 1, &o[0]), KEL_TK_NO_ERROR);
        ASSERT_EQ(t.call("kel_transform_to_draw", static_cast<const double*>(data->data.csys.z_vector), drawing, 1, &z[0]),
                  KEL_TK_NO_ERROR);
        EXPECT_EQ((std::vector<double>{z[0] - o[0], z[1] - o[1], z[2] - o[2]}), c.z_on_sheet) << c.csys;
        ASSERT_EQ(t.call("KelGeomitemdataFree", &data), KEL_TK_NO_ERROR);
    }
    KelModelitem hole{KEL_FEAT_HOLE, 210, plate};
    KelElempath path = nullptr;
    ASSERT_EQ(t.call("KelElempathAlloc", &path), KEL_TK_NO_ERROR);
    KelElempathItem steps[] = {{1, 1340}, {1, 1341}};
    ASSERT_EQ(t.call("KelElempathDataSet", path, &steps[0], 2), KEL_TK_NO_ERROR);
    KelValue value = nullptr;
    ASSERT_EQ(t.call("KelFeatureElemValueGet", &hole, path, &value), KEL_TK_NO_ERROR);
    KelValueData d{};
    ASSERT_EQ(t.call("KelValueDataGet", value, &d), KEL_TK_NO_ERROR);
    KelModelitem face{};
    ASSERT_EQ(t.call("KelSelectionModelitemGet", d.v.selection, &face), KEL_TK_NO_ERROR);
    KelSurface surface = nullptr;
    ASSERT_EQ(t.call("KelSurfaceInit", face.owner, face.id, &surface), KEL_TK_NO_ERROR);
    double uv[2] = {0, 0}, normal[3];
    ASSERT_EQ(t.call("KelSurfaceXyzdataEval", surface, &uv[0], static_cast<double*>(nullptr),
                     static_cast<double*>(nullptr), static_cast<double*>(nullptr), &normal[0]),
              KEL_TK_NO_ERROR);
    EXPECT_EQ(v3(normal), (std::vector<double>{0, 0, -1}));
    t.call("KelValueFree", value);
    t.call("KelElempathFree", &path);
    EXPECT_TRUE(t.host_misuse_free());
}

}  // namespace
