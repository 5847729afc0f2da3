// Messages and prompts of the add-in's message file, shown by key. The host reads the file from the
// text folder start-up formed (text/<language>/ beside the add-in); the add-in names it once, in
// app_initialize:
//     message_file_set(u"msg_sample.txt");
//     int32_t count = 3;
//     show_message("USER %0d holes", &count);
// or, for a text the add-in puts on the drawing itself (a table cell), in the host's language:
//     kel_wchar heading[40];
//     message_to_buffer("USER DIAMETER", heading);
#pragma once

#include <kelmar/bindings.hpp>
#include <kelmar/host.h>

// The message file name: "umsg.txt" until the add-in names its own file.
const kel_wchar* message_file();
void message_file_set(const kel_wchar* name);

// What the host answered a message with; when it could not open the message file, the runtime log
// names the file and the folder the host looked in.
kel_status message_shown(kel_status status);

// The same for a message's text put into a buffer.
kel_status message_put(kel_status status);

// Shows the message under key; values are passed by address, as the message's placeholders need them.
template <class... Values>
kel_status show_message(const char* key, Values*... values) {
    return message_shown(KelMessageDisplay(message_file(), key, values...));
}

// Puts the text of the message under key into buffer, terminated, its placeholders filled as
// show_message fills them, and shows nothing. The host cannot know the buffer's size: it must hold the
// longest text the key has in any language the add-in ships.
template <class... Values>
kel_status message_to_buffer(const char* key, kel_wchar* buffer, Values*... values) {
    return message_put(KelMessageToBuffer(message_file(), key, buffer, values...));
}
