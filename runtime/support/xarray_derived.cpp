// Derived xarray operations that add, insert, remove and reorder objects.
#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>
#include <kelmar/xarray_derived.hpp>
#include <kelmar/xarray_plain.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/xarray_layout.h"

namespace {

using xar::View;

// Existing xarray of a handle, or null when absent; a null handle or broken guards stop `operation`.
bool existing(void* handle, const char* operation, View* v) {
    if (handle == nullptr) serious_stop(operation, "invalid array");
    unsigned char* elements = xar::elements_of(handle);
    // On false *v is not written, so callers either test the result first or start from an empty
    // View.
    if (elements == nullptr) return false;
    *v = xar::checked_elements(elements, operation);
    return true;
}

// An xarray keeps the object size it was allocated with, and the resize, extend and append calls
// below take no size of their own, so a differing request has to be caught before they run.
void check_size(const View& v, int32_t object_size, const char* operation) {
    if (v.size != object_size) {
        dbg_err_crash(operation, "inconsistent size: old (%d) != request (%d) - SERIOUS ERROR.", v.size,
                      object_size);
    }
}

// Exchanges the objects piecewise through a fixed stack chunk, so no heap block is needed whatever
// the object size: 600 bytes go as 256, 256 and 88. The two ranges must not overlap, as memcpy
// requires.
void swap_bytes(unsigned char* a, unsigned char* b, std::size_t bytes) {
    unsigned char chunk[256];
    while (bytes > 0) {
        std::size_t n = bytes < sizeof chunk ? bytes : sizeof chunk;
        std::memcpy(chunk, a, n);
        std::memcpy(a, b, n);
        std::memcpy(b, chunk, n);
        a += n;
        b += n;
        bytes -= n;
    }
}

}  // namespace

void* xar_alloc_or_resize(void* handle, int32_t count, int32_t object_size, int32_t extension) {
    View v;
    if (!existing(handle, "xar_alloc_or_resize", &v)) {
        xar::set_elements(handle, XAR_ALLOC(count, object_size, extension));
    } else {
        check_size(v, object_size, "xar_alloc_or_resize");
        XAR_RESIZE(handle, count);
    }
    // Read back from the handle because a resize may have moved the block.
    return xar::elements_of(handle);
}

// The extension counts only when the xarray is created here; an existing one keeps its own. The
// result is the first of the n added objects, which for a new xarray is its start. With n 0 an
// existing xarray yields null, as XAR_EXTEND does.
void* xar_alloc_or_extend(void* handle, int32_t n, int32_t object_size, int32_t extension) {
    View v;
    if (!existing(handle, "xar_alloc_or_extend", &v)) {
        void* elements = XAR_ALLOC(n, object_size, extension);
        xar::set_elements(handle, elements);
        return elements;
    }
    check_size(v, object_size, "xar_alloc_or_extend");
    return XAR_EXTEND(handle, n);
}

void* xar_alloc_or_append(void* handle, int32_t n, int32_t object_size, int32_t extension, const void* source) {
    View v;
    if (!existing(handle, "xar_alloc_or_append", &v)) {
        // Created empty, so that XAR_APPEND below does the counting and copying in both cases.
        xar::set_elements(handle, XAR_ALLOC(0, object_size, extension));
    } else {
        check_size(v, object_size, "xar_alloc_or_append");
    }
    return XAR_APPEND(handle, n, source);
}

// Extends by n, then copies the one object into each new place. The handle must already hold an
// xarray, since XAR_EXTEND stops on an absent one. A null object leaves the new places as
// XAR_EXTEND made them.
void* xar_append_copies(void* handle, int32_t n, const void* object) {
    // An object of the xarray itself is copied aside first: the block may move.
    void* aside = nullptr;
    View v;
    // Uses read, which only answers false on a broken guard, so that a bad xarray is left to the
    // stop in XAR_EXTEND.
    if (object != nullptr && handle != nullptr && xar::elements_of(handle) != nullptr &&
        xar::read(xar::elements_of(handle), &v) && xar::starts_inside(object, v.elements, xar::area_bytes(v))) {
        aside = getmem(v.size, 0);
        std::memcpy(aside, object, static_cast<std::size_t>(v.size));
        object = aside;
    }
    auto* first = static_cast<unsigned char*>(XAR_EXTEND(handle, n));
    if (first != nullptr && object != nullptr) {
        View w = xar::checked(handle, "xar_append_copies");
        for (int32_t i = 0; i < n; ++i) {
            std::memcpy(first + static_cast<std::ptrdiff_t>(i) * w.size, object, static_cast<std::size_t>(w.size));
        }
    }
    rlsmem(aside);
    return first;
}

// Grows the xarray at its end, then lets arr_insert open the gap. With 5 objects, inserting 2 at
// index 1 extends the count to 7 and moves objects 1 to 4 to places 3 to 6. An index out of range
// passes the source checks by and ends in arr_insert's stop.
void* xar_insert(void* handle, int32_t index, int32_t n, const void* source) {
    View v{};
    bool have = existing(handle, "xar_insert", &v);
    int32_t before = have ? v.count : 0;
    if (have && source != nullptr && index >= 0 && index <= v.count) {
        // A source in front of the index would stay in place, but an extension that relocates the
        // block would leave the pointer aimed at the old one. It is refused whether or not this
        // call would relocate.
        if (xar::starts_inside(source, v.elements, static_cast<std::ptrdiff_t>(index) * v.size)) {
            fatal_report("xar_insert", "xarray may be relocated.");
            return nullptr;
        }
        // From the index on the objects move (and the block may move): arr_insert's refusal, made
        // before anything changes.
        if (xar::starts_inside(source, xar::element(v, index),
                               xar::area_bytes(v) - static_cast<std::ptrdiff_t>(index) * v.size)) {
            log_printf("%s %s \n", "arr_insert", "bad data pointer.");
            fatal_stop();
        }
    }
    // The extension already stores the new count, so arr_insert gets the old one in `before` and
    // updates only that local. The view is taken afresh because the block may have moved.
    XAR_EXTEND(handle, n);
    View w = xar::checked(handle, "xar_insert");
    return arr_insert(w.elements, w.size, &before, index, n, source);
}

void* xar_delete(void* handle, int32_t index, int32_t n, void* buffer) {
    View v{};
    int32_t count = existing(handle, "xar_delete", &v) ? v.count : 0;
    // The sum is formed in 64 bits so that a large index plus n cannot wrap round and pass the
    // test.
    if (index < 0 || n < 0 || static_cast<int64_t>(index) + n > count) {
        dbg_err_crash("xar_delete", "Invalid request");
        return nullptr;
    }
    if (n == 0) return buffer;
    // The gap is closed before the shrink, which takes objects off the end. Deleting 2 of 6 at
    // index 2 moves objects 4 and 5 to places 2 and 3, and the last two places are then given up.
    // `count` is only a local copy.
    arr_delete(v.elements, v.size, &count, index, n, buffer);
    XAR_SHRINK(handle, n);
    return buffer;
}

// Leaves the range check to arr_delete, whose stop is fatal, whereas xar_delete reports a bad
// range itself.
void xar_remove(void* handle, int32_t index, int32_t n) {
    View v{};
    if (!existing(handle, "xar_remove", &v)) {
        int32_t none = 0;
        arr_delete(nullptr, 1, &none, index, n, nullptr);  // stops unless the range is empty
        return;
    }
    int32_t count = v.count;
    arr_delete(v.elements, v.size, &count, index, n, nullptr);
    XAR_SHRINK(handle, n);
}

// Takes the element pointer, not a handle, because nothing here can move the block. A null pointer
// counts as no objects, so every index is refused.
void xar_swap(void* elements, int32_t i, int32_t j) {
    auto* e = static_cast<unsigned char*>(elements);
    View v{};
    if (e != nullptr) v = xar::checked_elements(e, "xar_swap");
    int32_t count = e != nullptr ? v.count : 0;
    if (i < 0 || i >= count || j < 0 || j >= count) {
        dbg_err_crash("xar_swap", "Invalid request");
        return;
    }
    // Swapping an object with itself is skipped, as memcpy must not be given overlapping ranges.
    if (i != j) swap_bytes(xar::element(v, i), xar::element(v, j), static_cast<std::size_t>(v.size));
}

// Moves an object by inserting a copy at its new place and removing the original, so the xarray
// briefly holds one object more and its block may move. An index outside the xarray returns 92
// with nothing changed.
int32_t xar_move(void* handle, int32_t from, int32_t to) {
    View v{};
    int32_t count = existing(handle, "xar_move", &v) ? v.count : 0;
    if (from < 0 || from >= count || to < 0 || to >= count) return 92;
    if (from < to) {
        // The copy goes in behind `to`, since removing the original shifts it down by one. Moving
        // 1 to 3 in A B C D E gives A B C D B E, then A C D B E.
        XAR_REPLICATE(handle, from, to + 1);
        xar_remove(handle, from, 1);
    } else if (from > to) {
        XAR_REPLICATE(handle, from, to);
        // The copy inserted in front has pushed the original up by one. Moving 3 to 1 in A B C D E
        // gives A D B C D E, and the original D is now at 4.
        xar_remove(handle, from + 1, 1);
    }
    return 0;
}

void xar_reverse(void* elements) {
    auto* e = static_cast<unsigned char*>(elements);
    if (e == nullptr) return;
    View v = xar::checked_elements(e, "xar_reverse");
    // With an odd count the middle object stays where it is; with count 0, j starts at -1 and the
    // loop does not run.
    for (int32_t i = 0, j = v.count - 1; i < j; ++i, --j) {
        swap_bytes(xar::element(v, i), xar::element(v, j), static_cast<std::size_t>(v.size));
    }
}
