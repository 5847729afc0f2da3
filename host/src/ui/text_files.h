// The add-in's menu files and message files, in the format its text folder documents.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kel::host {

struct MenuFile {
    std::string menu;                  // the name after MENU
    std::vector<std::string> buttons;  // in on-screen order
};

using MessageFile = std::map<std::string, std::string>;  // key -> text

// Why a file could not be used; `cant_open` when it could not be read at all.
struct FileProblem {
    bool cant_open = false;
    std::string text;
};

// Parse the text of a file; on a problem, `problem` says what and nothing is returned.
std::optional<MenuFile> parse_menu_file(const std::string& content, FileProblem& problem);
std::optional<MessageFile> parse_message_file(const std::string& content, FileProblem& problem);

// Read a whole file; false when it cannot be opened.
bool read_file(const std::string& path, std::string& content);

// The file split into lines: `\n` ends a line, a `\r` before it is dropped.
std::vector<std::string> split_lines(const std::string& content);

}  // namespace kel::host
