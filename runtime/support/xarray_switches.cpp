// The process-wide switches of the xarrays.
#include <cstdlib>

#include <kelmar/log.hpp>

#include "runtime/diagnostics.h"
#include "runtime/platform/environment.h"
#include "runtime/support/xarray_layout.h"
#include "runtime/support/xarray_switches.h"

namespace {
int32_t g_ignore_ext = 0;
int32_t g_ignore_reloc_cnt = 0;
int32_t g_debug = -1;  // -1: not read yet
}  // namespace

void xar_set_ignore_ext(int32_t flag) {
    // Any nonzero flag is stored as 1, so the getter gives back 0 or 1 and not the caller's own
    // value.
    g_ignore_ext = flag != 0 ? 1 : 0;
    if (diag::switches().level != 0) {
        log_printf("Xarray extension size is now %s.\n", flag != 0 ? "ignored" : "valid");
    }
}

void xar_set_ignore_reloc_cnt(int32_t flag) {
    g_ignore_reloc_cnt = flag != 0 ? 1 : 0;
    if (diag::switches().level != 0) {
        log_printf("Xarray reloc count is now %s.\n", flag != 0 ? "ignored" : "valid");
    }
}

int32_t xar_get_ignore_ext(void) { return g_ignore_ext; }
int32_t xar_get_ignore_reloc_cnt(void) { return g_ignore_reloc_cnt; }

int32_t xar::debug_switch() {
    // The presence of the variable counts, not its value. The answer is kept, so a later change of
    // DEBUG_XAR goes unseen until debug_switch_forget puts -1 back.
    if (g_debug < 0) g_debug = platform_has_environment("DEBUG_XAR") ? 1 : 0;
    return g_debug;
}

void xar::debug_switch_forget() { g_debug = -1; }
