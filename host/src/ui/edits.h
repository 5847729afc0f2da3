// What the user changes between commands, as script steps: holes added, moved, removed or
// suppressed, a diameter or a parameter changed, a table or a note deleted from the drawing, the
// drafter's hand edits of its tables and notes (hand_edits.h), and files and folders another
// program leaves in the working folder (work_files.h).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/src/model/database.h"

namespace kel::host {

bool is_user_edit(const std::string& edit);
// The problem with an edit step's fields, or an empty text.
std::string check_user_edit(const nlohmann::json& step);
// Applies an edit step; false with the problem when it cannot be made (nothing is changed then).
// `done` receives the transcript's words for it.
bool apply_user_edit(Database& db, const nlohmann::json& step, std::string& done, std::string& problem);

}  // namespace kel::host
