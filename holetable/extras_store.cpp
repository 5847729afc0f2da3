#include "extras_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <kelmar/wide_text.hpp>

#include "storage.h"

namespace {

struct ExtraSlots {
    char settings[24];
    char names[24];
    explicit ExtraSlots(int32_t n) {
        if (n <= 0) {
            std::snprintf(settings, sizeof settings, "DEFAULTS");
            names[0] = '\0';
        } else {
            std::snprintf(settings, sizeof settings, "SET%d", n);
            std::snprintf(names, sizeof names, "NAMES%d", n);
        }
    }
};

constexpr std::size_t kExtraTextSize = 32;

// Whether a read that gave no text was answered: the slot is missing or holds nothing, rather than
// the host failing.
bool answered(kel_status status) {
    return status == KEL_TK_NO_ERROR || status == KEL_TK_E_NOT_FOUND || status == KEL_TK_EMPTY;
}

bool next_flag(const char*& p, int32_t* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    // Anything but 1 is off: a damaged value asks for nothing.
    *out = v == 1 ? 1 : 0;
    p = end;
    return true;
}

}  // namespace

bool extra_settings_asked(const ListingSettings* s) { return s->keep_names != 0 || s->count_equal != 0; }

int extra_settings_parse(const char* text, ListingSettings* s) {
    const char* p = text;
    int32_t keep = 0;
    int32_t count = 0;
    if (!next_flag(p, &keep) || !next_flag(p, &count)) return 0;
    s->keep_names = keep;
    s->count_equal = count;
    return 1;
}

int extra_settings_read(const KelExtdataClass* extras, int32_t n, ListingSettings* s) {
    const ExtraSlots slots(n);
    kel_wchar wide[kExtraTextSize];
    kel_status status = KEL_TK_NO_ERROR;
    if (!slot_text_read(extras, slots.settings, wide, kExtraTextSize, &status))
        return answered(status) ? 1 : 0;
    char narrow[4 * kExtraTextSize + 1];
    wide_to_narrow(narrow, sizeof narrow, wide);
    extra_settings_parse(narrow, s);
    return 1;
}

int extra_settings_write(const KelExtdataClass* extras, int32_t n, const ListingSettings* s) {
    const ExtraSlots slots(n);
    char narrow[kExtraTextSize];
    std::snprintf(narrow, sizeof narrow, "%d %d", s->keep_names != 0 ? 1 : 0, s->count_equal != 0 ? 1 : 0);
    kel_wchar wide[kExtraTextSize];
    narrow_to_wide(wide, kExtraTextSize, narrow);
    return slot_text_write(extras, slots.settings, wide);
}

int extras_delete(const KelExtdataClass* extras, int32_t n) {
    const ExtraSlots slots(n);
    const int names_gone = slot_delete_in(extras, slots.names);
    return slot_delete_in(extras, slots.settings) && names_gone ? 1 : 0;
}

KeptRead kept_names_text_read(KelMdl model, int32_t n, std::string* text) {
    KelExtdataClass extras;
    bool failed = false;
    if ((classes_find(model, nullptr, &extras, &failed) & kFoundExtras) == 0)
        return failed ? KeptRead::failed : KeptRead::absent;
    const ExtraSlots slots(n);
    std::vector<kel_wchar> wide(kKeptNamesTextSize);
    kel_status status = KEL_TK_NO_ERROR;
    if (!slot_text_read(&extras, slots.names, wide.data(), wide.size(), &status))
        return answered(status) ? KeptRead::absent : KeptRead::failed;
    std::vector<char> narrow(4 * kKeptNamesTextSize + 1);
    wide_to_narrow(narrow.data(), narrow.size(), wide.data());
    *text = narrow.data();
    return KeptRead::read;
}

int kept_names_text_write(KelMdl model, int32_t n, const std::string& text) {
    KelExtdataClass extras;
    if ((classes_find(model, nullptr, &extras) & kFoundExtras) == 0) extras_class_ensure(model, &extras);
    const ExtraSlots slots(n);
    std::vector<kel_wchar> wide(text.size() + 1);
    narrow_to_wide(wide.data(), wide.size(), text.c_str());
    return slot_text_write(&extras, slots.names, wide.data());
}
