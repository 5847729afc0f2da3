/*
 * Turns the raw bytes of a menu or message file into a checked structure, or into the first
 * problem found, with its line number where one applies. read_file loads the whole file into one
 * string; both parsers cut such a string with split_lines and walk the lines once. Blank lines and
 * lines starting with # are skipped between entries. The parsers fill in just problem.text, so
 * cant_open is left to the code that reads the file.
 */
#include "host/src/ui/text_files.h"

#include <fstream>
#include <iterator>
#include <set>

namespace kel::host {

std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stopping at the end of the content means a final LF adds no empty line: "a\n\nb\n" gives
    // "a", "" and "b", and empty content gives no lines.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::size_t stop = end == std::string::npos ? content.size() : end;
        std::string line = content.substr(start, stop - start);
        // A last line without an LF keeps its CR, since there the CR is not part of a line ending.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool read_file(const std::string& path, std::string& content) {
    // Binary mode keeps CR LF as it stands on disk on every system; split_lines deals with it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

namespace {

// Searching backwards from position 0 can match at the very start and nowhere else, so the rest of
// the string is not scanned.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string line_problem(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

std::optional<MenuFile> parse_menu_file(const std::string& content, FileProblem& problem) {
    MenuFile file;
    bool have_menu = false;
    std::set<std::string> seen;
    auto lines = split_lines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (starts_with(line, "MENU ")) {
            if (have_menu) {
                problem.text = line_problem(i, "a second MENU line");
                return std::nullopt;
            }
            file.menu = line.substr(5);
            have_menu = true;
        } else if (starts_with(line, "BUTTON ")) {
            if (!have_menu) {
                problem.text = line_problem(i, "BUTTON before MENU");
                return std::nullopt;
            }
            std::string button = line.substr(7);
            // The set just detects repeats; the vector keeps the order of the file. insert copies
            // the name, so it can still be moved below.
            if (!seen.insert(button).second) {
                problem.text = line_problem(i, "button named twice");
                return std::nullopt;
            }
            file.buttons.push_back(std::move(button));
        } else {
            problem.text = line_problem(i, "neither MENU nor BUTTON");
            return std::nullopt;
        }
    }
    if (!have_menu) {
        problem.text = "no MENU line";
        return std::nullopt;
    }
    return file;
}

std::optional<MessageFile> parse_message_file(const std::string& content, FileProblem& problem) {
    MessageFile file;
    auto lines = split_lines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '@') {
            problem.text = line_problem(i, "a text line without a key line before it");
            return std::nullopt;
        }
        if (i + 1 >= lines.size()) {
            problem.text = line_problem(i, "a key without a text line");
            return std::nullopt;
        }
        if (!file.emplace(line.substr(1), lines[i + 1]).second) {
            problem.text = line_problem(i, "a key given twice");
            return std::nullopt;
        }
        // Steps over the text line, which is therefore taken as it is: after "@a", a line "#1" is
        // the text of a, and a blank line is an empty text.
        ++i;
    }
    return file;
}

}  // namespace kel::host
