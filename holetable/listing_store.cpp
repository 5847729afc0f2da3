// Listing numbers, settings and listing records in the drawing.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

#include "extras_store.h"
#include "storage.h"

namespace {

// Slot names of listing n; n <= 0 names the drawing's defaults.
struct SlotNames {
    char settings[24];
    char params[24];
    char record[24];
    explicit SlotNames(int32_t n) {
        if (n <= 0) {
            std::snprintf(settings, sizeof settings, "DSN");
            std::snprintf(params, sizeof params, "DSP");
            record[0] = '\0';
        } else {
            std::snprintf(settings, sizeof settings, "L%dSN", n);
            std::snprintf(params, sizeof params, "L%dSP", n);
            std::snprintf(record, sizeof record, "L%dP", n);
        }
    }
};

// Reads the next blank-separated integer as "%d" would; a number outside 32 bits does not read.
bool next_int(const char*& p, int32_t* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    p = end;
    return true;
}

bool next_float(const char*& p, float* out) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p) return false;
    *out = v;
    p = end;
    return true;
}

template <class T>
T within(T value, T lo, T hi, T fallback) {
    return value >= lo && value <= hi ? value : fallback;
}

bool add_param_name(ListingSettings* settings, const kel_wchar* name) {
    KelName element{};
    wide_copy(element, KEL_NAME_SIZE, name);
    return KelArrayObjectAdd(&settings->param_names, -1, 1, element) == KEL_TK_NO_ERROR;
}

}  // namespace

void settings_text_format(char* out, std::size_t size, const ListingSettings* s) {
    std::snprintf(out, size, "%d %d %f %d %d %d", 0, s->decimals, s->label_height, s->max_rows, s->naming,
                  s->sort_order);
}

int settings_text_parse(const char* text, ListingSettings* s) {
    const char* p = text;
    int32_t ignored, decimals, max_rows, naming, sort_order;
    float height;
    if (!(next_int(p, &ignored) && next_int(p, &decimals) && next_float(p, &height) && next_int(p, &max_rows) &&
          next_int(p, &naming) && next_int(p, &sort_order))) {
        return 0;
    }
    // Each field within what its entry allows, so that no stored value can stretch a table cell or a
    // loop past its bounds.
    s->decimals = within(decimals, 0, 10, kDefaultSettings.decimals);
    double h = height;
    // "%f" keeps a height entered below 5e-7 as 0.000000; it reads back as 0.0 and stays so, so that a
    // Set Up that changes nothing writes back what it found.
    s->label_height = h == -1.0 || h == 0.0 || (h >= 1e-9 && h <= 100.0) ? h : kDefaultSettings.label_height;
    s->max_rows = max_rows == -1 ? -1 : within(max_rows, 1, 9999, kDefaultSettings.max_rows);
    s->naming = within(naming, 0, 1, kDefaultSettings.naming);
    s->sort_order = within(sort_order, -1, 2, kDefaultSettings.sort_order);
    return 1;
}

// Names each followed by one blank; characters after the last blank are dropped. A stored name longer
// than a name buffer is cut, and names past the column limit are dropped. A blank that ends no name
// gives none: an empty name could neither head a column nor be chosen in Set Up to be removed.
int32_t param_names_parse(const kel_wchar* text, KelName names[kMaxParamNames]) {
    kel_wchar name[KEL_NAME_SIZE];
    std::size_t length = 0;
    int32_t count = 0;
    for (const kel_wchar* p = text; *p != 0; ++p) {
        kel_wchar unit[2] = {*p, 0};
        char narrow[8];
        wide_to_narrow(narrow, sizeof narrow, unit);
        if (narrow[0] == ' ' && narrow[1] == '\0') {
            name[length] = 0;
            if (length > 0 && count < kMaxParamNames) wide_copy(names[count++], KEL_NAME_SIZE, name);
            length = 0;
        } else if (length + 1 < KEL_NAME_SIZE) {
            name[length++] = *p;
        }
    }
    return count;
}

int listing_record_parse(const kel_wchar* text, int32_t fields[kRecordFields]) {
    char narrow[4 * kRecordTextSize + 1];
    wide_to_narrow(narrow, sizeof narrow, text);
    int32_t f[kRecordFields];
    const char* p = narrow;
    for (int32_t& field : f)
        if (!next_int(p, &field)) return 0;
    // Commands walk the table range and delete what lies in it: a range no Create writes makes the
    // listing absent, so a damaged drawing never sends them over other tables.
    if (!table_range_sound(f[4], f[5])) return 0;
    for (int i = 0; i < kRecordFields; ++i) fields[i] = f[i];
    return 1;
}

int listing_count_get(KelMdl model, int32_t* count) {
    *count = 0;
    KelExtdataClass cls;
    if (!holetable_class_find(model, &cls)) return 0;
    return slot_int_read(&cls, "NL", count);
}

int listing_count_set(KelMdl model, int32_t count) {
    KelExtdataClass cls;
    holetable_class_ensure(model, &cls);
    return slot_int_write(&cls, "NL", count);
}

namespace {
bool stored_under(const KelExtdataClass* cls, int32_t n) {
    const SlotNames names(n);
    return slot_present(cls, names.record) || slot_present(cls, names.settings) || slot_present(cls, names.params);
}
}  // namespace

bool listing_stored_within(KelMdl model, int32_t first, int32_t last) {
    KelExtdataClass cls;
    if (!holetable_class_find(model, &cls)) return false;
    for (int32_t n = first < 1 ? 1 : first; n <= last; ++n)
        if (stored_under(&cls, n)) return true;
    return false;
}

int32_t highest_listing_stored(KelMdl model, int32_t limit) {
    KelExtdataClass cls;
    if (!holetable_class_find(model, &cls)) return 0;
    for (int32_t n = limit; n >= 1; --n)
        if (stored_under(&cls, n)) return n;
    return 0;
}

int listing_settings_read(KelMdl model, int32_t n, ListingSettings* out) {
    *out = kDefaultSettings;
    // Columns silently lost would shift the others: without room for the names the settings are unusable.
    if (KelArrayAlloc(0, sizeof(KelName), 1, &out->param_names) != KEL_TK_NO_ERROR) {
        out->param_names = nullptr;
        return 0;
    }
    KelExtdataClass cls;
    KelExtdataClass extras;
    const int classes = classes_find(model, &cls, &extras);
    if ((classes & kFoundHoletable) == 0) return 0;
    // First, as the slots below may be missing: the extra settings stand apart from them.
    if ((classes & kFoundExtras) != 0 && !extra_settings_read(&extras, n, out)) return 0;
    SlotNames names(n);

    kel_wchar wide[kSettingsTextSize];
    if (!slot_text_read(&cls, names.settings, wide, kSettingsTextSize)) return 0;
    char narrow[4 * kSettingsTextSize + 1];
    wide_to_narrow(narrow, sizeof narrow, wide);
    ListingSettings parsed = *out;
    if (settings_text_parse(narrow, &parsed)) *out = parsed;

    kel_wchar params[kParamTextSize];
    if (!slot_text_read(&cls, names.params, params, kParamTextSize)) return 0;
    KelName found[kMaxParamNames];
    const int32_t count = param_names_parse(params, found);
    for (int32_t i = 0; i < count; ++i) {
        // Settings whose names the host could not hold are unusable: the columns would shift.
        if (!add_param_name(out, found[i])) {
            KelArrayFree(&out->param_names);
            out->param_names = nullptr;
            return 0;
        }
    }
    return 1;
}

int listing_settings_write(KelMdl model, const ListingSettings* settings, int32_t n) {
    KelExtdataClass cls;
    KelExtdataClass extras;
    const int found = holetable_class_ensure(model, &cls, &extras);
    SlotNames names(n);

    char narrow[kSettingsTextSize];
    settings_text_format(narrow, sizeof narrow, settings);
    kel_wchar wide[kSettingsTextSize];
    narrow_to_wide(wide, kSettingsTextSize, narrow);
    const int settings_stored = slot_text_write(&cls, names.settings, wide);
    kel_wchar params[kParamTextSize];
    std::size_t used = 0;
    int32_t count = 0;
    if (settings->param_names != nullptr) KelArraySizeGet(settings->param_names, &count);
    const KelName* list = static_cast<const KelName*>(settings->param_names);
    for (int32_t i = 0; i < count && i < kMaxParamNames; ++i) {
        used += wide_copy(params + used, kParamTextSize - used - 1, list[i]);
        params[used++] = u' ';
    }
    params[used] = 0;
    const int params_stored = slot_text_write(&cls, names.params, params);
    // A drawing that never asked for the extra settings stores nothing of them.
    int extras_stored = 1;
    if ((found & kFoundExtras) != 0 || extra_settings_asked(settings)) {
        if ((found & kFoundExtras) == 0) extras_class_ensure(model, &extras);
        extras_stored = extra_settings_write(&extras, n, settings);
    }
    return params_stored && settings_stored && extras_stored ? 1 : 0;
}

int listing_record_write(KelMdl model, int32_t n, KelView view, const HoleListing* listing, int32_t first_table,
                          int32_t last_table) {
    // A record that names no view, or misses labels, would never be found or would leave labels behind:
    // it is not written.
    int32_t view_id = 0;
    if (!drawing_view_id_get(model, view, &view_id)) return 0;
    // An empty listing stores a label range that selects no note. Holes store the range of the labels
    // that exist: an item whose note the host refused has none, and a range taken from it could reach
    // notes that are not the listing's.
    int32_t first_label = 0;
    int32_t last_label = -1;
    int32_t count = 0;
    if (listing->items != nullptr && KelArraySizeGet(listing->items, &count) != KEL_TK_NO_ERROR) return 0;
    const ListedItem* items = static_cast<const ListedItem*>(listing->items);
    if (count > 0 && listing->item_type != kListHoles) {
        first_label = items[0].label_note;
        last_label = items[count - 1].label_note;
    }
    if (listing->item_type == kListHoles) {
        for (int32_t k = 0; k < count; ++k) {
            if (items[k].label_note < 0) continue;
            if (last_label < first_label) first_label = items[k].label_note;
            last_label = items[k].label_note;
        }
    }
    const int32_t fields[kRecordFields] = {0, view_id, listing->csys.id, listing->item_type,
                                          first_table, last_table, first_label, last_label};
    return listing_record_fields_write(model, n, fields);
}

int listing_record_fields_write(KelMdl model, int32_t n, const int32_t fields[kRecordFields]) {
    char narrow[kRecordTextSize];
    std::snprintf(narrow, sizeof narrow, "%d %d %d %d %d %d %d %d", fields[0], fields[1], fields[2], fields[3],
                  fields[4], fields[5], fields[6], fields[7]);
    kel_wchar wide[kRecordTextSize];
    narrow_to_wide(wide, kRecordTextSize, narrow);

    KelExtdataClass cls;
    holetable_class_ensure(model, &cls);
    SlotNames names(n);
    return slot_text_write(&cls, names.record, wide);
}

int listing_record_read(KelMdl model, int32_t n, KelView* view, int32_t* csys_id, int32_t* item_type,
                        int32_t* first_table, int32_t* last_table, int32_t* first_label, int32_t* last_label) {
    KelExtdataClass cls;
    if (n <= 0 || !holetable_class_find(model, &cls)) return 0;
    SlotNames names(n);
    kel_wchar wide[kRecordTextSize];
    if (!slot_text_read(&cls, names.record, wide, kRecordTextSize)) return 0;
    int32_t f[kRecordFields];
    if (!listing_record_parse(wide, f)) return 0;
    KelView found = nullptr;
    if (!drawing_view_get(model, f[1], &found)) return 0;
    *view = found;
    *csys_id = f[2];
    *item_type = f[3];
    *first_table = f[4];
    *last_table = f[5];
    *first_label = f[6];
    *last_label = f[7];
    return 1;
}

bool table_range_sound(int32_t first_table, int32_t last_table) {
    const int64_t tables = int64_t{last_table} - first_table + 1;
    return first_table >= 0 && tables >= 1 && tables <= kMaxStoredTables;
}

bool label_range_empty(int32_t first_label, int32_t last_label) { return first_label > last_label; }

bool label_range_sound(int32_t first_label, int32_t last_label) {
    return first_label >= 0 && !label_range_empty(first_label, last_label) &&
           int64_t{last_label} - first_label + 1 <= kMaxStoredLabels;
}

int listing_delete(KelMdl model, int32_t n) {
    SlotNames names(n);
    // The record first: a listing whose record stays is still found, so its settings must stay too.
    if (!slot_delete(model, names.record)) return 0;
    slot_delete(model, names.settings);
    KelExtdataClass extras;
    int extras_found = 0;
    slot_delete(model, names.params, &extras, &extras_found);
    if (extras_found) extras_delete(&extras, n);
    return 1;
}

int drawing_view_id_get(KelMdl model, KelView view, int32_t* id) {
    KelElementRecord ask{KEL_ELEMENT_DRAWING_VIEW, -1, view};
    KelElementRecord found{};
    if (kel_element_info(model, &ask, 1, -1, &found) < 1) return 0;
    *id = found.id;
    return 1;
}

int drawing_view_get(KelMdl model, int32_t id, KelView* view) {
    KelElementRecord ask{KEL_ELEMENT_DRAWING_VIEW, id, nullptr};
    KelElementRecord found{};
    if (kel_element_info(model, &ask, 1, -1, &found) < 1) return 0;
    *view = static_cast<KelView>(found.handle);
    return 1;
}
