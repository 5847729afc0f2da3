// Validation of xarrays and the kinds of their reports.
#include <cstdarg>
#include <cstdio>

#include <kelmar/log.hpp>

#include "runtime/diagnostics.h"
#include "runtime/support/xarray_layout.h"

namespace xar {

View checked_elements(unsigned char* elements, const char* operation) {
    View v;
    // Null is tested first because read looks at the 8 bytes in front of the pointer.
    if (elements == nullptr || !read(elements, &v)) serious_stop(operation, "invalid array");
    return v;
}

View checked(const void* handle, const char* operation) {
    if (handle == nullptr) serious_stop(operation, "invalid array");
    return checked_elements(elements_of(handle), operation);
}

// The first header word holds the units in its low bits and the extension above them, and the
// object size is stored in 16 bits. The trailer is placed by `units`, so that must match the size
// of the allocated block, or later guard checks look in the wrong place.
void write_block(unsigned char* block, uint32_t units, int32_t size, int32_t extension, int16_t reloc,
                 int32_t count) {
    Head head{units | (static_cast<uint32_t>(extension) << kExtensionShift), static_cast<uint16_t>(size),
              kHeadGuard};
    std::memcpy(block, &head, sizeof head);
    Tail tail{kTailGuard, reloc, count};
    std::memcpy(block + units * 8 - 8, &tail, sizeof tail);
}

[[noreturn]] void memory_error(const char* operation, const char* text) {
    log_printf("%s:  %s\n", operation, text);
    error_break("Memory error.");
    fatal_stop();
}

void info_message(const char* operation, const char* text) {
    if (diag::switches().level != 0) log_printf("%s:  %s (INFO MESSAGE)\n", operation, text);
}

// The text is formatted whatever the switches say, because the serious stop needs it too. It is
// cut to 255 characters.
[[noreturn]] void order_stop(const char* operation, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const diag::Switches& s = diag::switches();
    if (s.diagnostics && s.level != 0) log_printf("%s:  %s (ORDER_DEBUG)\n", operation, text);
    serious_stop(operation, text);
}

}  // namespace xar
