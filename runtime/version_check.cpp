#include "runtime/version_check.h"

// The host is accepted until the marker walk is in place.
int32_t tk_uinit_VersionSkewCheck(const char*, const kel_wchar*, kel_wchar*) { return 0; }
