// Settings and listings stored in the drawing as external data of the class "HOLETABLE".
#pragma once

#include <cstddef>
#include <cstdint>

#include <kelmar/host.h>

#include "listing.h"
#include "settings.h"

// Class and slots. Slots are addressed by name; a failed creation means the slot exists, and the
// write then goes on by name, so writes overwrite. Writes answer 1 when the host stored the value;
// slot_delete answers 1 when the slot is gone (deleted, or not there).
int holetable_class_find(KelMdl model, KelExtdataClass* out);

// The class of what a listing stores beyond the records above (Keep names, Count equal holes, the
// names kept): a drawing that asks for neither has no such class, and a reader of "HOLETABLE" alone,
// which matches its class name in any letter case, cannot take it for its own.
constexpr const char* kExtrasClassName = "LISTING_EXTRAS";
constexpr int kFoundHoletable = 1;
constexpr int kFoundExtras = 2;
// Both classes from one listing of the drawing's class names, so that learning of the extras class
// costs no host call; either out record may be null. Answers the kFound bits of the classes found;
// `failed`, when asked, tells that the host gave no listing.
int classes_find(KelMdl model, KelExtdataClass* holetable, KelExtdataClass* extras, bool* failed = nullptr);
// Finds "HOLETABLE", registering it when absent; answers the kFound bits of the listing, which tells of
// the extras class too when asked.
int holetable_class_ensure(KelMdl model, KelExtdataClass* out, KelExtdataClass* extras = nullptr);
// Registers the extras class; the record is usable by name whatever the host answers.
void extras_class_ensure(KelMdl model, KelExtdataClass* out);
int slot_text_write(const KelExtdataClass* cls, const char* slot, const kel_wchar* text);
int slot_int_write(const KelExtdataClass* cls, const char* slot, int32_t value);
// The stored text is cut to size - 1 units.
// `status`, when asked, is the host's answer to the read.
int slot_text_read(const KelExtdataClass* cls, const char* slot, kel_wchar* out, std::size_t size,
                   kel_status* status = nullptr);
int slot_int_read(const KelExtdataClass* cls, const char* slot, int32_t* out);
// Whether the slot holds a value, of any type.
int slot_present(const KelExtdataClass* cls, const char* slot);
// slot_delete finds the class first; it tells, from the same listing, whether the extras class is
// there, when asked.
int slot_delete(KelMdl model, const char* slot, KelExtdataClass* extras = nullptr, int* extras_found = nullptr);
int slot_delete_in(const KelExtdataClass* cls, const char* slot);

// Listing numbers: the highest handed out so far ("NL").
int listing_count_get(KelMdl model, int32_t* count);
int listing_count_set(KelMdl model, int32_t count);
// Whether any slot of a listing from first to last is stored; and the highest number of a stored
// listing from 1 to `limit` (0 when none).
bool listing_stored_within(KelMdl model, int32_t first, int32_t last);
int32_t highest_listing_stored(KelMdl model, int32_t limit);

// Settings of listing n, or the drawing's defaults for n <= 0. Read leaves a usable record with its own
// empty-or-filled param_names array, which the caller releases; when the host cannot hold the names
// it answers 0 with param_names null, and the settings are not to be used. Writes answer 1 when
// everything was stored.
int listing_settings_read(KelMdl model, int32_t n, ListingSettings* out);
int listing_settings_write(KelMdl model, const ListingSettings* settings, int32_t n);

// The stored record of listing n.
int listing_record_write(KelMdl model, int32_t n, KelView view, const HoleListing* listing,
                          int32_t first_table, int32_t last_table);
int listing_record_read(KelMdl model, int32_t n, KelView* view, int32_t* csys_id, int32_t* item_type,
                        int32_t* first_table, int32_t* last_table, int32_t* first_label, int32_t* last_label);
// Answers 1 when the record is gone, so that the listing is no longer found.
int listing_delete(KelMdl model, int32_t n);
// Bounds that keep a command over a damaged range short: no listing spreads over more tables, or labels
// more holes, than these.
constexpr int64_t kMaxStoredTables = 10000;
constexpr int64_t kMaxStoredLabels = 100000;
// Whether a stored table range is one a Create can write: 1 to kMaxStoredTables ids, none negative.
bool table_range_sound(int32_t first_table, int32_t last_table);
// Whether a stored label range holds labels a Create can have made: first at most last, none negative,
// at most kMaxStoredLabels ids. An empty range (first above last) holds none.
bool label_range_sound(int32_t first_label, int32_t last_label);
bool label_range_empty(int32_t first_label, int32_t last_label);

// A drawing view and its id.
int drawing_view_id_get(KelMdl model, KelView view, int32_t* id);
int drawing_view_get(KelMdl model, int32_t id, KelView* view);

// The stored texts, formatted and parsed; exposed for the tests of their formats.
constexpr std::size_t kSettingsTextSize = 128;
constexpr std::size_t kParamTextSize = kMaxParamNames * KEL_NAME_SIZE + 1;
void settings_text_format(char* out, std::size_t size, const ListingSettings* settings);
// The fields of a stored listing record text, 1 when all of them read as 32-bit numbers and its table
// range is sound; the text is converted to narrow in the current language first. The label range is
// left to the caller: a listing whose labels cannot be trusted is still a listing.
constexpr std::size_t kRecordTextSize = 160;
constexpr int kRecordFields = 8;
int listing_record_parse(const kel_wchar* text, int32_t fields[kRecordFields]);
// The record of listing n as its fields, written as they are.
int listing_record_fields_write(KelMdl model, int32_t n, const int32_t fields[kRecordFields]);
// The names of a stored parameter-name text, each ended by a unit that converts to a narrow blank;
// returns how many were kept: at most kMaxParamNames, each cut to KEL_NAME_SIZE - 1 units.
int32_t param_names_parse(const kel_wchar* text, KelName names[kMaxParamNames]);
// Fills the five fields from a stored text when all six numbers read; a field outside its entry range
// takes its default. Returns 1 when the text was read.
int settings_text_parse(const char* text, ListingSettings* settings);
