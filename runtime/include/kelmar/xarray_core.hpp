// Expandable arrays, core operations: what the application and the rest of the runtime call.
//
// An xarray is one memory block (getmem, with the xarray mark) holding a guarded header, the elements
// and a guarded trailer. It is held in a variable of pointer type that points at element 0, e.g.
//     double* values = nullptr;           // an absent xarray: count 0
//     values = static_cast<double*>(XAR_ALLOC(0, sizeof(double), 1));
//     double v = 2.5;
//     XAR_APPEND(&values, 1, &v);         // may move the block; `values` follows
//     int32_t n = XAR_COUNT(&values);
//     XAR_FREE(&values);                  // values is null again
// Operations receive the address of that variable (the handle) and write the new element pointer back
// through it when the block moves; every other pointer into the elements is then stale.
//
// Misuse is never tolerated: an invalid array or request is the serious stop (the line "%s:  %s\n"
// with the operation's name and text on the runtime log, then the fatal stop, exit code 2). A request
// that needs memory never returns without it (see kelmar/memory.hpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include <kelmar/xarray_block.hpp>

enum {
    XAR_MAX_BYTES = 2047984,     // of the element area; the maximum count is XAR_MAX_BYTES / size
    XAR_MAX_OBJECT_SIZE = 65535, // the object size is a 16-bit field
    XAR_MAX_EXTENSION = 8191,    // the extension is a 13-bit field
};

// New xarray of `count` zeroed objects of `object_size` bytes that grows by `extension` objects;
// null for count 0 with extension 0. Count < 0, size <= 0 or above 65535, or extension <= 0 is the
// stop "XAR_ALLOC" / "invalid request"; a count above XAR_MAX_BYTES / size is "too big array".
void* XAR_ALLOC(int32_t count, int32_t object_size, int32_t extension);

// Appends n objects copied from `source` (zero objects when source is null); returns the first
// appended one, or for n = 0 what XAR_LAST returns. A source inside the xarray itself is allowed: the
// appended objects are copies of the source objects as they stood before the call.
void* XAR_APPEND(void* handle, int32_t n, const void* source);

// Adds n zeroed objects; returns the first of them, null for n = 0.
void* XAR_EXTEND(void* handle, int32_t n);

// Drops the last n objects (their bytes become zero); returns the new last object, null when the
// count becomes 0. The capacity never shrinks.
void* XAR_SHRINK(void* handle, int32_t n);

// Shrinks or extends to new_count. An absent xarray with new_count 0 is left alone. Returns 0.
int32_t XAR_RESIZE(void* handle, int32_t new_count);

// Number of objects; 0 for an absent xarray.
int32_t XAR_COUNT(const void* handle);

// The last object; null when empty or absent.
void* XAR_LAST(const void* handle);

// Each output that is not null receives its value; maximum count = XAR_MAX_BYTES / object size.
void XAR_PARAMS(const void* handle, int32_t* object_size, int32_t* extension, int32_t* count,
                int32_t* max_count);

// Releases the xarray and sets the handle's variable to null; an absent xarray is left alone.
void XAR_FREE(void* handle);

// Inserts a copy of object `from` (0..count-1) at position `to` (0..count).
void XAR_REPLICATE(void* handle, int32_t from, int32_t to);

// The capacity an xarray would have after a relocation that makes room for n more objects (the
// growth rule: whole extension steps, widened by 1.0, 1.3, 1.6, 2.0 and then x1.15 per relocation).
int32_t XAR_PRE_RELOC(const void* elements, int32_t n);

// A handle is the address of a pointer variable. In C++ passing the element pointer itself (or any
// other non-pointer's address) where a handle belongs does not compile.
namespace xar_detail {
template <class T>
concept not_a_handle = !std::is_pointer_v<std::remove_cv_t<T>> && !std::is_void_v<T>;
}
#define XAR_HANDLE_ARGUMENT(name)                  \
    template <class T, class... A>                 \
        requires xar_detail::not_a_handle<T>       \
    void name(T*, A...) = delete

XAR_HANDLE_ARGUMENT(XAR_APPEND);
XAR_HANDLE_ARGUMENT(XAR_EXTEND);
XAR_HANDLE_ARGUMENT(XAR_SHRINK);
XAR_HANDLE_ARGUMENT(XAR_RESIZE);
XAR_HANDLE_ARGUMENT(XAR_COUNT);
XAR_HANDLE_ARGUMENT(XAR_LAST);
XAR_HANDLE_ARGUMENT(XAR_PARAMS);
XAR_HANDLE_ARGUMENT(XAR_FREE);
XAR_HANDLE_ARGUMENT(XAR_REPLICATE);

// XAR_APPEND of one object whose size the call knows (an xarray held as T*, one T appended from a T),
// the common case: inline, when the xarray holds objects of that size and has room, it is a guard test,
// a capacity test, the store and the count; anything else (growth above all) goes to the XAR_APPEND
// above. Which way an append goes changes nothing the caller can see.
namespace xar_detail {
template <class T>
concept appendable = std::is_trivially_copyable_v<T> && !std::is_const_v<T> && !std::is_volatile_v<T> &&
                     sizeof(T) <= XAR_MAX_OBJECT_SIZE;
}
template <class T>
    requires xar_detail::appendable<T>
inline void* XAR_APPEND(T** handle, int32_t n, const T* source) {
    if (n == 1 && handle != nullptr) {
        auto copy = [source](unsigned char* first, std::size_t) { std::memcpy(first, source, sizeof(T)); };
        if (void* first = xar_detail::append_in_place(handle, 1, source, sizeof(T), copy)) return first;
    }
    return XAR_APPEND(static_cast<void*>(handle), n, static_cast<const void*>(source));
}
