// Core xarray operations other than growth (xarray_growth.cpp).
#include <algorithm>
#include <climits>

#include <kelmar/log.hpp>
#include <kelmar/memory.hpp>

#include "runtime/support/xarray_layout.h"
#include "runtime/support/xarray_switches.h"

namespace xar {
namespace {

// Count of a handle's xarray, 0 when absent; a null handle or a broken guard is the stop.
int32_t count_or_zero(const void* handle, const char* operation) {
    if (handle == nullptr) serious_stop(operation, "invalid array");
    unsigned char* elements = elements_of(handle);
    if (elements == nullptr) return 0;
    return checked_elements(elements, operation).count;
}

// XAR_APPEND when the fast path does not apply: growth, a source inside the xarray, or misuse (which
// XAR_EXTEND reports).
[[gnu::noinline]] void* append_slow(void* handle, int32_t n, const void* source) {
    unsigned char* elements = handle != nullptr ? elements_of(handle) : nullptr;
    View before;
    bool own = false;  // the source lies in the xarray's own element area
    std::ptrdiff_t offset = 0;
    if (source != nullptr && elements != nullptr && read(elements, &before) &&
        starts_inside(source, elements, area_bytes(before))) {
        own = true;
        offset = static_cast<const unsigned char*>(source) - elements;
        if (offset < static_cast<std::ptrdiff_t>(before.count) * before.size) {
            info_message("XAR_APPEND", ": don't ask for trouble. Use xar_replicate");
        }
    }
    auto* first = static_cast<unsigned char*>(XAR_EXTEND(handle, n));
    if (source == nullptr) return first;
    View v = checked(handle, "XAR_APPEND");
    std::size_t bytes = static_cast<std::size_t>(n) * v.size;
    if (own) {
        // Located by index, as the block may have moved. Bytes that were in use keep their old values
        // (memmove reads before it writes); bytes past the element area are not the caller's to copy
        // and stay zero.
        std::size_t available = static_cast<std::size_t>(area_bytes(v) - offset);
        std::memmove(first, v.elements + offset, std::min(bytes, available));
    } else {
        std::memmove(first, source, bytes);
    }
    return first;
}

// Copies an appended object in; the source lies outside the xarray. Small objects (one 8-byte value
// above all) are copied in place rather than through a call.
inline void copy_in(unsigned char* to, const void* from, std::size_t bytes) {
    auto* f = static_cast<const unsigned char*>(from);
    if (bytes == 8) {
        std::memcpy(to, f, 8);
    } else if (bytes == 4) {
        std::memcpy(to, f, 4);
    } else if (bytes > 8 && bytes <= 16) {
        uint64_t a, b;
        std::memcpy(&a, f, 8);
        std::memcpy(&b, f + bytes - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + bytes - 8, &b, 8);
    } else {
        std::memmove(to, f, bytes);
    }
}

}  // namespace
}  // namespace xar

void* XAR_ALLOC(int32_t count, int32_t object_size, int32_t extension) {
    using namespace xar;
    // The first XAR_ALLOC of the process fixes the debug switch, whatever it asks for.
    int32_t debug = debug_switch();
    if (count == 0 && extension == 0) return nullptr;
    if (count < 0 || object_size <= 0 || object_size > XAR_MAX_OBJECT_SIZE || extension <= 0) {
        serious_stop("XAR_ALLOC", "invalid request");
    }
    if (count == 0 && extension == 1 && object_size < 128) extension = 2;
    if (xar_get_ignore_ext() != 0) extension = 1;
    int32_t room = count;
    if (room == 0 && debug == 0) room = 1;
    if (static_cast<uint32_t>(count) > static_cast<uint32_t>(XAR_MAX_BYTES) / static_cast<uint32_t>(object_size)) {
        serious_stop("XAR_ALLOC", "too big array");
    }
    uint32_t units = units_for(room * object_size);
    auto* block = static_cast<unsigned char*>(getmem(static_cast<int32_t>(units * 8), 1));
    if (block == nullptr) memory_error("XAR_ALLOC", "out of memory");
    write_block(block, units, object_size, std::min<int32_t>(extension, XAR_MAX_EXTENSION), -1, count);
    return block + 8;
}

void* XAR_APPEND(void* handle, int32_t n, const void* source) {
    using namespace xar;
    if (n == 0) return XAR_LAST(handle);
    if (handle != nullptr) {
        auto copy = [source](unsigned char* first, std::size_t bytes) { copy_in(first, source, bytes); };
        if (void* first = xar_detail::append_in_place(handle, n, source, 0, copy)) return first;
    }
    return append_slow(handle, n, source);
}

void* XAR_SHRINK(void* handle, int32_t n) {
    using namespace xar;
    View v = checked(handle, "XAR_SHRINK");
    int64_t remaining = static_cast<int64_t>(v.count) - n;
    if (n < 0 || remaining < 0) serious_stop("XAR_SHRINK", "invalid request");
    auto count = static_cast<int32_t>(remaining);
    write_count(v, count);
    std::memset(element(v, count), 0, static_cast<std::size_t>(n) * v.size);
    return count == 0 ? nullptr : element(v, count - 1);
}

int32_t XAR_RESIZE(void* handle, int32_t new_count) {
    using namespace xar;
    if (handle != nullptr && elements_of(handle) == nullptr && new_count == 0) return 0;
    View v = checked(handle, "XAR_RESIZE");
    if (new_count < v.count) {
        int64_t drop = static_cast<int64_t>(v.count) - new_count;
        XAR_SHRINK(handle, drop > INT32_MAX ? INT32_MAX : static_cast<int32_t>(drop));
    } else if (new_count > v.count) {
        XAR_EXTEND(handle, new_count - v.count);
    }
    return 0;
}

int32_t XAR_COUNT(const void* handle) { return xar::count_or_zero(handle, "XAR_COUNT"); }

void* XAR_LAST(const void* handle) {
    using namespace xar;
    if (handle == nullptr) serious_stop("XAR_LAST", "invalid array");
    unsigned char* elements = elements_of(handle);
    if (elements == nullptr) return nullptr;
    View v = checked_elements(elements, "XAR_LAST");
    return v.count == 0 ? nullptr : element(v, v.count - 1);
}

void XAR_PARAMS(const void* handle, int32_t* object_size, int32_t* extension, int32_t* count,
                int32_t* max_count) {
    using namespace xar;
    View v = checked(handle, "XAR_PARAMS");
    if (object_size != nullptr) *object_size = v.size;
    if (extension != nullptr) *extension = v.extension;
    if (count != nullptr) *count = v.count;
    if (max_count != nullptr) *max_count = xar::max_count(v.size);
}

void XAR_FREE(void* handle) {
    using namespace xar;
    if (handle == nullptr) serious_stop("XAR_FREE", "invalid array");
    unsigned char* elements = elements_of(handle);
    if (elements == nullptr) return;
    View v = checked_elements(elements, "XAR_FREE");
    rlsmem(v.block);
    set_elements(handle, nullptr);
}

void XAR_REPLICATE(void* handle, int32_t from, int32_t to) {
    using namespace xar;
    int32_t count = count_or_zero(handle, "XAR_REPLICATE");
    if (from < 0 || from >= count || to < 0 || to > count) serious_stop("XAR_REPLICATE", "invalid request");
    XAR_EXTEND(handle, 1);
    View v = checked(handle, "XAR_REPLICATE");
    if (to != count) {
        std::memmove(element(v, to + 1), element(v, to), static_cast<std::size_t>(count - to) * v.size);
    }
    std::memcpy(element(v, to), element(v, from >= to ? from + 1 : from), static_cast<std::size_t>(v.size));
}
