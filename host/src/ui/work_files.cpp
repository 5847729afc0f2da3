/*
 * Reads, shows, compares and writes files by the UTF-8 names a step gives. read_working_file sorts
 * a name into file, none, folder or unreadable, and both file_lines and chart_comparison turn that
 * outcome into transcript text, with shown_bytes making the contents printable. Writing a file and
 * making a folder instead return false with a problem text. check_working_name judges the text of
 * a name without touching the disk; no other function here calls it, so it has to come before
 * them.
 */
#include "host/src/ui/work_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "host/src/core/text_util.h"
#include "host/src/export/csv.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

namespace fs = std::filesystem;

// Names are UTF-8 on every system, whatever its code page.
fs::path path_of(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A stream can fail without setting errno, so 0 means no reason is known rather than success.
std::string system_reason(int error) {
    return error != 0 ? std::generic_category().message(error) : "the system gives no reason";
}

std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string hex_byte(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    return buf;
}

// The length of the UTF-8 sequence at `i`, or 0 for a byte that starts none (overlong forms and
// surrogates included).
std::size_t sequence_at(std::string_view s, std::size_t i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // Limits for the second byte, narrowed below for four lead bytes: E0 and F0 raise the lower
    // one to shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4
    // lowers it to stop at U+10FFFF. So ED A0 80, which would be U+D800, gives 0.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test has to come first, as it keeps the reads of the second byte here and of the
    // later ones below inside the text.
    if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

enum class Found { file, none, folder, unreadable };

Found read_working_file(const std::string& name, std::string& bytes, std::string& reason) {
    const fs::path path = path_of(name);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Absence is an answer of its own, not an error, so it is settled before anything is opened or
    // a reason is looked for.
    if (status.type() == fs::file_type::not_found) return Found::none;
    if (status.type() == fs::file_type::directory) return Found::folder;
    // Cleared so that a reason read below comes from this open or read and not from an earlier
    // call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = ec ? ec.message() : system_reason(errno);
        return Found::unreadable;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = system_reason(errno);
        return Found::unreadable;
    }
    return Found::file;
}

// The text split after each LF; a last line without one is a line too.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Unlike split_lines, the LF
    // stays in its line, so that a transcript can show whether the last line has one.
    std::vector<std::string_view> out;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

}  // namespace

std::string check_working_name(const std::string& name) {
    const std::string outside = in_quotes(name) + " is not inside the working folder: ";
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string::npos) return in_quotes(name) + " holds a NUL character";
    // Both separators count on every system, here and in the component loop, so a scenario is
    // judged the same wherever it runs.
    if (name[0] == '/' || name[0] == '\\') return outside + "it is an absolute path";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        return outside + "it names a drive";
    }
    // Whole components are compared, so "a/../b" and "a/.." are refused while "a..b" passes. At
    // the last component `end` becomes the size, which puts `start` past it and ends the loop.
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return outside + "it has a \"..\" component";
        start = end + 1;
    }
    return {};
}

std::string shown_bytes(std::string_view bytes, bool quoted) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const char ch = bytes[i];
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || (quoted && ch == '"')) {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // The tests before this one have taken the control bytes, so what is left is printable
            // ASCII (n is 1), a longer sequence, or a byte that starts none (n is 0).
            out += hex_byte(c);
        } else if (std::size_t n = sequence_at(bytes, i); n > 1) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            // C1 controls and the byte order mark are valid, but nothing would show them.
            const bool unseen = (c == 0xC2 && next <= 0x9F) || bytes.substr(i, n) == "\xEF\xBB\xBF";
            for (std::size_t k = 0; k < n; ++k) {
                if (unseen) {
                    out += hex_byte(static_cast<unsigned char>(bytes[i + k]));
                } else {
                    out += bytes[i + k];
                }
            }
            i += n;
            // The whole sequence is already passed, so the single step at the end of the loop must
            // be skipped.
            continue;
        } else if (n == 0) {
            // Just the one byte is escaped and the scan resumes at the next: E2 followed by "A"
            // shows as \xE2A.
            out += hex_byte(c);
        } else {
            out += ch;
        }
        ++i;
    }
    // A blank at the end of a transcript line would be lost to the eye, and to many editors.
    if (!quoted && !out.empty() && out.back() == ' ') {
        out.pop_back();
        out += "\\x20";
    }
    return out;
}

std::vector<std::string> file_lines(const std::string& name) {
    const std::string head = "file " + in_quotes(name);
    std::string bytes, reason;
    switch (read_working_file(name, bytes, reason)) {
        case Found::none: return {head + ": none"};
        case Found::folder: return {head + ": a folder"};
        case Found::unreadable: return {head + ": cannot be read (" + reason + ")"};
        case Found::file: break;
    }
    // `bytes` must stay unchanged while these views are in use. An empty file gives no views, so
    // its report is the head line alone, with 0 lines and 0 bytes.
    const std::vector<std::string_view> lines = lines_of(bytes);
    std::vector<std::string> out;
    out.push_back(head + ": " + counted(lines.size(), "line") + ", " + counted(bytes.size(), "byte"));
    for (std::string_view line : lines) out.push_back(head + " | " + shown_bytes(line));
    return out;
}

// Works out the chart first and gives up with the reason if there is none, without reading the
// file. After that the file is read and compared whole, and a first difference is looked for just
// when the two are unequal.
std::string chart_comparison(Database& db, const std::string& name, int32_t listing) {
    const std::string head = "file " + in_quotes(name) + ": ";
    const std::string which = "listing " + std::to_string(listing);
    std::optional<std::string> chart;
    std::string why;
    const Model* drawing = db.current();
    if (drawing == nullptr || drawing->type != "drawing") {
        why = "there is no current drawing";
    } else {
        const std::vector<kelmar::ListingInfo> listings = stored_listings(db, *drawing);
        auto l = std::find_if(listings.begin(), listings.end(),
                              [&](const kelmar::ListingInfo& info) { return info.number == listing; });
        if (l == listings.end()) {
            why = "the current drawing stores no " + which;
        } else if (!l->problem.empty()) {
            why = which + " is skipped, " + l->problem;
        } else if (!(chart = listing_chart(db, *drawing, listings, *l))) {
            why = "none of the tables of " + which + " is left";
        }
    }
    if (!chart) return head + "no chart of " + which + " to compare with: " + why;

    const std::string as_written = "the chart of " + which + " as --csv writes it";
    std::string bytes, reason;
    switch (read_working_file(name, bytes, reason)) {
        case Found::none: return head + "none, where " + as_written + " has " + counted(chart->size(), "byte");
        case Found::folder: return head + "a folder, where " + as_written + " has " + counted(chart->size(), "byte");
        case Found::unreadable: return head + "cannot be read (" + reason + ")";
        case Found::file: break;
    }
    if (bytes == *chart) return head + as_written + " (" + counted(chart->size(), "byte") + ")";
    // The search stops at the length of the shorter text, so where one is the beginning of the
    // other, `at` is that shorter length.
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), chart->size())),
                      chart->begin())
            .first -
        bytes.begin());
    // Both agree before `at`, so the line there starts at the same byte in both.
    const std::size_t lf_before = at == 0 ? std::string::npos : bytes.rfind('\n', at - 1);
    const std::size_t line_start = lf_before == std::string::npos ? 0 : lf_before + 1;
    const auto line_number = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    auto line_in = [&](const std::string& text) -> std::string {
        // One text may end where the differing line starts: for file "a\n" and chart "a\nb" the
        // file side shows (end) and the chart side "b".
        if (line_start >= text.size()) return "(end)";
        const std::size_t lf = text.find('\n', line_start);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        return "\"" + shown_bytes(std::string_view(text).substr(line_start, end - line_start), true) + "\"";
    };
    return head + "not " + as_written + " (" + counted(chart->size(), "byte") + "); first difference at byte offset " +
           std::to_string(at) + ", line " + std::to_string(line_number) + ": file " + line_in(bytes) + ", chart " +
           line_in(*chart);
}

bool write_working_file(const std::string& name, const std::string& bytes, std::string& problem) {
    errno = 0;
    std::ofstream out(path_of(name), std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a write that fails that late is seen by the
        // test below. A failed open skips this block and reaches the same test.
        out.close();
    }
    if (!out) {
        problem = "cannot write the file " + in_quotes(name) + ": " + system_reason(errno);
        return false;
    }
    return true;
}

bool make_working_folder(const std::string& name, std::string& problem) {
    std::error_code ec;
    fs::create_directories(path_of(name), ec);
    // A folder already there is fine, but a plain file under that name must not pass as success;
    // it is reported as file_exists.
    if (!ec && !fs::is_directory(path_of(name), ec)) ec = std::make_error_code(std::errc::file_exists);
    if (ec) {
        problem = "cannot make the folder " + in_quotes(name) + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace kel::host
