// The hooks the application supplies to start-up and shutdown.
#pragma once

#include <cstdint>

#include "kelmar/host.h"

int32_t app_initialize(kel_word pass1, kel_word pass2, const char* release_name, const char* host_build,
                       kel_wchar* error_text);
void app_terminate();
