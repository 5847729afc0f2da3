// A translation of an add-in's texts against its English ones: the host reads a language folder in
// place of text/usascii/ whole, so each message file there must hold every key of the English one, and
// each menu file the same menu and buttons (button names are the add-in's own: its menu table finds
// its actions by them).
#pragma once

#include <string>
#include <vector>

namespace kel::host {

// What the language folder `text_dir`/`language` lacks against `text_dir`/usascii, a line each; empty
// when it holds everything. A folder that is not there is the first problem.
std::vector<std::string> translation_problems(const std::string& text_dir, const std::string& language);

}  // namespace kel::host
