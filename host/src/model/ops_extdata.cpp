// The current model, a model's name and type, and external data by slot name.
#include <cstring>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"

namespace kel::host::impl {

namespace {

// The model of a handle; every external data operation on it releases the value a read handed out.
Model* extdata_model(Host& h, KelMdl handle) {
    Model* m = h.db.model_of(handle);
    // Happens before the rest of the operation is checked, so even a call that fails later ends
    // the pointer from the last read.
    if (m != nullptr) m->read_value.reset();
    return m;
}

// The class and slot that a slot record names; null with the status set when there are none.
struct SlotRef {
    Model* model = nullptr;
    ExtClass* cls = nullptr;
    std::u16string slot;
};

// Checks the record and key mode before touching the model, so those two refusals leave the last
// read value alive. On success the class is found but the slot is only named: each caller looks it
// up and answers for its absence. The id in the record plays no part.
bool resolve_slot(Host& h, const KelExtdataSlot* record, int32_t key_mode, SlotRef& ref, kel_status& status) {
    if (record == nullptr || record->owner == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "a null slot or class record");
        return false;
    }
    if (key_mode != KEL_EXTDATA_KEY_BY_NAME) {
        status = h.error(KEL_TK_BAD_INPUTS, "key mode " + std::to_string(key_mode) + "; slots are addressed by name (" +
                                                std::to_string(KEL_EXTDATA_KEY_BY_NAME) + ")");
        return false;
    }
    ref.model = extdata_model(h, record->owner->model);
    if (ref.model == nullptr) {
        status = h.error(KEL_TK_BAD_INPUTS, "the class record names no model");
        return false;
    }
    std::u16string cls;
    if (!read_name(record->owner->name, cls) || !read_name(record->name, ref.slot) || ref.slot.empty()) {
        status = h.error(KEL_TK_BAD_INPUTS, "a class or slot name without its end, or empty");
        return false;
    }
    ref.cls = ref.model->find_class(cls);
    if (ref.cls == nullptr) {
        status = KEL_TK_E_NOT_FOUND;  // an answer the caller may expect: not a transcript error
        return false;
    }
    return true;
}

// Zeroes the whole field first, so the rest of it after the name is terminator. The name must
// leave room for at least one zero unit, since no length is checked here. The size is taken from
// the type because the parameter itself is only a pointer.
void copy_name(KelName out, const std::u16string& name) {
    std::memset(out, 0, sizeof(KelName));
    std::copy(name.begin(), name.end(), out);
}

}  // namespace

kel_status KelMdlCurrentGet(KelMdl* model) {
    Host& h = *Host::current();
    if (model == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    Model* m = h.db.current();
    // Unlike a missing class or slot, a missing current model also writes an error line.
    if (m == nullptr) return h.error(KEL_TK_E_NOT_FOUND, "there is no current model");
    *model = h.db.handle_of(*m);
    return KEL_TK_NO_ERROR;
}

kel_status KelMdlNameGet(KelMdl model, kel_wchar* name) {
    Host& h = *Host::current();
    const Model* m = h.db.model_of(model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    if (name == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    write_name(name, to_utf16(m->name));
    return KEL_TK_NO_ERROR;
}

// A type other than "drawing" or "assembly" is reported as a part.
kel_status KelMdlTypeGet(KelMdl model, int32_t* type) {
    Host& h = *Host::current();
    const Model* m = h.db.model_of(model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    if (type == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    *type = m->type == "drawing" ? KEL_MDL_DRAWING : m->type == "assembly" ? KEL_MDL_ASSEMBLY : KEL_MDL_PART;
    return KEL_TK_NO_ERROR;
}

kel_status KelExtdataClassRegister(KelMdl model, const kel_wchar* name, KelExtdataClass* out) {
    Host& h = *Host::current();
    Model* m = extdata_model(h, model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    std::u16string cls;
    if (out == nullptr || !read_name(name, cls) || cls.empty()) {
        return h.error(KEL_TK_BAD_INPUTS, "a class name of 1 to 31 characters and an output are needed");
    }
    // A repeated name is an expected answer: no error line, and the output record is left as it
    // was.
    if (m->find_class(cls) != nullptr) return KEL_TK_E_FOUND;
    ExtClass c;
    c.name = cls;
    m->classes.push_back(std::move(c));
    // The record carries the model handle and the name, not a pointer to the ExtClass. Later calls
    // find the class again by name, so records stay usable when the vector of classes grows and
    // moves its elements.
    out->model = model;
    copy_name(out->name, cls);
    return KEL_TK_NO_ERROR;
}

kel_status KelExtdataClassNamesList(KelMdl model, int32_t* count, KelName** names) {
    Host& h = *Host::current();
    Model* m = extdata_model(h, model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "not a model handle");
    if (names == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null output");
    KelArray array = nullptr;
    int32_t n = static_cast<int32_t>(m->classes.size());
    // One block of n entries, each a full KelName, which lets the result be indexed as a plain
    // array. The outputs are written only after it is filled, and the count may be left out by
    // passing null.
    kel_status st = h.arrays.alloc(n, static_cast<int32_t>(sizeof(KelName)), 1, &array);
    if (st != KEL_TK_NO_ERROR) return h.error(st, "no array for the names");
    KelName* list = static_cast<KelName*>(array);
    for (int32_t i = 0; i < n; ++i) copy_name(list[i], m->classes[static_cast<std::size_t>(i)].name);
    *names = list;
    if (count != nullptr) *count = n;
    return KEL_TK_NO_ERROR;
}

// The slot record keeps a pointer to the caller's class record, not a copy, so that class record
// must outlive every use of the slot record.
kel_status KelExtdataSlotCreate(const KelExtdataClass* cls, const kel_wchar* name, KelExtdataSlot* out) {
    Host& h = *Host::current();
    if (cls == nullptr || out == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null class record or output");
    Model* m = extdata_model(h, cls->model);
    if (m == nullptr) return h.error(KEL_TK_BAD_INPUTS, "the class record names no model");
    std::u16string cname, sname;
    if (!read_name(cls->name, cname) || !read_name(name, sname) || sname.empty()) {
        return h.error(KEL_TK_BAD_INPUTS, "a class or slot name without its end, or empty");
    }
    ExtClass* c = m->find_class(cname);
    if (c == nullptr) return KEL_TK_E_NOT_FOUND;
    if (c->find(sname) != nullptr) return KEL_TK_E_FOUND;
    Slot s;
    s.name = sname;
    // Ids count up and are not given back by a delete: after slots 1 and 2, deleting 2 makes the
    // next one 3. The slot starts with type 0, which a read reports as empty.
    s.id = c->next_slot_id++;
    c->slots.push_back(std::move(s));
    out->owner = const_cast<KelExtdataClass*>(cls);
    copy_name(out->name, sname);
    out->id = c->slots.back().id;
    return KEL_TK_NO_ERROR;
}

kel_status KelExtdataSlotWrite(const KelExtdataSlot* record, int32_t key_mode, int32_t type, int32_t size,
                               const void* value) {
    Host& h = *Host::current();
    SlotRef ref;
    kel_status status;
    if (!resolve_slot(h, record, key_mode, ref, status)) return status;
    Slot* slot = ref.cls->find(ref.slot);
    if (slot == nullptr) return KEL_TK_E_NOT_FOUND;
    if (value == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null value");
    // Size 0 means the value's own size; any other size must be that size in bytes.
    Slot written = *slot;
    // The new value is built in a copy of the slot, so a bad text, type or size leaves the stored
    // value whole. The value must not be the pointer from an earlier read on this model, because
    // resolve_slot has already released that buffer.
    std::size_t natural = 0;
    switch (type) {
        case KEL_EXTDATA_INT:
            // Copied bytewise, so the caller's pointer needs no particular alignment.
            std::memcpy(&written.int_value, value, sizeof(int32_t));
            natural = sizeof(int32_t);
            break;
        case KEL_EXTDATA_DOUBLE:
            std::memcpy(&written.double_value, value, sizeof(double));
            natural = sizeof(double);
            break;
        case KEL_EXTDATA_WIDE_TEXT:
            if (!read_wide(static_cast<const kel_wchar*>(value), max_wide_read, written.text_value)) {
                return h.error(KEL_TK_BAD_INPUTS, "a text without its end");
            }
            // Counts the terminator: with two-byte units, "abc" takes (3 + 1) * 2 = 8 bytes, so a
            // caller may pass 8 or 0 but not 6.
            natural = (written.text_value.size() + 1) * sizeof(kel_wchar);
            break;
        default:
            return h.error(KEL_TK_INVALID_TYPE, "value type " + std::to_string(type));
    }
    // A negative size turns into a huge unsigned number in the cast, matches no value and is
    // refused.
    if (size != 0 && static_cast<std::size_t>(size) != natural) {
        return h.error(KEL_TK_BAD_INPUTS, "size " + std::to_string(size) + " for a value of " +
                                              std::to_string(natural) + " bytes");
    }
    written.type = type;
    // Drops the old text when a number replaces it. An old number may stay behind a new type, but
    // a read picks its field by type and does not return it.
    if (type != KEL_EXTDATA_WIDE_TEXT) written.text_value.clear();
    *slot = std::move(written);
    return KEL_TK_NO_ERROR;
}

kel_status KelExtdataSlotRead(const KelExtdataSlot* record, int32_t key_mode, int32_t* type, int32_t* size,
                              void** value) {
    Host& h = *Host::current();
    SlotRef ref;
    kel_status status;
    if (!resolve_slot(h, record, key_mode, ref, status)) return status;
    Slot* slot = ref.cls->find(ref.slot);
    if (slot == nullptr) return KEL_TK_E_NOT_FOUND;
    // The slot exists but was never written, which is a different answer from a missing slot. The
    // outputs stay untouched in both cases.
    if (slot->type == 0) return KEL_TK_EMPTY;
    std::size_t bytes = 0;
    const void* source = nullptr;
    switch (slot->type) {
        case KEL_EXTDATA_INT:
            bytes = sizeof(int32_t);
            source = &slot->int_value;
            break;
        case KEL_EXTDATA_DOUBLE:
            bytes = sizeof(double);
            source = &slot->double_value;
            break;
        // KelExtdataSlotWrite lets through only int, double and wide text, so what remains here is
        // text. With two-byte units "abc" gives 8 bytes when terminated and 6 when not, so a
        // caller must go by the size rather than look for an end.
        default:
            // A host may hand a text back without its terminator, its size counting the units only.
            bytes = (slot->text_value.size() + (h.extdata_text_terminated ? 1 : 0)) * sizeof(kel_wchar);
            source = slot->text_value.c_str();
            break;
    }
    // A copy of its own, with room aligned for any type, released by the next operation on the model.
    ref.model->read_value.reset(new unsigned char[bytes]);
    std::memcpy(ref.model->read_value.get(), source, bytes);
    // Each output is optional. The pointer handed out stays owned by the model, so the caller must
    // not free it and must copy what it needs before the next external data call on this model.
    if (type != nullptr) *type = slot->type;
    if (size != nullptr) *size = static_cast<int32_t>(bytes);
    if (value != nullptr) *value = ref.model->read_value.get();
    return KEL_TK_NO_ERROR;
}

kel_status KelExtdataSlotDelete(const KelExtdataSlot* record, int32_t key_mode) {
    Host& h = *Host::current();
    SlotRef ref;
    kel_status status;
    if (!resolve_slot(h, record, key_mode, ref, status)) return status;
    for (auto it = ref.cls->slots.begin(); it != ref.cls->slots.end(); ++it) {
        if (it->name == ref.slot) {
            // The erase invalidates the iterator, so the loop has to end here. One match is
            // enough, since KelExtdataSlotCreate refuses a name the class already has.
            ref.cls->slots.erase(it);
            return KEL_TK_NO_ERROR;
        }
    }
    return KEL_TK_E_NOT_FOUND;
}

}  // namespace kel::host::impl
