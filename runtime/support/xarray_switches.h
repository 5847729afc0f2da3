// The process-wide switches of the xarrays, set from the environment by mem_settings_read
// (runtime/support/memory_settings.h) or by the runtime's tests. The debug switch (no initial room
// for an xarray created empty) is read once, at the first XAR_ALLOC, from the presence of the
// environment variable DEBUG_XAR.
#pragma once

#include <cstdint>

void xar_set_ignore_ext(int32_t flag);        // XAR_ALLOC stores extension 1 whatever was asked
void xar_set_ignore_reloc_cnt(int32_t flag);  // XAR_PRE_RELOC's growth factor is always 1.0
int32_t xar_get_ignore_ext(void);
int32_t xar_get_ignore_reloc_cnt(void);
