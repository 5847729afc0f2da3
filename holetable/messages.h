// Messages and prompts, shown by key from the add-in's message file.
#pragma once

#include "kelmar/host.h"
#include "runtime/bindings/bindings.h"

// The message file name: "umsg.txt" until start-up names the add-in's own file.
const kel_wchar* message_file();
void message_file_set(const kel_wchar* name);

// Shows the message under key; values are passed by address, as the message's placeholders need them.
template <class... Values>
kel_status show_message(const char* key, Values*... values) {
    return KelMessageDisplay(message_file(), key, values...);
}
