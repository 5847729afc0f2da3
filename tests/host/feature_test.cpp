// Features and their items through the table, word by word as the add-in calls them: visits,
// types and statuses, geometry items and their data, names, parameters and element values.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/solid_fixture.h"

namespace {

using namespace hosttest;

// What a visit delivered, and when its action stops it.
struct Visit {
    // Copies of the items, so they can be examined after the visit is over.
    std::vector<KelModelitem> seen;
    std::size_t stop_at = 0;  // 1-based; 0 never
    int32_t skip_type = 0;    // the filter skips items of this type
    std::vector<KelAxis> axes;
};

// Stores the item before counting, so stop_at 3 delivers three items and the third ends the visit.
// The 7 is an arbitrary non-zero status which the visit must hand back as its own result. With
// stop_at 0 it never matches, as the count is at least 1 by then.
kel_status record(KelModelitem* item, kel_status status, void* data) {
    auto* v = static_cast<Visit*>(data);
    EXPECT_EQ(status, KEL_TK_NO_ERROR);
    v->seen.push_back(*item);
    return v->seen.size() == v->stop_at ? 7 : KEL_TK_NO_ERROR;
}

// Answers 1 to leave an item out and 0 to let it through to the action.
kel_status skip(KelModelitem* item, void* data) {
    return item->type == static_cast<Visit*>(data)->skip_type ? 1 : 0;
}

// The counterpart of record for axes, which arrive as handles and not as items. It stops with 9
// instead of 7, so the two actions' results can be told apart.
kel_status record_axis(KelAxis axis, kel_status, void* data) {
    auto* v = static_cast<Visit*>(data);
    v->axes.push_back(axis);
    return v->axes.size() == v->stop_at ? 9 : KEL_TK_NO_ERROR;
}

std::vector<int32_t> ids(const std::vector<KelModelitem>& items) {
    std::vector<int32_t> out;
    for (const KelModelitem& i : items) out.push_back(i.id);
    return out;
}

// Starts each test with a fresh host on plate_state. The handles are asked from t_, which
// therefore has to be declared first.
class Features : public ::testing::Test {
protected:
    Features() : t_(plate_state), plate_(model_handle(t_, "PLATE")), drawing_(model_handle(t_, "PLATE_DRW")) {}

    // Fills in the record without asking the host, so a test can name an item whether or not the
    // model has it.
    KelModelitem item(int32_t type, int32_t id) const { return {type, id, plate_}; }

    HostUnderTest t_;
    KelMdl plate_;
    KelMdl drawing_;
};

// The last case shows that filtered items do not count towards the stop: with the holes 10 and 12
// left out, the second item delivered is 20. A further visit without a filter checks the types, at
// index 1 for feature 10 and index 3 for feature 20.
TEST_F(Features, AVisitDeliversEveryFeatureInOrderUntilTheActionAnswersNonZero) {
    struct Case {
        const char* what;
        std::size_t stop_at;
        int32_t skip_type;
        kel_status result;
        std::vector<int32_t> seen;
    } cases[] = {
        {"all, the suppressed hole too", 0, 0, KEL_TK_NO_ERROR, {1, 10, 12, 20, 30}},
        {"stopped by the third", 3, 0, 7, {1, 10, 12}},
        {"holes filtered out", 0, KEL_FEAT_HOLE, KEL_TK_NO_ERROR, {1, 20, 30}},
        {"filtered, then stopped", 2, KEL_FEAT_HOLE, 7, {1, 20}},
    };
    for (const Case& c : cases) {
        Visit v;
        v.stop_at = c.stop_at;
        v.skip_type = c.skip_type;
        // Null when nothing is to be skipped, so the cases cover visits both with and without a
        // filter.
        KelFeatureFilterAction filter = c.skip_type != 0 ? &skip : nullptr;
        // The same Visit goes to the action and to the filter, which reads skip_type from it.
        EXPECT_EQ(t_.call("KelSolidFeatVisit", plate_, &record, filter, &v), c.result) << c.what;
        EXPECT_EQ(ids(v.seen), c.seen) << c.what;
        for (const KelModelitem& f : v.seen) EXPECT_EQ(f.owner, plate_);
    }
    Visit v;
    ASSERT_EQ(t_.call("KelSolidFeatVisit", plate_, &record, static_cast<KelFeatureFilterAction>(nullptr), &v), 0);
    EXPECT_EQ(v.seen[1].type, KEL_FEAT_HOLE);
    EXPECT_EQ(v.seen[3].type, 931);
}

// The two holes share a type but not a status: 0 for feature 10 and 1 for feature 12, the
// suppressed one.
TEST_F(Features, TypeAndStatusAsGiven) {
    struct Case {
        int32_t id, type, status;
    } cases[] = {{10, KEL_FEAT_HOLE, 0}, {12, KEL_FEAT_HOLE, 1}, {20, 931, 0}, {30, 926, 0}};
    for (const Case& c : cases) {
        KelModelitem f = item(c.type, c.id);
        // Neither -1 is an expected answer, so an output the call left unwritten fails the
        // comparison.
        int32_t type = -1, status = -1;
        EXPECT_EQ(t_.call("KelFeatureTypeGet", &f, &type), KEL_TK_NO_ERROR);
        EXPECT_EQ(t_.call("KelFeatureStatusGet", &f, &status), KEL_TK_NO_ERROR);
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(status, c.status) << c.id;
    }
}

// A feature without items of the type asked for, such as 20 for axes or 10 for coordinate systems,
// gives an empty visit that succeeds, not a not-found status.
TEST_F(Features, GeometryItemsOfAFeatureByType) {
    struct Case {
        int32_t feature, item_type;
        std::size_t stop_at;
        kel_status result;
        std::vector<int32_t> seen;
    } cases[] = {
        {10, KEL_ITEM_AXIS, 0, KEL_TK_NO_ERROR, {11}},
        {12, KEL_ITEM_AXIS, 0, KEL_TK_NO_ERROR, {13}},  // the axis without an id follows the feature's
        {20, KEL_ITEM_POINT, 0, KEL_TK_NO_ERROR, {21, 22}},
        {20, KEL_ITEM_POINT, 1, 7, {21}},
        {20, KEL_ITEM_AXIS, 0, KEL_TK_NO_ERROR, {}},
        {1, KEL_ITEM_CSYS, 0, KEL_TK_NO_ERROR, {5}},
        {10, KEL_ITEM_CSYS, 0, KEL_TK_NO_ERROR, {}},
    };
    for (const Case& c : cases) {
        // Given as a hole even for features 1 and 20, which are of other types; their items are
        // still found by the id.
        KelModelitem f = item(KEL_FEAT_HOLE, c.feature);
        Visit v;
        v.stop_at = c.stop_at;
        EXPECT_EQ(t_.call("KelFeatureGeomitemVisit", &f, c.item_type, &record,
                          static_cast<KelGeomitemFilterAction>(nullptr), &v),
                  c.result);
        EXPECT_EQ(ids(v.seen), c.seen) << "feature " << c.feature << " type " << c.item_type;
        for (const KelModelitem& i : v.seen) {
            EXPECT_EQ(i.type, c.item_type);
            EXPECT_EQ(i.owner, plate_);
        }
    }
}

// Goes through the axes twice, once to the end and once stopped by the second, where the visit
// returns 9. Each handle is turned into an id, and the id back into an item that must belong to
// the plate.
TEST_F(Features, EveryAxisOfTheSolidIsVisitedAsAHandle) {
    for (std::size_t stop_at : {std::size_t{0}, std::size_t{2}}) {
        Visit v;
        v.stop_at = stop_at;
        EXPECT_EQ(t_.call("KelSolidAxisVisit", plate_, &record_axis, static_cast<KelAxisFilterAction>(nullptr), &v),
                  stop_at == 0 ? KEL_TK_NO_ERROR : 9);
        std::vector<int32_t> seen;
        for (KelAxis a : v.axes) {
            int32_t id = 0;
            EXPECT_EQ(t_.call("KelAxisIdGet", a, &id), KEL_TK_NO_ERROR);
            seen.push_back(id);
            KelModelitem back{};
            // The arguments run id, then type, the reverse of the fields in KelModelitem.
            EXPECT_EQ(t_.call("KelModelitemInit", plate_, id, int32_t{KEL_ITEM_AXIS}, &back), KEL_TK_NO_ERROR);
            EXPECT_EQ(back.type, KEL_ITEM_AXIS);
            EXPECT_EQ(back.owner, plate_);
        }
        // Axes of suppressed features and of holes alike.
        std::vector<int32_t> expected = {11, 13, 31};
        // The stopped visit must deliver the beginning of the same list, here 11 and 13.
        if (stop_at != 0) expected.resize(stop_at);
        EXPECT_EQ(seen, expected);
    }
}

// Axis 13 covers two cases at once: it has no name, which is answered by an empty text and not by
// an error, and it is inactive because its feature 12 is suppressed.
TEST_F(Features, ItemsTellTheirNameFeatureAndWhetherTheyAreInactive) {
    struct Case {
        int32_t type, id;
        std::u16string name;
        int32_t inactive;
        int32_t feature_type, feature_id;
    } cases[] = {
        {KEL_ITEM_AXIS, 11, u"A_1", 0, KEL_FEAT_HOLE, 10},
        {KEL_ITEM_AXIS, 13, u"", 1, KEL_FEAT_HOLE, 12},
        {KEL_ITEM_POINT, 22, u"PNT1", 0, 931, 20},
        {KEL_ITEM_CSYS, 5, u"CS0", 0, 917, 1},
    };
    for (const Case& c : cases) {
        KelModelitem i = item(c.type, c.id);
        KelName name;
        // Filled with a visible character, so the empty name expected for axis 13 can only come
        // from the call having written a terminator.
        std::fill(std::begin(name), std::end(name), u'#');
        int32_t inactive = -1;
        KelModelitem feature{};
        EXPECT_EQ(t_.call("KelModelitemNameGet", &i, &name[0]), KEL_TK_NO_ERROR);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(t_.call("KelGeomitemIsInactive", &i, &inactive), KEL_TK_NO_ERROR);
        EXPECT_EQ(inactive, c.inactive) << c.id;
        EXPECT_EQ(t_.call("KelGeomitemFeatureGet", &i, &feature), KEL_TK_NO_ERROR);
        EXPECT_EQ(feature.type, c.feature_type) << c.id;
        EXPECT_EQ(feature.id, c.feature_id) << c.id;
        EXPECT_EQ(feature.owner, plate_);
    }
}

// The kind tells which member of the union may be read: line for an axis, point for a datum point
// and csys for a coordinate system. The same pointer serves for all three items, each set of data
// being freed before the next is fetched.
TEST_F(Features, GeometryDataOfAxesPointsAndCoordinateSystems) {
    KelModelitem axis = item(KEL_ITEM_AXIS, 11), point = item(KEL_ITEM_POINT, 21), csys = item(KEL_ITEM_CSYS, 5);
    KelGeomitemdata* data = nullptr;
    ASSERT_EQ(t_.call("KelGeomitemdataGet", &axis, &data), KEL_TK_NO_ERROR);
    EXPECT_EQ(data->kind, KEL_GEOM_LINE);
    EXPECT_EQ(std::vector<double>(data->data.line.end1, data->data.line.end1 + 3), (std::vector<double>{10, 20, 10}));
    EXPECT_EQ(std::vector<double>(data->data.line.end2, data->data.line.end2 + 3), (std::vector<double>{10, 20, 0}));
    EXPECT_EQ(t_.call("KelGeomitemdataFree", &data), KEL_TK_NO_ERROR);
    // Freeing takes the address of the pointer and sets it to null.
    EXPECT_EQ(data, nullptr);

    ASSERT_EQ(t_.call("KelGeomitemdataGet", &point, &data), KEL_TK_NO_ERROR);
    EXPECT_EQ(data->kind, KEL_GEOM_POINT);
    EXPECT_EQ(std::vector<double>(data->data.point, data->data.point + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(t_.call("KelGeomitemdataFree", &data), KEL_TK_NO_ERROR);

    ASSERT_EQ(t_.call("KelGeomitemdataGet", &csys, &data), KEL_TK_NO_ERROR);
    EXPECT_EQ(data->kind, KEL_GEOM_CSYS);
    // A reference into the host's data, valid until they are freed below.
    const KelCsysdata& c = data->data.csys;
    // The system is turned a quarter about z, so x points along the model's y and y against the
    // model's x. Swapped or unrotated axes would show, which they would not with plain unit axes.
    EXPECT_EQ(std::vector<double>(c.x_vector, c.x_vector + 3), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(std::vector<double>(c.y_vector, c.y_vector + 3), (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(std::vector<double>(c.z_vector, c.z_vector + 3), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(std::vector<double>(c.origin, c.origin + 3), (std::vector<double>{1, 2, 3}));
    // A second copy of the address, needed because freeing sets data to null and the repeated free
    // must be given the old one.
    KelGeomitemdata* kept = data;
    EXPECT_EQ(t_.call("KelGeomitemdataFree", &data), KEL_TK_NO_ERROR);
    // Checked before the second free, which is a misuse made on purpose.
    EXPECT_TRUE(t_.host_misuse_free());

    EXPECT_EQ(t_.call("KelGeomitemdataFree", &kept), KEL_TK_INVALID_PTR) << "freed twice";
    EXPECT_TRUE(t_.transcript_has("error KelGeomitemdataFree: the data are not live geometry data (KEL_TK_INVALID_PTR)"));
}

// Goes through a point handle instead of an item and must find the second point of feature 20.
TEST_F(Features, DatumPointsByHandle) {
    KelPoint p = nullptr;
    ASSERT_EQ(t_.call("KelPointInit", plate_, 22, &p), KEL_TK_NO_ERROR);
    double xyz[3] = {};
    EXPECT_EQ(t_.call("KelPointCoordGet", p, &xyz[0]), KEL_TK_NO_ERROR);
    EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{4, 5, 6}));
}

// The names that fail differ from "DEPTH" by case or by one more character, and the last asks for
// the right name on another feature. A lookup that ignores case, compares beginnings or searches
// the whole model would be caught.
TEST_F(Features, ParametersAreFoundByTheirExactName) {
    KelModelitem hole = item(KEL_FEAT_HOLE, 10), other = item(KEL_FEAT_HOLE, 12);
    KelParameter param{};
    EXPECT_EQ(t_.call("KelParameterInit", &hole, u"DEPTH", &param), KEL_TK_NO_ERROR);
    EXPECT_EQ(param.owner.id, 10);
    EXPECT_EQ(std::u16string(param.name), u"DEPTH");
    EXPECT_EQ(t_.call("KelParameterInit", &hole, u"depth", &param), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.call("KelParameterInit", &hole, u"DEPTH2", &param), KEL_TK_E_NOT_FOUND);
    EXPECT_EQ(t_.call("KelParameterInit", &other, u"DEPTH", &param), KEL_TK_E_NOT_FOUND);
    EXPECT_TRUE(t_.host_misuse_free()) << "a missing parameter is an answer, not a misuse";
}

// A parameter's value by its type in the model: a whole number that fits as an int, another number as
// a double, true/false as a boolean, a text cut to what the record holds.
TEST(ParameterValues, EachTypeAsTheModelHoldsIt) {
    // Works on a copy of the plate and replaces the parameters of its second feature, the hole 10.
    // 5000000000 is above 2147483647, the largest 32-bit int, and so has to come back as a double.
    json state = plate_state;
    const std::string long_text(100, 'T');
    state["models"][0]["features"][1]["params"] = {{"DEPTH", 5}, {"DIA", 6.35}, {"THRU", true},
                                                   {"NOTE", "CBORE"}, {"BIG", 5000000000LL}, {"LONG", long_text}};
    HostUnderTest t(state);
    const KelModelitem hole{KEL_FEAT_HOLE, 10, model_handle(t, "PLATE")};
    // Looks the parameter up and then reads it, with fresh zeroed records each time, so nothing of
    // the previous value can be taken for the new one.
    const auto value_of = [&](const char16_t* name) {
        KelParameter param{};
        KelParamvalue value{};
        EXPECT_EQ(t.call("KelParameterInit", &hole, name, &param), KEL_TK_NO_ERROR);
        EXPECT_EQ(t.call("KelParameterValueGet", &param, &value), KEL_TK_NO_ERROR);
        return value;
    };
    KelParamvalue v = value_of(u"DEPTH");
    EXPECT_EQ(v.type, KEL_VALUE_INT);
    EXPECT_EQ(v.v.i, 5);
    v = value_of(u"DIA");
    EXPECT_EQ(v.type, KEL_VALUE_DOUBLE);
    EXPECT_EQ(v.v.d, 6.35);
    v = value_of(u"THRU");
    EXPECT_EQ(v.type, KEL_VALUE_BOOLEAN);
    EXPECT_EQ(v.v.i, 1);
    v = value_of(u"NOTE");
    EXPECT_EQ(v.type, KEL_VALUE_WSTRING);
    EXPECT_EQ(std::u16string(v.v.s), u"CBORE");
    v = value_of(u"BIG");
    EXPECT_EQ(v.type, KEL_VALUE_DOUBLE);
    // 5e9 is a whole number far below 2^53, so the double holds it exactly and can be compared for
    // equality.
    EXPECT_EQ(v.v.d, 5e9);
    v = value_of(u"LONG");
    // One unit of the record is kept for the terminator, so the 100 letters are cut to the size
    // less one, without an error.
    EXPECT_EQ(std::u16string(v.v.s), std::u16string(KEL_PARAMVALUE_TEXT_SIZE - 1, u'T'));

    // A parameter the feature no longer has is an answer; a null record is a misuse.
    KelParameter gone{hole, u"DEPTH2"};
    KelParamvalue value{};
    // The record was filled in by hand, as KelParameterInit would not have given one for a name
    // the feature lacks.
    EXPECT_EQ(t.call("KelParameterValueGet", &gone, &value), KEL_TK_E_NOT_FOUND);
    EXPECT_TRUE(t.host_misuse_free());
    // Comes last, since it is a misuse and would spoil the check above.
    EXPECT_EQ(t.call("KelParameterValueGet", nullptr, &value), KEL_TK_BAD_INPUTS);
}

}  // namespace
