// The user, played from a script: the steps of a scenario, consumed in order as the add-in asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kel::host {

struct Step {
    enum class Kind { pick, answer, no_answer, quit, choose, cancel, edit, file, select, point };
    Kind kind = Kind::pick;
    std::string menu, button;          // pick
    nlohmann::json value;              // answer: a number or the text typed
    std::vector<std::string> choices;  // choose
    std::string edit;                  // edit: what to do
    nlohmann::json target;             // edit: what to do it to
    std::string option;                // select: "csys" or "dwg_table"
    bool cancelled = false;            // select, point: the user cancels
    nlohmann::json view, item;         // select: the view and csys (name or id), or the table id
    nlohmann::json path = nlohmann::json::array();  // select csys: components from the view's model down
    double x = 0.0, y = 0.0;           // point
    std::string file;                  // file: a name in the working folder
    int32_t listing = 0;               // file: the listing whose chart it is compared with; 0: none
    std::size_t number = 0;            // counted from 1
    std::string text;                  // the step as the scenario wrote it
};

// What the add-in waits for when it needs the user.
struct Request {
    enum class Kind { pick, integer, real, text, choice, select, point };
    Kind kind = Kind::pick;
    std::string menu;         // pick
    std::string range;        // integer, real: "[0, 10]" or empty
    int32_t max_length = 0;   // text
    std::string title;        // choice
    std::vector<std::string> options;  // choice
    int32_t max_count = 1;    // choice: at most this many chosen
    std::string option;       // select: what the user is to select
    std::string prompt;       // the message shown last, if any

    std::string describe() const;
    // True when the step is the kind of answer this request takes.
    bool fits(const Step& step) const;
};

// Parses the "script" array; throws std::runtime_error naming the step on a malformed one.
std::vector<Step> parse_script(const nlohmann::json& script);

}  // namespace kel::host
