#include "holetable/storage.h"

#include <cctype>
#include <cstring>

#include "holetable/wide_text.h"
#include "runtime/bindings/bindings.h"

namespace {
constexpr const char* kClassName = "HOLETABLE";

void slot_record(const KelExtdataClass* cls, const char* slot, KelExtdataSlot* out) {
    *out = KelExtdataSlot{};
    out->owner = const_cast<KelExtdataClass*>(cls);
    narrow_to_wide(out->name, KEL_NAME_SIZE, slot);
}

void slot_write(const KelExtdataClass* cls, const char* slot, int32_t type, const void* value) {
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, slot);
    KelExtdataSlot rec{};
    if (KelExtdataSlotCreate(cls, name, &rec) != KEL_TK_NO_ERROR) slot_record(cls, slot, &rec);
    KelExtdataSlotWrite(&rec, KEL_EXTDATA_KEY_BY_NAME, type, 0, value);
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}
}  // namespace

int holetable_class_find(KelMdl model, KelExtdataClass* out) {
    int32_t count = 0;
    KelName* names = nullptr;
    if (KelExtdataClassNamesList(model, &count, &names) != KEL_TK_NO_ERROR) return 0;
    int found = 0;
    for (int32_t i = 0; i < count && names != nullptr; ++i) {
        char narrow[4 * KEL_NAME_SIZE + 1];
        wide_to_narrow(narrow, sizeof narrow, names[i]);
        if (equal_ignoring_case(narrow, kClassName)) {
            out->model = model;
            narrow_to_wide(out->name, KEL_NAME_SIZE, kClassName);
            found = 1;
            break;
        }
    }
    KelArray list = names;
    KelArrayFree(&list);
    return found;
}

void holetable_class_ensure(KelMdl model, KelExtdataClass* out) {
    if (holetable_class_find(model, out)) return;
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, kClassName);
    KelExtdataClassRegister(model, name, out);
}

void slot_text_write(const KelExtdataClass* cls, const char* slot, const kel_wchar* text) {
    slot_write(cls, slot, KEL_EXTDATA_WIDE_TEXT, text);
}

void slot_int_write(const KelExtdataClass* cls, const char* slot, int32_t value) {
    slot_write(cls, slot, KEL_EXTDATA_INT, &value);
}

namespace {
bool slot_read(const KelExtdataClass* cls, const char* slot, int32_t* type, void** value) {
    KelExtdataSlot rec;
    slot_record(cls, slot, &rec);
    int32_t value_size = 0;
    return KelExtdataSlotRead(&rec, KEL_EXTDATA_KEY_BY_NAME, type, &value_size, value) == KEL_TK_NO_ERROR;
}
}  // namespace

int slot_text_read(const KelExtdataClass* cls, const char* slot, kel_wchar* out, std::size_t size) {
    int32_t type = 0;
    void* value = nullptr;
    if (!slot_read(cls, slot, &type, &value)) return 0;
    wide_copy(out, size, static_cast<const kel_wchar*>(value));
    return 1;
}

int slot_int_read(const KelExtdataClass* cls, const char* slot, int32_t* out) {
    int32_t type = 0;
    void* value = nullptr;
    if (!slot_read(cls, slot, &type, &value)) return 0;
    // Stored data is outside input: only an integer value is as long as an integer.
    if (value == nullptr || type != KEL_EXTDATA_INT) return 0;
    std::memcpy(out, value, sizeof *out);
    return 1;
}

int slot_delete(KelMdl model, const char* slot) {
    KelExtdataClass cls;
    if (!holetable_class_find(model, &cls)) return 0;
    KelExtdataSlot rec;
    slot_record(&cls, slot, &rec);
    rec.id = -1;
    KelExtdataSlotDelete(&rec, KEL_EXTDATA_KEY_BY_NAME);
    return 1;
}
