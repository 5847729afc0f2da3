// Ends the process at once with an exit code: no exit routines, no destructors of static objects.
#pragma once

[[noreturn]] void platform_end_now(int code);
