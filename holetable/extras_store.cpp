#include "extras_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

namespace {

// A record longer than one slot holds (a host hands back at most 65536 units of a text) is stored in
// parts: "NAMES<n>" then holds the index "PARTS <generation> <count>", and the parts are
// "NAMES<n>_<generation>_<part>". A new record's parts take the other generation and the index is
// written last, so that a write the host refuses halfway leaves the record before it whole.
constexpr std::size_t kPartBytes = 60000;
constexpr int32_t kMaxParts = 1000;

std::string part_slot(int32_t n, int32_t generation, int32_t part) {
    char name[48];
    std::snprintf(name, sizeof name, "NAMES%d_%d_%d", n, generation, part);
    return name;
}

KeptRead slot_narrow_read(const KelExtdataClass* extras, const char* slot, std::string* text) {
    std::vector<kel_wchar> wide(kKeptNamesTextSize);
    kel_status status = KEL_TK_NO_ERROR;
    if (!slot_text_read(extras, slot, wide.data(), wide.size(), &status))
        return answered(status) ? KeptRead::absent : KeptRead::failed;
    std::vector<char> narrow(4 * kKeptNamesTextSize + 1);
    wide_to_narrow(narrow.data(), narrow.size(), wide.data());
    *text = narrow.data();
    return KeptRead::read;
}

int slot_narrow_write(const KelExtdataClass* extras, const char* slot, const std::string& text) {
    std::vector<kel_wchar> wide(text.size() + 1);
    narrow_to_wide(wide.data(), wide.size(), text.c_str());
    return slot_text_write(extras, slot, wide.data());
}

struct PartIndex {
    int32_t generation = 0;  // 0: the slot holds the record itself
    int32_t count = 0;
};

// The index of a slot's text: "PARTS", then the generation and the count, each after one blank.
PartIndex index_of(const std::string& text) {
    const char* p = text.c_str();
    if (text.compare(0, 6, "PARTS ") != 0) return PartIndex{};
    p += 6;
    long fields[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && *p++ != ' ') return PartIndex{};
        if (*p < '0' || *p > '9') return PartIndex{};
        char* end = nullptr;
        errno = 0;
        fields[i] = std::strtol(p, &end, 10);
        if (errno == ERANGE) return PartIndex{};
        p = end;
    }
    if (*p != '\0' || (fields[0] != 1 && fields[0] != 2) || fields[1] < 2 || fields[1] > kMaxParts) return PartIndex{};
    return PartIndex{static_cast<int32_t>(fields[0]), static_cast<int32_t>(fields[1])};
}

void parts_delete(const KelExtdataClass* extras, int32_t n, const PartIndex& index) {
    for (int32_t part = 1; part <= index.count; ++part) slot_delete_in(extras, part_slot(n, index.generation, part).c_str());
}

// The index the slot holds now; none when it holds a record, nothing, or cannot be read.
PartIndex stored_index(const KelExtdataClass* extras, int32_t n) {
    std::string text;
    if (slot_narrow_read(extras, ExtraSlots(n).names, &text) != KeptRead::read) return PartIndex{};
    return index_of(text);
}

// The text cut after whole lines into parts of at most kPartBytes (a longer line is a part of its own).
std::vector<std::string> parts_of(const std::string& text) {
    std::vector<std::string> parts(1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (!parts.back().empty() && parts.back().size() + (end - at) > kPartBytes) parts.emplace_back();
        parts.back().append(text, at, end - at);
        at = end;
    }
    return parts;
}

}  // namespace

int extras_delete(const KelExtdataClass* extras, int32_t n) {
    const ExtraSlots slots(n);
    const PartIndex index = stored_index(extras, n);
    const int names_gone = slot_delete_in(extras, slots.names);
    if (names_gone && index.generation != 0) parts_delete(extras, n, index);
    return slot_delete_in(extras, slots.settings) && names_gone ? 1 : 0;
}

KeptRead kept_names_text_read(KelMdl model, int32_t n, std::string* text) {
    KelExtdataClass extras;
    bool failed = false;
    if ((classes_find(model, nullptr, &extras, &failed) & kFoundExtras) == 0)
        return failed ? KeptRead::failed : KeptRead::absent;
    std::string first;
    const KeptRead read = slot_narrow_read(&extras, ExtraSlots(n).names, &first);
    if (read != KeptRead::read) return read;
    const PartIndex index = index_of(first);
    if (index.generation == 0) {
        *text = std::move(first);
        return KeptRead::read;
    }
    std::string whole;
    for (int32_t part = 1; part <= index.count; ++part) {
        std::string piece;
        // A part that is missing leaves a record that does not read.
        const KeptRead got = slot_narrow_read(&extras, part_slot(n, index.generation, part).c_str(), &piece);
        if (got == KeptRead::failed) return got;
        whole += piece;
    }
    *text = std::move(whole);
    return KeptRead::read;
}

int kept_names_text_write(KelMdl model, int32_t n, const std::string& text) {
    KelExtdataClass extras;
    if ((classes_find(model, nullptr, &extras) & kFoundExtras) == 0) extras_class_ensure(model, &extras);
    const ExtraSlots slots(n);
    const PartIndex old = stored_index(&extras, n);
    const std::vector<std::string> parts = parts_of(text);
    if (parts.size() > static_cast<std::size_t>(kMaxParts)) return 0;
    if (parts.size() == 1) {
        if (!slot_narrow_write(&extras, slots.names, text)) return 0;
    } else {
        const PartIndex index{old.generation == 1 ? 2 : 1, static_cast<int32_t>(parts.size())};
        for (int32_t part = 1; part <= index.count; ++part)
            if (!slot_narrow_write(&extras, part_slot(n, index.generation, part).c_str(), parts[static_cast<std::size_t>(part - 1)]))
                return 0;
        const std::string written = "PARTS " + std::to_string(index.generation) + " " + std::to_string(index.count);
        if (!slot_narrow_write(&extras, slots.names, written)) return 0;
    }
    if (old.generation != 0) parts_delete(&extras, n, old);
    return 1;
}
