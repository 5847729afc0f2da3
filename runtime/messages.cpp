#include <kelmar/messages.hpp>

#include <algorithm>

namespace {
kel_wchar g_message_file[KEL_NAME_SIZE] = u"umsg.txt";
}

const kel_wchar* message_file() { return g_message_file; }

void message_file_set(const kel_wchar* name) {
    std::size_t n = 0;
    while (n + 1 < KEL_NAME_SIZE && name[n] != 0) ++n;
    std::copy(name, name + n, g_message_file);
    g_message_file[n] = 0;
}
