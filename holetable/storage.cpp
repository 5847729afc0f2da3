/*
 * Reads, writes and deletes named values that the host keeps as external data under two classes in
 * a drawing. A caller first gets a class record, by search or by registration, and then passes it
 * to the slot functions. Those build a slot record from the class and the slot name, with no
 * stored ids, and go through one shared writer or one shared reader. The typed readers check the
 * type and size the host reports before they copy anything out. Nothing is cached, so each call
 * asks the host again.
 */
#include "storage.h"

#include <cctype>
#include <cstring>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

namespace {
constexpr const char* kClassName = "HOLETABLE";

void slot_record(const KelExtdataClass* cls, const char* slot, KelExtdataSlot* out) {
    *out = KelExtdataSlot{};
    // The slot record keeps a pointer to the class record, so cls must outlive it; the cast is
    // needed because the owner field is not const.
    out->owner = const_cast<KelExtdataClass*>(cls);
    narrow_to_wide(out->name, KEL_NAME_SIZE, slot);
}

int slot_write(const KelExtdataClass* cls, const char* slot, int32_t type, const void* value) {
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, slot);
    KelExtdataSlot rec{};
    // A failed create may leave rec partly filled, so it is rebuilt from the class and the name
    // before the write.
    if (KelExtdataSlotCreate(cls, name, &rec) != KEL_TK_NO_ERROR) slot_record(cls, slot, &rec);
    return KelExtdataSlotWrite(&rec, KEL_EXTDATA_KEY_BY_NAME, type, 0, value) == KEL_TK_NO_ERROR ? 1 : 0;
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
        // behaviour is undefined.
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    // True only when both texts end together: "HOLE" against "HOLETABLE" stops at the terminator
    // against 'T' and differs.
    return *a == *b;
}
}  // namespace

int classes_find(KelMdl model, KelExtdataClass* holetable, KelExtdataClass* extras, bool* failed) {
    int32_t count = 0;
    KelName* names = nullptr;
    const bool listed = KelExtdataClassNamesList(model, &count, &names) == KEL_TK_NO_ERROR;
    // Set before the early return, so a caller can tell a failed listing from a drawing without
    // the classes; both answer 0.
    if (failed != nullptr) *failed = !listed;
    if (!listed) return 0;
    int found = 0;
    for (int32_t i = 0; i < count && names != nullptr; ++i) {
        char narrow[4 * KEL_NAME_SIZE + 1];
        wide_to_narrow(narrow, sizeof narrow, names[i]);
        const struct {
            const char* name;
            KelExtdataClass* out;
            int bit;
        } wanted[] = {{kClassName, holetable, kFoundHoletable}, {kExtrasClassName, extras, kFoundExtras}};
        for (const auto& w : wanted) {
            // A class whose out record is null is skipped, so its bit stays clear even when the
            // drawing has it. Once a bit is set, later names that differ only in case are ignored.
            if (w.out == nullptr || (found & w.bit) != 0 || !equal_ignoring_case(narrow, w.name)) continue;
            w.out->model = model;
            // The record takes the constant's spelling, not the one listed.
            narrow_to_wide(w.out->name, KEL_NAME_SIZE, w.name);
            found |= w.bit;
        }
    }
    KelArray list = names;
    KelArrayFree(&list);
    return found;
}

int holetable_class_find(KelMdl model, KelExtdataClass* out) {
    return (classes_find(model, out, nullptr) & kFoundHoletable) != 0 ? 1 : 0;
}

int holetable_class_ensure(KelMdl model, KelExtdataClass* out, KelExtdataClass* extras) {
    const int found = classes_find(model, out, extras);
    // A failed listing also answers 0, so registration is then tried as if the class were absent.
    if ((found & kFoundHoletable) != 0) return found;
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, kClassName);
    // The class is addressed by name, so the record stays usable when the host does not register it
    // (because it was there after all, or at all): the writes then tell whether they were stored.
    out->model = model;
    wide_copy(out->name, KEL_NAME_SIZE, name);
    KelExtdataClassRegister(model, name, out);
    // The bits describe the drawing before registration: a class just registered here is not
    // reported as found.
    return found;
}

int slot_text_write(const KelExtdataClass* cls, const char* slot, const kel_wchar* text) {
    return slot_write(cls, slot, KEL_EXTDATA_WIDE_TEXT, text);
}

int slot_int_write(const KelExtdataClass* cls, const char* slot, int32_t value) {
    return slot_write(cls, slot, KEL_EXTDATA_INT, &value);
}

namespace {
// A stored value as the host hands it back: outside input, trusted only within the size reported.
struct SlotValue {
    int32_t type = 0;
    int32_t size = 0;
    const void* data = nullptr;
};

// False can come with a status of no error, when the host answers a null value or a negative size;
// status alone does not prove there is data.
bool slot_read(const KelExtdataClass* cls, const char* slot, SlotValue* out, kel_status* status = nullptr) {
    KelExtdataSlot rec;
    slot_record(cls, slot, &rec);
    void* value = nullptr;
    const kel_status read = KelExtdataSlotRead(&rec, KEL_EXTDATA_KEY_BY_NAME, &out->type, &out->size, &value);
    if (status != nullptr) *status = read;
    if (read != KEL_TK_NO_ERROR) return false;
    out->data = value;
    // A negative size must stop here, since the callers cast it to an unsigned type, where -1
    // would become a huge length.
    return value != nullptr && out->size >= 0;
}
}  // namespace

int slot_text_read(const KelExtdataClass* cls, const char* slot, kel_wchar* out, std::size_t size, kel_status* status) {
    SlotValue v;
    if (!slot_read(cls, slot, &v, status) || v.type != KEL_EXTDATA_WIDE_TEXT) return 0;
    // With no room even for a terminator, out is left untouched; the final write below needs at
    // least one unit.
    if (size == 0) return 1;
    // The text ends at its terminator or at the size reported, whichever comes first, and is cut to
    // the caller's buffer; units are copied bytewise since the host need not align them.
    const auto* bytes = static_cast<const unsigned char*>(v.data);
    // The division drops an incomplete last unit: 7 bytes of two-byte units give 3.
    std::size_t units = static_cast<std::size_t>(v.size) / sizeof(kel_wchar);
    std::size_t n = 0;
    // One place is kept for the terminator: with size 4, at most 3 units are copied and out[3]
    // ends the text.
    for (; n < units && n + 1 < size; ++n) {
        kel_wchar unit;
        std::memcpy(&unit, bytes + n * sizeof(kel_wchar), sizeof unit);
        if (unit == 0) break;
        out[n] = unit;
    }
    out[n] = 0;
    return 1;
}

int slot_present(const KelExtdataClass* cls, const char* slot) {
    SlotValue v;
    return slot_read(cls, slot, &v) ? 1 : 0;
}

int slot_int_read(const KelExtdataClass* cls, const char* slot, int32_t* out) {
    SlotValue v;
    if (!slot_read(cls, slot, &v)) return 0;
    // A larger value is accepted and its first bytes are read; on any failure out keeps what the
    // caller put there.
    if (v.type != KEL_EXTDATA_INT || static_cast<std::size_t>(v.size) < sizeof *out) return 0;
    std::memcpy(out, v.data, sizeof *out);
    return 1;
}

int slot_delete(KelMdl model, const char* slot, KelExtdataClass* extras, int* extras_found) {
    KelExtdataClass cls;
    const int found = classes_find(model, &cls, extras);
    // Set before the early return, so it is valid even without the main class; with extras null
    // the bit is never set and this is 0.
    if (extras_found != nullptr) *extras_found = (found & kFoundExtras) != 0 ? 1 : 0;
    if ((found & kFoundHoletable) == 0) return 0;
    return slot_delete_in(&cls, slot);
}

int slot_delete_in(const KelExtdataClass* cls, const char* slot) {
    KelExtdataSlot rec;
    slot_record(cls, slot, &rec);
    rec.id = -1;
    const kel_status status = KelExtdataSlotDelete(&rec, KEL_EXTDATA_KEY_BY_NAME);
    // A slot that was not there counts as deleted, so repeating a delete succeeds.
    return status == KEL_TK_NO_ERROR || status == KEL_TK_E_NOT_FOUND ? 1 : 0;
}

// Registers without listing the classes first, so a caller that already knows the class exists can
// skip this call.
void extras_class_ensure(KelMdl model, KelExtdataClass* out) {
    KelName name;
    narrow_to_wide(name, KEL_NAME_SIZE, kExtrasClassName);
    out->model = model;
    wide_copy(out->name, KEL_NAME_SIZE, name);
    KelExtdataClassRegister(model, name, out);
}
