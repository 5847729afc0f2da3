#include "hole_labels.h"

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

#include "csys_transform.h"
#include "host_guards.h"

namespace {
constexpr kel_wchar kLabelFont[] = u"font";

// The text height the host takes: the label height over the sheet factor, when the sheet gives one.
double text_height(KelMdl drawing, double label_height) {
    KelSheetRecord sheet{};
    double data[KEL_SHEET_DATA_VALUES] = {};
    if (keldb_drawing_sheet_info(drawing, &sheet, data) != 0 && data[0] != 0.0) return label_height / data[0];
    return label_height;
}

// Set Up keeps any typed height from 1e-9 up, but the stored text has six decimals: a height below
// 5e-7 reads back as 0 and would draw nothing. A height below what Set Up takes is the drawing's
// default, as Set Up stores it for a typed one.
constexpr double kSmallestLabelHeight = 1e-9;

double shown_height(const ListingSettings* settings) {
    const double height = settings != nullptr ? settings->label_height : kDefaultSettings.label_height;
    return height >= kSmallestLabelHeight ? height : kDefaultSettings.label_height;
}

// Up and to the right of the hole by its radius along the listing axes. The system's data are read
// and released for each label, before anything else is asked of the host; without them the label
// sits on the hole's axis end.
void label_anchor(const KelModelitem& csys, const ListedItem& item, double anchor[3]) {
    double x_direction[3] = {};
    double y_direction[3] = {};
    {
        GeomitemdataGuard geometry;
        if (KelGeomitemdataGet(&csys, &geometry.data) == KEL_TK_NO_ERROR && geometry.data != nullptr &&
            geometry.data->kind == KEL_GEOM_CSYS) {
            for (int i = 0; i < 3; ++i) {
                x_direction[i] = geometry.data->data.csys.x_vector[i];
                y_direction[i] = geometry.data->data.csys.y_vector[i];
            }
        }
    }
    const double radius = item.diameter / 2.0;
    for (int i = 0; i < 3; ++i) anchor[i] = item.model_point[i] + (x_direction[i] + y_direction[i]) * radius;
}
}  // namespace

int create_hole_label(KelMdl drawing, KelView view, const kel_wchar* text, const double position[3], double height,
                      int32_t* note) {
    // The host copies what it keeps of the records, so they live on this frame only.
    KelNoteText label{};
    label.height = text_height(drawing, height);
    label.width_factor = -1.0;
    label.angle = 0.0;
    label.slant = 0.0;
    wide_copy(label.font, KEL_NOTE_FONT_UNITS, kLabelFont);
    wide_copy(label.text, KEL_NOTE_TEXT_UNITS, text);
    KelNoteLine line{1, &label};

    KelNoteRecord record{};
    record.kind = KEL_NOTE_KIND;
    record.attach = -1;
    record.line_count = 1;
    record.lines = &line;
    record.leaders = 0;
    record.visible = 1;
    record.position[0] = position[0];
    record.position[1] = position[1];
    record.position[2] = 0.0;
    record.view = view;

    const int32_t id = keldtl_create(drawing, 0, &record);
    if (id <= -1) return 0;
    keldtl_display(drawing, KEL_NOTE_KIND, id, KEL_NOTE_SHOW);
    *note = id;
    return 1;
}

int remove_hole_label(KelMdl drawing, int32_t note) {
    keldtl_display(drawing, KEL_NOTE_KIND, note, KEL_NOTE_HIDE);
    keldtl_delete(drawing, 0, KEL_NOTE_KIND, note);
    return 1;
}

int place_hole_labels(KelMdl drawing, KelView view, HoleListing* listing, int32_t count) {
    auto* items = static_cast<ListedItem*>(listing->items);
    const double height = shown_height(listing->settings);
    for (int32_t k = 0; k < count; ++k) {
        ListedItem& item = items[k];
        item.label_note = kNoLabel;
        double anchor[3];
        label_anchor(listing->csys, item, anchor);
        double point[3];
        // A view without identifier cannot place the label: it is left out.
        if (!model_point_to_drawing(drawing, view, anchor, point)) continue;
        KelName name{};
        wide_copy(name, KEL_NAME_SIZE, item.name);
        create_hole_label(drawing, view, name, point, height, &item.label_note);
    }
    return 1;
}
