// Menu files the host reads for the add-in. A file read has one menu and buttons of distinct names,
// and written back line by line it reads the same.
#include <cstdlib>
#include <set>
#include <string>

#include "host/src/ui/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kel::host;
    std::string text(reinterpret_cast<const char*>(data), size);
    FileProblem problem;
    auto menu = parse_menu_file(text, problem);
    if (!menu) {
        if (problem.text.empty()) std::abort();
        return 0;
    }
    std::set<std::string> names(menu->buttons.begin(), menu->buttons.end());
    if (names.size() != menu->buttons.size()) std::abort();

    // Every line ended by "\r\n": the "\r" that reading drops is the one added, so a name keeps a "\r"
    // of its own.
    std::string written = "MENU " + menu->menu + "\r\n";
    for (const std::string& b : menu->buttons) written += "BUTTON " + b + "\r\n";
    FileProblem again_problem;
    auto again = parse_menu_file(written, again_problem);
    if (!again || again->menu != menu->menu || again->buttons != menu->buttons) std::abort();
    return 0;
}
