// Hole Count: a small add-in on the Kelmar add-in kit. Its "Hole Count" menu counts the holes of the
// models the current drawing shows, by diameter, and lists the drawing's views.
#include <cstdint>
#include <type_traits>

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>
#include <kelmar/xarray.hpp>

namespace {

// View ids are never reused, so a drawing's views lie among the first ids; the sample looks no further.
constexpr int32_t kMaxViewId = 100;

constexpr int32_t kDiameterElement[2] = {1671, 82};

struct DiameterCount {
    double diameter;
    int32_t count;
};

// The view with this id in the drawing, or null.
KelView view_by_id(KelMdl drawing, int32_t id) {
    const KelElementRecord ask{KEL_ELEMENT_DRAWING_VIEW, id, nullptr};
    KelElementRecord found{};
    if (kel_element_info(drawing, &ask, 1, -1, &found) < 1) return nullptr;
    return static_cast<KelView>(found.handle);
}

// The current model, when it is a drawing the user can see: null (and a message) otherwise.
KelMdl current_drawing() {
    KelMdl model = nullptr;
    if (KelMdlCurrentGet(&model) != KEL_TK_NO_ERROR || model == nullptr) {
        show_message("USER Open a drawing first.");
        return nullptr;
    }
    return model;
}

// The hole's diameter from its element tree; false when the host has none to give.
bool hole_diameter(const KelModelitem* feature, double* diameter) {
    KelElempath path = nullptr;
    if (KelElempathAlloc(&path) != KEL_TK_NO_ERROR || path == nullptr) return false;
    const KelElempathItem steps[2] = {{KEL_ELEM_PATH_ITEM_TYPE_FEATURE, kDiameterElement[0]},
                                      {KEL_ELEM_PATH_ITEM_TYPE_FEATURE, kDiameterElement[1]}};
    bool found = false;
    KelValue value = nullptr;
    if (KelElempathDataSet(path, steps, 2) == KEL_TK_NO_ERROR &&
        KelFeatureElemValueGet(feature, path, &value) == KEL_TK_NO_ERROR && value != nullptr) {
        KelValueData data{};
        if (KelValueDataGet(value, &data) == KEL_TK_NO_ERROR && data.type == KEL_VALUE_DOUBLE) {
            *diameter = data.v.d;
            found = true;
        }
        KelValueFree(value);
    }
    // Host memory goes back to the host on every path.
    KelElempathFree(&path);
    return found;
}

// Active holes only: a suppressed hole is not made.
kel_status active_hole_filter(KelModelitem* feature, void*) {
    int32_t type = 0;
    int32_t status = 0;
    if (KelFeatureTypeGet(feature, &type) != KEL_TK_NO_ERROR || type != KEL_FEAT_HOLE) return 1;
    if (KelFeatureStatusGet(feature, &status) != KEL_TK_NO_ERROR || status != KEL_FEATURE_ACTIVE) return 1;
    return 0;
}

// Adds the hole to the count of its diameter; counts is the address of an xarray of DiameterCount.
kel_status count_hole(KelModelitem* feature, kel_status, void* counts) {
    double diameter = 0;
    if (!hole_diameter(feature, &diameter)) return KEL_TK_NO_ERROR;
    auto* elements = *static_cast<DiameterCount**>(counts);
    for (int32_t i = 0, n = XAR_COUNT(static_cast<DiameterCount**>(counts)); i < n; ++i) {
        if (elements[i].diameter == diameter) {
            ++elements[i].count;
            return KEL_TK_NO_ERROR;
        }
    }
    const DiameterCount first{diameter, 1};
    XAR_APPEND(counts, 1, &first);
    return KEL_TK_NO_ERROR;
}

int by_diameter(const void* a, const void* b) {
    const double da = static_cast<const DiameterCount*>(a)->diameter;
    const double db = static_cast<const DiameterCount*>(b)->diameter;
    return (da > db) - (da < db);
}

// "Count Holes": the holes of every model the drawing's views show, each model once, by diameter.
int32_t count_holes(void*, int32_t) {
    KelMdl drawing = current_drawing();
    if (drawing == nullptr) return 1;
    auto* models = static_cast<KelMdl*>(XAR_ALLOC(0, sizeof(KelMdl), 4));
    auto* counts = static_cast<DiameterCount*>(XAR_ALLOC(0, sizeof(DiameterCount), 8));
    for (int32_t id = 1; id <= kMaxViewId; ++id) {
        if (view_by_id(drawing, id) == nullptr) continue;
        KelMdl model = keldrw_get_view_model(drawing, id);
        if (model == nullptr) continue;
        bool seen = false;
        for (int32_t i = 0; i < XAR_COUNT(&models); ++i) seen = seen || models[i] == model;
        if (seen) continue;
        XAR_APPEND(&models, 1, &model);
        KelSolidFeatVisit(model, count_hole, active_hole_filter, &counts);
    }
    xar_sort(&counts, by_diameter);
    int32_t total = 0;
    for (int32_t i = 0; i < XAR_COUNT(&counts); ++i) {
        show_message("USER Holes of diameter %0(5.3)f: %0d", &counts[i].diameter, &counts[i].count);
        total += counts[i].count;
    }
    if (total == 0) {
        show_message("USER No holes in the models of this drawing.");
    } else {
        show_message("USER Holes in all: %0d", &total);
    }
    XAR_FREE(&counts);
    XAR_FREE(&models);
    return 1;
}

// "List Views": each view of the drawing by id and name.
int32_t list_views(void*, int32_t) {
    KelMdl drawing = current_drawing();
    if (drawing == nullptr) return 1;
    int32_t listed = 0;
    for (int32_t id = 1; id <= kMaxViewId; ++id) {
        KelView view = view_by_id(drawing, id);
        if (view == nullptr) continue;
        KelName name{};
        if (KelDrawingViewNameGet(drawing, view, name) == KEL_TK_NO_ERROR) {
            show_message("USER View %0d: %0w", &id, name);
        } else {
            show_message("USER View %0d has no name", &id);
        }
        ++listed;
    }
    if (listed == 0) show_message("USER The drawing has no views.");
    return 1;
}

}  // namespace

int32_t app_initialize(kel_word, kel_word, const char*, const char*, kel_wchar*) {
    message_file_set(u"msg_holecount.txt");
    return 0;
}

void app_terminate() {}

// The entry the host calls for the add-in's menu.
KEL_EXPORT int32_t UsrHoleCount() {
    menu_run("Hole Count", "holecount.mnu",
             {
                 {"Count Holes", count_holes, nullptr, 0},
                 {"List Views", list_views, nullptr, 0},
                 {"Hole Count", menu_exit_action, nullptr, 0},
             });
    return 1;
}

static_assert(std::is_same_v<decltype(&UsrHoleCount), kel_usr_entry_fn>);
