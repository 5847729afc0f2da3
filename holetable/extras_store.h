// What a listing stores beyond the records of "HOLETABLE", in the extras class: the Keep names and
// Count equal holes settings, and the names kept. Slots, all wide texts:
//   "DEFAULTS"   the drawing's defaults, "<keep names> <count equal>" (each 0 or 1)
//   "SET<n>"     listing n's copy of them, taken at Create
//   "NAMES<n>"   listing n's kept names (kept_names.h), or the index of their parts (extras_store.cpp)
// A slot that is missing or does not read leaves both settings off.
#pragma once

#include <cstdint>
#include <string>

#include <kelmar/host.h>

#include "settings.h"

bool extra_settings_asked(const ListingSettings* settings);
// Settings of listing n, or the drawing's defaults for n <= 0; 0 when the host did not answer, and
// the settings may well be on.
int extra_settings_read(const KelExtdataClass* extras, int32_t n, ListingSettings* settings);
int extra_settings_write(const KelExtdataClass* extras, int32_t n, const ListingSettings* settings);
// Fills keep_names and count_equal from a stored text; 1 when both numbers read.
int extra_settings_parse(const char* text, ListingSettings* settings);
// Removes listing n's slots; 1 when all are gone.
int extras_delete(const KelExtdataClass* extras, int32_t n);

// The longest kept-names text read back; a longer one is cut, and then does not parse.
constexpr std::size_t kKeptNamesTextSize = 1u << 16;
// Listing n's kept names as a narrow text. Absent: the class or the slot is missing or holds no
// text, and the names are to be given afresh; failed: the host did not answer, and the names may
// well be there.
enum class KeptRead { read, absent, failed };
KeptRead kept_names_text_read(KelMdl model, int32_t n, std::string* text);
int kept_names_text_write(KelMdl model, int32_t n, const std::string& text);
