// Hole Count: a small add-in on the Kelmar add-in kit. Its "Hole Count" menu counts the holes of the
// models the current drawing shows, by diameter, charts the counts in a table in the top right corner
// of the sheet, its headings in the host's language, and lists the drawing's views.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/menu.hpp>
#include <kelmar/messages.hpp>
#include <kelmar/wide_text.hpp>
#include <kelmar/xarray.hpp>

namespace {

// View ids are never reused, so a drawing's views lie among the first ids; the sample looks no further.
constexpr int32_t kMaxViewId = 100;

constexpr int32_t kDiameterElement[2] = {1671, 82};

// The chart: its columns, how far it keeps from the sheet's top and right edges, how far its title
// stands above the table, and where the table goes when the host tells no sheet size.
constexpr double kColumnWidths[2] = {20, 10};
constexpr double kSheetMargin = 10;
constexpr double kTitleAbove = 5;
constexpr double kChartCorner[3] = {230, 200, 0};

// Room for a text of the message file that the add-in puts on the drawing. The host fills the buffer
// without knowing its size, so it holds the longest such text in every language of the add-in.
constexpr std::size_t kTextUnits = 40;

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

// The current model, when it is a drawing: null (and a message) otherwise.
KelMdl current_drawing() {
    KelMdl model = nullptr;
    int32_t type = 0;
    if (KelMdlCurrentGet(&model) != KEL_TK_NO_ERROR || model == nullptr ||
        KelMdlTypeGet(model, &type) != KEL_TK_NO_ERROR || type != KEL_MDL_DRAWING) {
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

// The holes of every model the drawing's views show, each model once, by diameter: an xarray of
// DiameterCount, smallest diameter first, for the caller to free.
DiameterCount* counts_by_diameter(KelMdl drawing) {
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
    XAR_FREE(&models);
    xar_sort(&counts, by_diameter);
    return counts;
}

// "Count Holes": the counts as messages.
int32_t count_holes(void*, int32_t) {
    KelMdl drawing = current_drawing();
    if (drawing == nullptr) return 1;
    DiameterCount* counts = counts_by_diameter(drawing);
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
    return 1;
}

// The text of a message for the drawing, in the host's language; `otherwise` when the host gives none.
void drawing_text(const char* key, kel_wchar (&text)[kTextUnits], const kel_wchar* otherwise) {
    if (message_to_buffer(key, text) != KEL_TK_NO_ERROR) wide_copy(text, kTextUnits, otherwise);
}

void write_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const kel_wchar* text) {
    const kel_wchar* lines[1] = {text};
    keldrw_write_cell_in_table(drawing, table, column, row, 1, lines);
}

void write_cell(KelMdl drawing, int32_t table, int32_t column, int32_t row, const char* text) {
    kel_wchar wide[KEL_NAME_SIZE];
    narrow_to_wide(wide, KEL_NAME_SIZE, text);
    write_cell(drawing, table, column, row, wide);
}

// The table's top-left corner that puts the chart in the top right corner of the sheet shown.
void chart_corner(KelMdl drawing, double corner[3]) {
    int32_t sheet = 0;
    double size[2] = {0, 0};
    if (KelDrawingCurrentSheetGet(drawing, &sheet) == KEL_TK_NO_ERROR &&
        KelDrawingSheetInfoGet(drawing, sheet, size) == KEL_TK_NO_ERROR && size[0] > 0 && size[1] > 0) {
        corner[0] = size[0] - kSheetMargin - (kColumnWidths[0] + kColumnWidths[1]);
        corner[1] = size[1] - kSheetMargin - kTitleAbove;
        corner[2] = 0;
    } else {
        for (int i = 0; i < 3; ++i) corner[i] = kChartCorner[i];
    }
}

// A title note on the sheet at `at`. The initialisers put in the values the interface fixes; the
// add-in adds only its own: the font, the text and where it goes.
void place_title(KelMdl drawing, const kel_wchar* title, const double at[2]) {
    KelNoteText text;
    KelNoteLine line;
    KelNoteRecord note;
    kel_note_text_init(&text);
    kel_note_line_init(&line, &text);
    kel_note_record_init(&note, &line);
    wide_copy(text.font, KEL_NOTE_FONT_UNITS, u"font");
    wide_copy(text.text, KEL_NOTE_TEXT_UNITS, title);
    note.position[0] = at[0];
    note.position[1] = at[1];
    // The host copies what it keeps: the records may go when it returns.
    const int32_t id = keldtl_create(drawing, 0, &note);
    if (id >= 0) keldtl_display(drawing, KEL_NOTE_KIND, id, KEL_NOTE_SHOW);
}

// "Chart Holes": the counts as a table in the sheet's top right corner, a row a diameter under a
// heading row, with a title over it.
int32_t chart_holes(void*, int32_t) {
    KelMdl drawing = current_drawing();
    if (drawing == nullptr) return 1;
    DiameterCount* counts = counts_by_diameter(drawing);
    const int32_t diameters = XAR_COUNT(&counts);
    if (diameters == 0) {
        show_message("USER No holes in the models of this drawing.");
    } else if (diameters >= KEL_TABLE_MAX_ROWS) {
        show_message("USER Too many diameters to chart: %0d", &diameters);
    } else {
        KelTableCreateRecord record;
        kel_table_create_record_init(&record);
        chart_corner(drawing, record.corner);
        record.columns = 2;
        record.rows = diameters + 1;
        record.column_widths[0] = kColumnWidths[0];
        record.column_widths[1] = kColumnWidths[1];
        for (int32_t r = 0; r < record.rows; ++r) record.row_heights[r] = 1;
        const int32_t table = keldrw_create_table(drawing, &record, 0);
        if (table < 0) {
            show_message("USER The host made no table.");
        } else {
            kel_wchar heading[kTextUnits];
            drawing_text("USER DIAMETER", heading, u"DIAMETER");
            write_cell(drawing, table, 1, 1, heading);
            drawing_text("USER COUNT", heading, u"COUNT");
            write_cell(drawing, table, 2, 1, heading);
            for (int32_t i = 0; i < diameters; ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", counts[i].diameter);
                write_cell(drawing, table, 1, i + 2, text);
                std::snprintf(text, sizeof text, "%d", static_cast<int>(counts[i].count));
                write_cell(drawing, table, 2, i + 2, text);
            }
            keldrw_display_table(drawing, table, 1);
            kel_wchar title[kTextUnits];
            drawing_text("USER HOLE COUNT", title, u"HOLE COUNT");
            const double at[2] = {record.corner[0], record.corner[1] + kTitleAbove};
            place_title(drawing, title, at);
        }
    }
    XAR_FREE(&counts);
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
                 {"Chart Holes", chart_holes, nullptr, 0},
                 {"List Views", list_views, nullptr, 0},
                 {"Hole Count", menu_exit_action, nullptr, 0},
             });
    return 1;
}

static_assert(std::is_same_v<decltype(&UsrHoleCount), kel_usr_entry_fn>);
