// Drawing files the emulator starts from: JSON saved by an earlier run, or edited by hand. A file
// either loads or is refused with a ScenarioError (anything else escaping is a fault); a drawing
// loaded saves to a file that loads to the same drawing.
#include <cstdlib>
#include <string>

#include "host/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    kelmar::Session session = kelmar::Session::from_json("{}");
    try {
        session.load_drawing_json(text);
    } catch (const kelmar::ScenarioError&) {
        return 0;
    }
    std::string saved = session.drawing_json();
    kelmar::Session again = kelmar::Session::from_json("{}");
    try {
        again.load_drawing_json(saved);
    } catch (const kelmar::ScenarioError&) {
        std::abort();
    }
    if (again.drawing_json() != saved) std::abort();
    return 0;
}
