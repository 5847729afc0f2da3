// Language files: further names for the language table, from the "{WINDOWS}" block of the
// "[LOCALE]" section, one "<class> <locale name>" per line.
#include <cstdio>
#include <cstring>

#include <kelmar/language.hpp>
#include <kelmar/log.hpp>

#include "runtime/support/language_table.h"

namespace {

constexpr std::size_t kLineLimit = 80;
constexpr std::size_t kNameLimit = sizeof(LangRecord::name) - 1;

// Reads the next line without its line end; false at the end of the file. A line longer than the
// limit is read to its end all the same and reported as too long, so that its rest never passes for
// a line of its own.
bool next_line(std::FILE* file, char (&line)[kLineLimit + 2], bool& too_long) {
    std::size_t n = 0;
    bool any = false;
    too_long = false;
    for (int ch; (ch = std::fgetc(file)) != EOF;) {
        any = true;
        if (ch == '\n') break;
        if (n < kLineLimit + 1) {
            line[n++] = static_cast<char>(ch);
        } else {
            too_long = true;
        }
    }
    if (n > 0 && line[n - 1] == '\r') --n;
    if (n > kLineLimit) too_long = true;
    line[n] = '\0';
    return any;
}

// Splits off the next word separated by blanks and tabs; null when there is none.
char* next_word(char*& cursor) {
    cursor += std::strspn(cursor, " \t");
    if (*cursor == '\0') return nullptr;
    char* word = cursor;
    cursor += std::strcspn(cursor, " \t");
    if (*cursor != '\0') *cursor++ = '\0';
    return word;
}

enum class Phase { before_section, in_section, in_block };

}  // namespace

int32_t langLoadExtTbl(const char* path, int32_t keep) {
    if (path == nullptr) return 100;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        log_printf("langLoadExtTbl: File \"%s\" could not be opened.\n", path);
        return -1;
    }
    lang_table_ready();
    if (keep == 0) lang_table_clear();

    Phase phase = Phase::before_section;
    char line[kLineLimit + 2];
    bool too_long = false;
    bool done = false;
    while (!done && next_line(file, line, too_long)) {
        // Lines longer than the limit are ignored whole: cut, their ends could pass for records.
        if (too_long || line[0] == '!') continue;
        switch (phase) {
            case Phase::before_section: {
                const char* bracket = std::strchr(line, '[');
                if (bracket != nullptr && std::strncmp(bracket, "[LOCALE]", 8) == 0) phase = Phase::in_section;
                break;
            }
            case Phase::in_section: {
                if (std::strpbrk(line, "[]") != nullptr) {
                    done = true;
                    break;
                }
                const char* brace = std::strchr(line, '{');
                if (brace != nullptr && std::strncmp(brace, "{WINDOWS}", 9) == 0) phase = Phase::in_block;
                break;
            }
            case Phase::in_block: {
                if (std::strpbrk(line, "[]{}") != nullptr) {
                    done = true;
                    break;
                }
                char* cursor = line;
                const char* class_name = next_word(cursor);
                const char* locale_name = next_word(cursor);
                if (class_name == nullptr || locale_name == nullptr) break;
                int32_t index = lang_class_index(class_name);
                if (index < 0) {
                    log_printf("Unrecognized language \"%s\" in %s.\n", class_name, path);
                } else if (std::strlen(locale_name) > kNameLimit) {
                    // A cut name would be another locale's; the record is left out.
                    log_printf("Locale name \"%s\" in %s is longer than %d characters.\n", locale_name, path,
                               static_cast<int>(kNameLimit));
                } else {
                    lang_table_append(locale_name, index);
                }
                break;
            }
        }
    }
    lang_table_count_update();
    std::fclose(file);
    return 0;
}
