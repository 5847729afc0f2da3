// Version numbers of the runtime and the host: major * 10000000 + build.
#pragma once

#include <cstdint>

constexpr int32_t kRuntimeMajor = 24;
constexpr int32_t kVersionMajorFactor = 10000000;

// Stores the host version number from the host's version and build texts.
void host_version_from_texts(const char* version_text, const char* build_text);
int32_t host_version_number();

// The runtime's version number, from its build code normalised on first use.
int32_t runtime_version_number();

// The build code rewritten as seven digits "YYYYWWD", or "INVALID". out holds at least 8 bytes.
void build_code_normalise(const char* code, char* out);

// The release-name table: rows 1 to 24 of (key, release name).
constexpr int kReleaseRows = 24;
const char* release_key(int row);
const char* release_name(int row);
// The release name of the host's version text, or the text itself when no row's key equals it.
const char* release_name_of(const char* version_text);
