// Calls of the model operations that the host refuses: a misuse is written to the transcript as
// an error of the operation; an answer the caller may expect (an id the model lacks) is not.
#include <functional>
#include <string>

#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// A real action for the visit of the drawing: with it non-null, that call can be refused for its
// model alone. The next case passes a valid part with a null action, so the two refusals are told
// apart.
kel_status keep_going(KelModelitem*, kel_status, void*) { return KEL_TK_NO_ERROR; }

// One host serves the whole table, so the transcript grows from case to case and a refusal is
// recognised by the one line it adds. The two kinds of outcome are kept apart: KEL_TK_E_NOT_FOUND
// adds nothing, while KEL_TK_BAD_INPUTS and KEL_TK_INVALID_PTR add an error line naming the
// operation.
TEST(ModelMisuse, RefusalsAndTheirTranscriptLines) {
    HostUnderTest t(plate_state);
    KelMdl plate = model_handle(t, "PLATE"), drawing = model_handle(t, "PLATE_DRW");
    // A handle the host never gave out. The host is expected to recognise this from the handle
    // value alone and answer "not a model handle".
    KelMdl stranger = reinterpret_cast<KelMdl>(0x40);
    // The three differ from one another in one respect each time: missing has an unknown id on a
    // good model, foreign has the good id 10 on a bad model. Hence missing is an answer (not
    // found) and foreign a misuse.
    KelModelitem hole{KEL_FEAT_HOLE, 10, plate}, missing{KEL_FEAT_HOLE, 99, plate}, foreign{KEL_FEAT_HOLE, 10, stranger};
    // The ids and types overlap in number: in point_as_axis 21 is the item's id, while the 21 in
    // the refusal text for odd_type is the type code of an axis. Item type 7 is refused outright;
    // a supported type with an id that is no such item is merely not found.
    KelModelitem axis{KEL_ITEM_AXIS, 11, plate}, odd_type{7, 11, plate}, point_as_axis{KEL_ITEM_AXIS, 21, plate};
    int32_t value = 0;
    KelModelitem out{};
    KelParameter param{};
    KelPoint point = nullptr;
    KelSurface surface = nullptr;
    KelGeomitemdata* data = nullptr;
    // The address of a local int32_t: readable memory, but not something the host handed out. The
    // bogus path, value, selection, axis and point below are made in the same way, so a mere null
    // check would not catch them.
    KelGeomitemdata* bogus_data = reinterpret_cast<KelGeomitemdata*>(&value);
    KelElempath path = nullptr, bogus_path = reinterpret_cast<KelElempath>(&value);
    // A live path is needed to get past the liveness check, so that the later KelElempathDataSet
    // cases reach the checks of the step kind and of the step count. Without it those cases would
    // test nothing new, hence the ASSERT.
    ASSERT_EQ(t.call("KelElempathAlloc", &path), KEL_TK_NO_ERROR);
    KelElempathItem other_kind[] = {{2, 1671}};
    double p[3] = {0, 0, 0}, sheet[3];
    auto no_action = static_cast<KelFeatureVisitAction>(nullptr);
    auto no_filter = static_cast<KelFeatureFilterAction>(nullptr);

    // The calls are wrapped in lambdas so that they run inside the loop below and not while the
    // table is built; otherwise the lines could not be matched to their cases.
    struct Case {
        std::function<int32_t()> call;
        kel_status status;
        std::string line;  // empty: an answer, no line
    } cases[] = {
        {[&] { return t.call("KelSolidFeatVisit", drawing, &keep_going, no_filter, nullptr); }, KEL_TK_BAD_INPUTS,
         R"(error KelSolidFeatVisit: model "PLATE_DRW" is a drawing, not a part or an assembly (KEL_TK_BAD_INPUTS))"},
        {[&] { return t.call("KelSolidFeatVisit", plate, no_action, no_filter, nullptr); }, KEL_TK_BAD_INPUTS,
         "error KelSolidFeatVisit: a null action (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelFeatureTypeGet", static_cast<const KelModelitem*>(nullptr), &value); },
         KEL_TK_BAD_INPUTS, "error KelFeatureTypeGet: a null feature (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelFeatureStatusGet", &foreign, &value); }, KEL_TK_BAD_INPUTS,
         "error KelFeatureStatusGet: not a model handle (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelFeatureStatusGet", &hole, static_cast<int32_t*>(nullptr)); }, KEL_TK_BAD_INPUTS,
         "error KelFeatureStatusGet: a null output (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelFeatureTypeGet", &missing, &value); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] { return t.call("KelParameterInit", &hole, static_cast<const kel_wchar*>(nullptr), &param); },
         KEL_TK_BAD_INPUTS,
         "error KelParameterInit: a name of at most 31 characters and an output are needed (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelElempathDataSet", bogus_path, &other_kind[0], 1); }, KEL_TK_INVALID_PTR,
         "error KelElempathDataSet: the path is not a live element path (KEL_TK_INVALID_PTR)"},
        {[&] { return t.call("KelElempathDataSet", path, &other_kind[0], 1); }, KEL_TK_BAD_INPUTS,
         "error KelElempathDataSet: step 0 is of kind 2; element ids are kind 1 (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelElempathDataSet", path, &other_kind[0], 0); }, KEL_TK_BAD_INPUTS,
         "error KelElempathDataSet: a path of at least one step is needed (KEL_TK_BAD_INPUTS)"},
        {[&] {
             // The hole is a real feature and the output is not null, which leaves the path as the
             // sole reason for the refusal.
             KelValue v = nullptr;
             return t.call("KelFeatureElemValueGet", &hole, bogus_path, &v);
         },
         KEL_TK_INVALID_PTR, "error KelFeatureElemValueGet: the path is not a live element path (KEL_TK_INVALID_PTR)"},
        {[&] {
             KelValueData d{};
             return t.call("KelValueDataGet", reinterpret_cast<KelValue>(&value), &d);
         },
         KEL_TK_INVALID_PTR, "error KelValueDataGet: the value is not a live value (KEL_TK_INVALID_PTR)"},
        {[&] { return t.call("KelValueFree", static_cast<KelValue>(nullptr)); }, KEL_TK_INVALID_PTR,
         "error KelValueFree: the value is not a live value (KEL_TK_INVALID_PTR)"},
        {[&] { return t.call("KelGeomitemdataFree", &bogus_data); }, KEL_TK_INVALID_PTR,
         "error KelGeomitemdataFree: the data are not live geometry data (KEL_TK_INVALID_PTR)"},
        {[&] { return t.call("KelGeomitemdataGet", &odd_type, &data); }, KEL_TK_BAD_INPUTS,
         "error KelGeomitemdataGet: item type 7 is not an axis (21), a datum point (66) or a coordinate system (25) "
         "(KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelGeomitemdataGet", &axis, static_cast<KelGeomitemdata**>(nullptr)); },
         KEL_TK_BAD_INPUTS, "error KelGeomitemdataGet: a null output (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelGeomitemdataGet", &point_as_axis, &data); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] { return t.call("KelSelectionModelitemGet", reinterpret_cast<KelSelection>(&value), &out); },
         KEL_TK_INVALID_PTR,
         "error KelSelectionModelitemGet: not a live selection (a selection lives as long as its value) "
         "(KEL_TK_INVALID_PTR)"},
        {[&] { return t.call("KelAxisIdGet", reinterpret_cast<KelAxis>(&value), &value); }, KEL_TK_BAD_INPUTS,
         "error KelAxisIdGet: not an axis handle (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelPointCoordGet", reinterpret_cast<KelPoint>(&value), &p[0]); }, KEL_TK_BAD_INPUTS,
         "error KelPointCoordGet: not a point handle (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelPointInit", plate, 99, &point); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] { return t.call("KelSurfaceInit", plate, 99, &surface); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] { return t.call("KelSurfaceInit", stranger, 40, &surface); }, KEL_TK_BAD_INPUTS,
         "error KelSurfaceInit: not a model handle (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("KelModelitemInit", plate, 21, int32_t{KEL_ITEM_AXIS}, &out); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] { return t.call("KelModelitemInit", plate, 10, int32_t{926}, &out); }, KEL_TK_E_NOT_FOUND, ""},
        {[&] {
             // A vector and the matrix are both null, and the host still writes a single line for
             // the call.
             return t.call("KelMatrixInit", &p[0], &p[0], static_cast<const double*>(nullptr), &p[0],
                           static_cast<double(*)[4]>(nullptr));
         },
         KEL_TK_BAD_INPUTS, "error KelMatrixInit: a null vector or matrix (KEL_TK_BAD_INPUTS)"},
        {[&] { return t.call("kel_transform_to_draw", &p[0], plate, 1, &sheet[0]); }, KEL_TK_BAD_INPUTS,
         R"(error kel_transform_to_draw: model "PLATE" is not a drawing (KEL_TK_BAD_INPUTS))"},
        {[&] { return t.call("kel_transform_to_draw", &p[0], drawing, 9, &sheet[0]); }, KEL_TK_E_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, since the lines of earlier cases are still in the
        // transcript.
        std::size_t before = t.transcript().size();
        EXPECT_EQ(c.call(), c.status) << c.line;
        if (c.line.empty()) {
            EXPECT_EQ(t.transcript().size(), before) << "an answer, not a misuse: " << c.status;
        } else {
            // If the call added no line, back() would show the line of an earlier case, so the
            // count is checked first and ends the test when it is wrong.
            ASSERT_EQ(t.transcript().size(), before + 1) << c.line;
            EXPECT_EQ(t.transcript().back(), c.line);
        }
    }
    // The refused KelElempathDataSet calls must leave the path alive: freeing it still succeeds.
    EXPECT_EQ(t.call("KelElempathFree", &path), KEL_TK_NO_ERROR);
}

}  // namespace
