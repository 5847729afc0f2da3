#include "runtime/platform/end_now.h"

#include "runtime/platform/win32/win32.h"

[[noreturn]] void platform_end_now(int code) {
    // ExitProcess would still run the exit routines of every loaded DLL, the add-in's own included.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    for (;;) {
    }
}
