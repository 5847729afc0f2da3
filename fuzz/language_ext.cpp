// Language files: the "[LOCALE]" section's "{WINDOWS}" block of names for the language table. The
// first byte chooses whether the file adds to the table or replaces it; the rest is the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kelmar/language.hpp>

#include "runtime/support/language_table.h"

namespace {

std::string g_path;

void remove_file() {
    if (!g_path.empty()) std::remove(g_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kel_i18n_XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    g_path = pattern;
    std::atexit(remove_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    int32_t keep = size > 0 ? data[0] & 1 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    // A new file each time: rewriting a truncated one makes some file systems write it to disk on
    // close, which slows the run a hundredfold.
    std::remove(g_path.c_str());
    std::FILE* file = std::fopen(g_path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    // Records that a file adds stay for the process: start each input from an empty table so that
    // the table does not grow without end.
    lang_table_ready();
    lang_table_clear();
    lang_table_count_update();
    if (langLoadExtTbl(g_path.c_str(), keep) != 0) std::abort();

    // Every record the file added is found again under its name (or under an earlier one of the
    // same name), and every name the table hands out is a text of its buffer.
    for (int32_t index = -1; index <= kLangHebrew + 1; ++index) {
        const char* name = lang_name_by_index(index);
        if (name == nullptr || std::strlen(name) >= sizeof(LangRecord::name)) std::abort();
        if (*name != '\0') {
            int32_t found = lang_index_by_name(name);
            if (found < 0 && found != kLangBlankName) std::abort();
        }
    }
    return 0;
}
