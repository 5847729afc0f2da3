// The thread-local slots a module's own code takes from the system go back when the module is freed.
//
// A Windows DLL linked statically with the compiler's threads library takes a slot at the first guarded
// static or thrown exception and never frees it; there are some thousand slots in a process, so a host
// that loads and frees the add-in that often would have the add-in abort it. The call does nothing by
// itself: made from the add-in's start-up, it has the linker keep that bookkeeping, which nothing
// else names, in every module built on the runtime.
#pragma once

void platform_keep_thread_slots();
