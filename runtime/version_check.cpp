#include "runtime/version_check.h"

#include <cstdio>

#include <kelmar/text.hpp>

#include "runtime/dll.h"
#include "runtime/version.h"

const VersionCheckLibraries kSystemLibraries = {dll_load, dll_getfunc, dll_unload};

namespace {
constexpr int32_t kRefusedMajor = -98;
constexpr int32_t kRefusedBuild = -96;

// "Cedar|2026503": the release name of the runtime's major version (the major itself past the table)
// and a build number. The host's buffer size is unknown, so the text is cut to the longest it can
// be for a known release.
void write_error_text(kel_wchar* error_text, int32_t runtime_major, int32_t build) {
    if (error_text == nullptr) return;
    char narrow[kVersionErrorTextUnits];
    const char* name = runtime_major <= kReleaseRows ? release_name(runtime_major) : nullptr;
    if (name != nullptr)
        std::snprintf(narrow, sizeof narrow, "%s|%d", name, build);
    else
        std::snprintf(narrow, sizeof narrow, "%d|%d", runtime_major, build);
    strtows_n(error_text, kVersionErrorTextUnits, narrow);
}

// Walks the candidates from the runtime's version down, a week at a time, to the first one whose
// marker the library carries. The walk ends there or when it has passed the host's version; the
// candidate it ends at is returned.
int32_t walk_markers(void* library, int32_t runtime_version, int32_t host_version,
                     const VersionCheckLibraries& libraries) {
    int32_t v = runtime_version;
    while (v > host_version) {
        // After week 00 the walk goes on at week 52 of the year before.
        if (v % 1000 == 990) v -= 470;
        char symbol[32];
        std::snprintf(symbol, sizeof symbol, "i_am_%09d", v);
        void* address = nullptr;
        if (libraries.getfunc(library, nullptr, symbol, &address)) break;
        v -= 10;
    }
    return v;
}
}  // namespace

int32_t version_skew_check(int32_t runtime_version, int32_t host_version, const char* library_path,
                           const kel_wchar* library_name, kel_wchar* error_text,
                           const VersionCheckLibraries& libraries) {
    if (runtime_version <= host_version) return 0;
    const int32_t runtime_major = runtime_version / kVersionMajorFactor;
    if (runtime_major > host_version / kVersionMajorFactor) {
        write_error_text(error_text, runtime_major, 0);
        return kRefusedMajor;
    }
    void* library = nullptr;
    if (library_path != nullptr && !libraries.load(library_path, &library, nullptr)) {
        write_error_text(error_text, runtime_major, 0);
        return kRefusedBuild;
    }
    const int32_t stopped_at = walk_markers(library, runtime_version, host_version, libraries);
    libraries.unload(library, library_name);
    if (stopped_at <= host_version) return 0;
    write_error_text(error_text, runtime_major, stopped_at % kVersionMajorFactor);
    return kRefusedBuild;
}

int32_t tk_uinit_VersionSkewCheck(const char* library_path, const kel_wchar* library_name,
                                  kel_wchar* error_text) {
    return version_skew_check(runtime_version_number(), host_version_number(), library_path, library_name,
                              error_text, kSystemLibraries);
}
