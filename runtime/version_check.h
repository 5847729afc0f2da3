// Version compatibility check between the runtime and the host that loaded it.
#pragma once

#include <cstdint>

#include "kelmar/host.h"

// 0 when the host is accepted; -98 or -96 when it is refused, with the error text written.
int32_t tk_uinit_VersionSkewCheck(const char* library_path, const kel_wchar* library_name,
                                  kel_wchar* error_text);
