// Ends the process abnormally, the way the platform reports an unrecoverable fault: a structured
// exception 0xC0000025 (non-continuable) on Windows, SIGABRT on POSIX.
#pragma once

[[noreturn]] void platform_abnormal_end();
