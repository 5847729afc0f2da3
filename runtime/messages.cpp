#include <kelmar/messages.hpp>

#include <algorithm>

#include <kelmar/addin.hpp>
#include <kelmar/log.hpp>
#include <kelmar/wide_text.hpp>

namespace {

kel_wchar g_message_file[KEL_NAME_SIZE] = u"umsg.txt";

kel_status logged(const char* helper, kel_status status) {
    if (status == KEL_TK_CANT_OPEN) {
        // The host looks in one folder only, the language's when the add-in has one: a file beside it
        // in another folder is not found.
        char name[KEL_NAME_SIZE * 4];
        wide_to_narrow(name, sizeof name, g_message_file);
        log_printf("%s: cannot open the message file \"%s\" in the folder \"%s\"\n", helper, name,
                   startup_text_dir());
    }
    return status;
}

}  // namespace

const kel_wchar* message_file() { return g_message_file; }

void message_file_set(const kel_wchar* name) {
    std::size_t n = 0;
    while (n + 1 < KEL_NAME_SIZE && name[n] != 0) ++n;
    std::copy(name, name + n, g_message_file);
    g_message_file[n] = 0;
}

kel_status message_shown(kel_status status) { return logged("show_message", status); }

kel_status message_put(kel_status status) { return logged("message_to_buffer", status); }
