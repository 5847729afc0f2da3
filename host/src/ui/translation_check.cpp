/*
 * Compares a language folder with the English one, taking the English files as the list of what
 * must be there. For each English file the same name is read and parsed in the language folder,
 * then message keys, or the menu name and buttons, are looked up in the result. Problems gather in
 * one list and the check goes on after each, except that a missing language folder ends it at
 * once. Message texts are not compared, nor is anything the translation has beyond the English.
 */
#include "host/src/ui/translation_check.h"

#include <algorithm>
#include <filesystem>

#include "host/src/core/text_util.h"
#include "host/src/ui/text_files.h"

namespace kel::host {

namespace {

namespace fs = std::filesystem;

// The files of a folder with the extension, by name.
std::vector<std::string> files_of(const fs::path& dir, const std::string& extension) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code overload, a folder that cannot be opened gives an empty range, so an
    // English folder without "menus" simply adds no menu files to check.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the order of the reported problems the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// The caller names Parsed, and Parse is deduced from the function passed. Failing to read and
// failing to parse both add one line to `problems` and return nothing, so callers need to test
// just the result.
template <class Parsed, class Parse>
std::optional<Parsed> read_parsed(const fs::path& path, Parse parse, std::vector<std::string>& problems) {
    std::string content;
    if (!read_file(path.string(), content)) {
        problems.push_back(in_quotes(path.generic_string()) + " is missing");
        return std::nullopt;
    }
    FileProblem problem;
    std::optional<Parsed> parsed = parse(content, problem);
    if (!parsed) problems.push_back(in_quotes(path.generic_string()) + ": " + problem.text);
    return parsed;
}

}  // namespace

std::vector<std::string> translation_problems(const std::string& text_dir, const std::string& language) {
    std::vector<std::string> problems;
    const fs::path english = fs::path(text_dir) / "usascii";
    const fs::path translated = fs::path(text_dir) / language;
    if (!fs::is_directory(translated)) {
        problems.push_back("there is no language folder " + in_quotes(translated.generic_string()));
        return problems;
    }
    for (const std::string& name : files_of(english, ".txt")) {
        // Problems in the English file go to a list that is dropped, as the report is about the
        // translation. Such a file is skipped, but the translated one is still read first, so its
        // own problems are reported.
        std::vector<std::string> ignored;
        const auto keys = read_parsed<MessageFile>(english / name, parse_message_file, ignored);
        const auto have = read_parsed<MessageFile>(translated / name, parse_message_file, problems);
        if (!keys || !have) continue;
        for (const auto& [key, text] : *keys) {
            if (have->count(key) == 0) {
                problems.push_back(in_quotes((translated / name).generic_string()) + " lacks the message " + in_quotes(key));
            }
        }
    }
    for (const std::string& name : files_of(english / "menus", ".mnu")) {
        std::vector<std::string> ignored;
        const auto menu = read_parsed<MenuFile>(english / "menus" / name, parse_menu_file, ignored);
        const auto have = read_parsed<MenuFile>(translated / "menus" / name, parse_menu_file, problems);
        if (!menu || !have) continue;
        const std::string where = in_quotes((translated / "menus" / name).generic_string());
        if (have->menu != menu->menu) {
            problems.push_back(where + " defines the menu " + in_quotes(have->menu) + ", not " + in_quotes(menu->menu));
        }
        for (const std::string& button : menu->buttons) {
            // A search rather than a comparison by position, so a translation may list the buttons
            // in another order.
            if (std::find(have->buttons.begin(), have->buttons.end(), button) == have->buttons.end()) {
                problems.push_back(where + " lacks the button " + in_quotes(button) +
                                   ": button names are the add-in's own, the same in every language");
            }
        }
    }
    return problems;
}

}  // namespace kel::host
