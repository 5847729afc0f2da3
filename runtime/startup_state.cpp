/*
 * Holds what start-up is given in file-level variables and hands it out through plain readers. The
 * table and the base directory stay the caller's memory, kept by pointer, so they must outlive
 * their last reader; the two directories are formed in buffers here. startup_settle_directories
 * reads the base directory, so startup_keep_base_dir has to run first.
 */
#include "runtime/startup_state.h"

#include <cstdio>

namespace {
const kel_op_entry* g_table = nullptr;
int32_t g_table_count = 0;
const char* g_base_dir = "";
char g_text_dir[kStartupPathSize] = "";
char g_menu_dir[kStartupPathSize] = "";

constexpr char kSep = '\\';

// snprintf never writes past the buffer; a cut path would send the host to the wrong folder, so a
// path that does not fit counts as a failure.
template <class... Args>
bool format_path(char (&out)[kStartupPathSize], const char* format, Args... args) {
    // The result is the full length without the terminator: 259 fits, 260 is already a cut path.
    int n = std::snprintf(out, sizeof out, format, args...);
    return n >= 0 && static_cast<std::size_t>(n) < sizeof out;
}
}  // namespace

const char* startup_text_dir() { return g_text_dir; }
const char* startup_menu_dir() { return g_menu_dir; }
const kel_op_entry* startup_table() { return g_table; }
int32_t startup_table_count() { return g_table_count; }
const char* startup_base_dir() { return g_base_dir; }

void startup_keep_context(int32_t context) { startup_context_cell::value_ = context; }

void startup_keep_table(const kel_op_entry* table, int32_t count) {
    g_table = table;
    g_table_count = count;
}

void startup_keep_base_dir(const char* base_dir) { g_base_dir = base_dir != nullptr ? base_dir : ""; }

// With base "C:\app", "french" gives "C:\app\text\french" and "C:\app\text\french\menus"; null
// gives "C:\app\text" and "C:\app\text\menus".
bool startup_settle_directories(const char* language_dir) {
    bool ok;
    if (language_dir != nullptr) {
        ok = format_path(g_text_dir, "%s%ctext%c%s", g_base_dir, kSep, kSep, language_dir) &&
             format_path(g_menu_dir, "%s%ctext%c%s%cmenus", g_base_dir, kSep, kSep, language_dir, kSep);
    } else {
        ok = format_path(g_menu_dir, "%s%ctext%cmenus", g_base_dir, kSep, kSep) &&
             format_path(g_text_dir, "%s%ctext", g_base_dir, kSep);
    }
    // Either buffer may hold a whole or cut path by now, so both are cleared.
    if (!ok) {
        g_text_dir[0] = '\0';
        g_menu_dir[0] = '\0';
    }
    return ok;
}

void startup_reset() {
    startup_context_cell::value_ = -1;
    g_table = nullptr;
    g_table_count = 0;
    g_base_dir = "";
    g_text_dir[0] = '\0';
    g_menu_dir[0] = '\0';
}
