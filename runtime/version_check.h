// Version compatibility check between the runtime and the host that loaded it.
#pragma once

#include <cstdint>

#include <kelmar/host.h>

// 0 when the host is accepted; -98 or -96 when it is refused, with the error text written.
int32_t tk_uinit_VersionSkewCheck(const char* library_path, const kel_wchar* library_name,
                                  kel_wchar* error_text);

// The dynamic-library services the check uses, so that a caller can watch what it probes.
struct VersionCheckLibraries {
    int (*load)(const char* path, void** handle, void* unused);
    int (*getfunc)(void* handle, const kel_wchar* library_name, const char* symbol, void** address);
    int (*unload)(void* handle, const kel_wchar* library_name);
};
extern const VersionCheckLibraries kSystemLibraries;

// The check for given runtime and host version numbers.
int32_t version_skew_check(int32_t runtime_version, int32_t host_version, const char* library_path,
                           const kel_wchar* library_name, kel_wchar* error_text,
                           const VersionCheckLibraries& libraries);

// The error text is at most this long, terminator included, whatever the version numbers.
constexpr int kVersionErrorTextUnits = 14;
