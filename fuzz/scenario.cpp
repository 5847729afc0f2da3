// Scenarios of the emulator: JSON from a user's file. A scenario either builds a session or is
// refused with a ScenarioError (anything else escaping is a fault); a session built writes a drawing
// file that builds a session holding the same drawing.
#include <cstdlib>
#include <string>

#include "host/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string drawing;
    try {
        drawing = kelmar::Session::from_json(text).drawing_json();
    } catch (const kelmar::ScenarioError&) {
        return 0;
    }
    try {
        if (kelmar::Session::from_json(drawing).drawing_json() != drawing) std::abort();
    } catch (const kelmar::ScenarioError&) {
        std::abort();
    }
    return 0;
}
