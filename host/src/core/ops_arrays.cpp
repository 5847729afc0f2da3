// Host arrays through the table: every refusal names the array.
#include "host/src/core/host.h"
#include "host/src/core/ops.h"

namespace kel::host::impl {

namespace {

// A success goes back unchanged with no error line; a failure goes through Host::error, and what
// that returns becomes the operation's answer.
kel_status array_status(Host& h, kel_status status, const char* what) {
    // This test has to come before the general one: an invalid pointer is also not KEL_TK_NO_ERROR
    // and would otherwise be reported only as "refused".
    if (status == KEL_TK_INVALID_PTR) return h.error(status, std::string(what) + " is not a live host array");
    if (status != KEL_TK_NO_ERROR) return h.error(status, "refused");
    return status;
}

}  // namespace

kel_status KelArrayAlloc(int32_t count, int32_t elem_size, int32_t growth, KelArray* out) {
    // The adaptor in optable.h answers KEL_TK_BAD_CONTEXT when there is no current host, so a call
    // through the table reaches this dereference only with one.
    Host& h = *Host::current();
    return array_status(h, h.arrays.alloc(count, elem_size, growth, out), "the array");
}

kel_status KelArrayFree(KelArray* array) {
    Host& h = *Host::current();
    return array_status(h, h.arrays.release(array), "the array");
}

kel_status KelArrayObjectAdd(KelArray* array, int32_t index, int32_t count, const void* elements) {
    Host& h = *Host::current();
    return array_status(h, h.arrays.add(array, index, count, elements), "the array");
}

kel_status KelArrayObjectRemove(KelArray* array, int32_t index, int32_t count) {
    Host& h = *Host::current();
    return array_status(h, h.arrays.remove(array, index, count), "the array");
}

kel_status KelArraySizeGet(KelArray array, int32_t* count) {
    Host& h = *Host::current();
    return array_status(h, h.arrays.size(array, count), "the array");
}

}  // namespace kel::host::impl
