/*
 * Runs the add-in's load and unload entries. Start-up records the host's context, base directory
 * and version first, then runs the version check, keeps the table, settles the text and menu
 * directories and passes on the runtime version before it hands over to app_initialize. A step
 * that refuses returns a nonzero code at once, so neither the later steps nor app_initialize run.
 */
#include "runtime/startup.h"

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/log.hpp>

#include "runtime/platform/thread_slots.h"
#include "runtime/startup_state.h"
#include "runtime/support/language_step.h"
#include "runtime/version.h"
#include "runtime/version_check.h"

// A definition whose signature differs from its function type stops the build here.
static_assert(std::is_same_v<decltype(&user_initialize_plus), kel_user_initialize_plus_fn>);
static_assert(std::is_same_v<decltype(&user_terminate_plus), kel_user_terminate_plus_fn>);

namespace {
version_check_fn g_version_check = tk_uinit_VersionSkewCheck;
}

// Null puts the default check back, so start-up can call the pointer without testing it.
void startup_set_version_check(version_check_fn check) {
    g_version_check = check != nullptr ? check : tk_uinit_VersionSkewCheck;
}

int32_t user_initialize_plus(kel_word pass1, kel_word pass2, const char* host_version, const char* host_build,
                             kel_word, kel_wchar* error_text, const char* base_dir,
                             const kel_wchar* marker_lib_name, const char* marker_lib_path, int32_t context,
                             kel_word, const kel_op_entry* table, int32_t table_count, int32_t language) {
    platform_keep_thread_slots();
    startup_keep_context(context);
    startup_keep_base_dir(base_dir);
    host_version_from_texts(host_version, host_build);

    int32_t refused = g_version_check(marker_lib_path, marker_lib_name, error_text);
    if (refused != 0) return refused;

    startup_keep_table(table, table_count);

    // Needs the base directory kept above. Without a language directory, null makes the text
    // directory "text" itself.
    char language_dir[kStartupPathSize];
    bool has_language = lang_startup_directory(language, startup_base_dir(), language_dir, sizeof language_dir);
    if (!startup_settle_directories(has_language ? language_dir : nullptr)) {
        // The host's file functions take at most 259 characters; a cut path would point elsewhere.
        log_printf("user_initialize_plus: add-in directory \"%s\" is too long for its text files\n",
                   startup_base_dir());
        return KEL_TK_LINE_TOO_LONG;
    }

    if (keldev_pass_version_info(runtime_version_number()) == 0) return -1;

    return app_initialize(pass1, pass2, release_name_of(host_version), host_build, error_text);
}

void user_terminate_plus() { app_terminate(); }
