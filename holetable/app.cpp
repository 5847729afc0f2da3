// The application's start and stop hooks.
#include <kelmar/addin.hpp>
#include <kelmar/messages.hpp>

int32_t app_initialize(kel_word, kel_word, const char*, const char*, kel_wchar*) {
    message_file_set(u"msg_holechart.txt");
    return 0;
}

void app_terminate() {}
