#include "runtime/platform/abnormal_end.h"

#include "runtime/platform/win32/win32.h"

namespace {
constexpr DWORD kStatusNoncontinuableException = 0xC0000025;
}

[[noreturn]] void platform_abnormal_end() {
    // No error dialog waits for a user, and no filter installed by the host turns this into a
    // normal end: the fault reaches the system as it is.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    SetUnhandledExceptionFilter(nullptr);
    RaiseException(kStatusNoncontinuableException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // A non-continuable exception never returns; should a debugger continue it anyway, end here.
    TerminateProcess(GetCurrentProcess(), kStatusNoncontinuableException);
    for (;;) {
    }
}
