// Messages, prompts and the user's answers: the message file read from the text directory (a message
// shown, or its text put into a buffer), the reads with their ranges, the choice from a list of
// strings and the information window.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/ui/text_files.h"
#include "kelmar/words.hpp"

namespace kel::host::impl {

namespace {

// Loads each message file once: the parsed file is cached in the Host under its joined path, so
// the same file name in two language folders gives two entries. A failed read or parse caches
// nothing, and the next call tries the disk again. On null the reason is in `status`; on success
// `status` is left as it was.
const MessageFile* message_file(Host& h, const std::string& dir, const std::string& name, kel_status& status) {
    const std::string path = join_path(dir, name);
    auto cached = h.message_files.find(path);
    if (cached != h.message_files.end()) return &cached->second;
    std::string content;
    if (!read_file(path, content)) {
        // The folder too: a language folder of the add-in's replaces the English one whole.
        status = h.error(KEL_TK_CANT_OPEN, "cannot read the message file " + in_quotes(name) + " in the folder " +
                                               in_quotes(dir));
        return nullptr;
    }
    FileProblem problem;
    auto parsed = parse_message_file(content, problem);
    if (!parsed) {
        status = h.error(KEL_TK_INVALID_FILE, "message file " + in_quotes(name) + ", " + problem.text);
        return nullptr;
    }
    return &h.message_files.emplace(path, std::move(*parsed)).first->second;
}

// Fills the placeholders of a message text from the argument addresses, in order.
bool fill(Host& h, const std::string& text, VarWords args, std::string& out, kel_status& status) {
    // Index of the next unused argument, shared by the three placeholder kinds: in "%0w has %0d",
    // %0w takes word 0 and %0d takes word 1. Arguments left over at the end are not reported.
    std::size_t next = 0;
    auto arg = [&](const char* what, const void*& address) {
        if (next >= args.count) {
            status = h.error(KEL_TK_MSG_FMT_ERROR, "more placeholders than arguments");
            return false;
        }
        // Each word carries the address of a value, not the value itself. The placeholder alone
        // decides how it is read: int32_t for %0d, a terminated wide string for %0w, a double for
        // %0(W.P)f. A caller passing another type goes undetected.
        address = words::from_word<const void*>(args.words[next++]);
        if (address == nullptr) {
            status = h.error(KEL_TK_BAD_INPUTS, std::string("a null address for ") + what);
            return false;
        }
        return true;
    };
    // One pass over the message text, advancing past each placeholder. Inserted text goes to `out`
    // and is not scanned again, so an argument that itself contains "%0d" appears literally. On
    // failure `out` keeps what was built so far, which the callers drop.
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "%0d") == 0) {
            const void* a;
            if (!arg("%0d", a)) return false;
            out += std::to_string(*static_cast<const int32_t*>(a));
            i += 3;
        } else if (text.compare(i, 3, "%0w") == 0) {
            const void* a;
            if (!arg("%0w", a)) return false;
            std::u16string wide;
            if (!read_wide(static_cast<const kel_wchar*>(a), max_wide_read, wide)) {
                status = h.error(KEL_TK_BAD_INPUTS, "a wide argument without its end");
                return false;
            }
            out += to_utf8(wide);
            i += 3;
        } else if (text.compare(i, 3, "%0(") == 0) {
            // %0(W.P)f: a double, at least W characters wide, with P decimals.
            unsigned width = 0, precision = 0;
            int used = 0;
            // sscanf returns 2 as soon as both numbers are read, even when ")f" does not follow;
            // %n is then not reached and `used` stays 0, which is why both are tested. Text that
            // does not match is copied one character at a time, starting with its percent sign.
            if (std::sscanf(text.c_str() + i, "%%0(%2u.%2u)f%n", &width, &precision, &used) != 2 || used == 0) {
                out += text[i++];
                continue;
            }
            const void* a;
            if (!arg("%0(W.P)f", a)) return false;
            // W and P take at most two characters each, so neither exceeds 99. The longest result
            // is a double of 309 digits with sign, point and 99 decimals, 410 characters, which
            // fits.
            char buf[512];
            // For example %0(8.3)f with 2.5 gives "2.500" padded on the left to 8 characters, and
            // `used` is 8, the length of the placeholder itself.
            std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(width), static_cast<int>(precision),
                          *static_cast<const double*>(a));
            out += buf;
            i += static_cast<std::size_t>(used);
        } else {
            out += text[i++];
        }
    }
    return true;
}

// A null range means no limits and gives an empty text; the reads and Request::describe test for
// that emptiness to leave the range out of their wording.
std::string range_text(const int32_t* range) {
    if (range == nullptr) return {};
    return "[" + std::to_string(range[0]) + ", " + std::to_string(range[1]) + "]";
}

std::string range_text(const double* range) {
    if (range == nullptr) return {};
    return "[" + number_text(range[0]) + ", " + number_text(range[1]) + "]";
}

// Strips spaces and tabs only. A text of nothing else becomes empty, which the number parsers must
// test for themselves, because strtoll and strtod stop at once on an empty text and leave `end` at
// its terminator, as after a full parse.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The integer the user typed; false with the reason when it is not one.
bool integer_answer(const nlohmann::json& v, int32_t& out, std::string& why) {
    long long n;
    if (v.is_number_integer()) {
        // Checked before the conversion to long long, where a huge unsigned value could turn
        // negative and be reported wrongly or pass as a small number.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > 0x7FFFFFFFull) {
            why = "too large";
            return false;
        }
        n = v.get<long long>();
    } else if (v.is_string()) {
        std::string s = trim(v.get<std::string>());
        char* end = nullptr;
        errno = 0;
        // The whole trimmed text must be consumed: " 12 " gives 12, while "12mm" and "3.5" stop
        // early and are refused. errno is cleared first because strtoll sets it on overflow but
        // does not reset it on success.
        n = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno == ERANGE) {
            why = "not an integer";
            return false;
        }
    } else {
        why = "not an integer";
        return false;
    }
    // Catches what fits in a long long but not in the 32 bits handed to the add-in, for instance
    // the typed text "3000000000".
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        why = "too large";
        return false;
    }
    out = static_cast<int32_t>(n);
    return true;
}

// Takes a JSON number as it is, or a text that strtod consumes whole. strtod also accepts words
// such as "inf" and "nan", hence the finite test. A value of another JSON type becomes an empty
// text and is refused. `out` may be written even on failure, so callers pass a local.
bool double_answer(const nlohmann::json& v, double& out, std::string& why) {
    if (v.is_number()) {
        out = v.get<double>();
        return true;
    }
    std::string s = v.is_string() ? trim(v.get<std::string>()) : std::string();
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(out)) {
        why = "not a number";
        return false;
    }
    return true;
}

// Texts are quoted and numbers are not, so the notes tell a typed "12" from a numeric 12.
std::string answer_text(const nlohmann::json& v) { return v.is_string() ? in_quotes(v.get<std::string>()) : v.dump(); }

// The common loop of the reads: asks until an answer is taken, the user gives none or quits.
// `accept` checks an answer, stores it and returns an empty text, or returns why it is refused.
template <class Accept>
kel_status read_loop(Host& h, Request req, const std::string& label, Accept accept) {
    // A refused answer does not end the read: the reason is noted and the same request takes the
    // next step. With the range [0, 10] and the answers 12 and 7, 12 is noted as out of range,
    // then 7 is stored and the read succeeds. `accept` must therefore leave the caller's output
    // alone until it has passed every check.
    for (;;) {
        const Step* step = h.next_step(req);
        if (step == nullptr) return KEL_TK_MSG_USER_QUIT;
        if (step->kind == Step::Kind::quit) {
            h.note(label + ": quit");
            return KEL_TK_MSG_USER_QUIT;
        }
        if (step->kind == Step::Kind::no_answer) {
            // No value typed: a status, not the offered default; the caller keeps what it had.
            h.note(label + ": no answer");
            return KEL_TK_GENERAL_ERROR;
        }
        std::string why = accept(step->value);
        if (why.empty()) {
            h.note(label + ": answer " + answer_text(step->value));
            return KEL_TK_NO_ERROR;
        }
        h.note(label + ": answer " + answer_text(step->value) + " refused, " + why);
    }
}

// The key's text in the message file of the text directory, its placeholders filled: what a message
// shows and what goes into a buffer alike.
kel_status message_text(Host& h, const kel_wchar* file, const char* key, VarWords args, const char* text_dir,
                        std::string& text) {
    // The name arrives as a wide string and is converted to UTF-8, the form used for the path and
    // the error texts. `text` is appended to by fill, so callers pass it in empty.
    std::u16string wide_file;
    if (key == nullptr || text_dir == nullptr || !read_wide(file, max_wide_read, wide_file)) {
        return h.error(KEL_TK_BAD_INPUTS, "a null file name, key or text directory");
    }
    std::string name = to_utf8(wide_file);
    kel_status status = KEL_TK_NO_ERROR;
    const MessageFile* messages = message_file(h, text_dir, name, status);
    if (messages == nullptr) return status;
    auto it = messages->find(key);
    if (it == messages->end()) {
        // The folder tells which language's file lacks the key: a translation misses one the English has.
        return h.error(KEL_TK_MSG_NOT_FOUND, "no message " + in_quotes(key) + " in " + in_quotes(name) +
                                                 " in the folder " + in_quotes(text_dir));
    }
    if (!fill(h, it->second, args, text, status)) return status;
    return KEL_TK_NO_ERROR;
}

}  // namespace

// Shows a message and makes it the current prompt. It waits for no answer; a following read call
// does that.
kel_status KelMessageDisplay(const kel_wchar* file, const char* key, VarWords args, const char* text_dir) {
    Host& h = *Host::current();
    std::string text;
    const kel_status status = message_text(h, file, key, args, text_dir, text);
    if (status != KEL_TK_NO_ERROR) return status;
    // "|||" separates the message from a default: "Enter the size|||10" shows "Enter the size" and
    // notes "10" as the default. The search runs after the placeholders are filled, so a default
    // may itself be a placeholder. The default is only noted, not returned by any read.
    std::size_t bar = text.find("|||");
    std::string shown = bar == std::string::npos ? text : text.substr(0, bar);
    std::string line = "message " + in_quotes(key) + ": " + in_quotes(shown);
    if (bar != std::string::npos) line += " default " + in_quotes(text.substr(bar + 3));
    h.note(line);
    h.set_prompt(shown);
    return KEL_TK_NO_ERROR;
}

// Same lookup and filling as KelMessageDisplay, but with no note, no prompt and no split at "|||".
// The buffer is written only once the text is complete, so a failure leaves it untouched. It needs
// one unit more than the text: 8 for "Size 12".
kel_status KelMessageToBuffer(const kel_wchar* file, const char* key, kel_wchar* buffer, VarWords args,
                              const char* text_dir) {
    Host& h = *Host::current();
    if (buffer == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null buffer");
    std::string text;
    const kel_status status = message_text(h, file, key, args, text_dir, text);
    if (status != KEL_TK_NO_ERROR) return status;
    // The whole text, as the file holds it: the buffer is the caller's to size for its longest message.
    const std::u16string wide = to_utf16(text);
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return KEL_TK_NO_ERROR;
}

// Reads an int32 within the range, both ends included; range[0] equal to range[1] is allowed and
// admits one value. `*value` changes only when an answer is accepted, so after a quit or no answer
// the caller still has its earlier value.
kel_status KelMessageIntegerRead(const int32_t* range, int32_t* value) {
    Host& h = *Host::current();
    if (value == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null value address");
    if (range != nullptr && range[0] > range[1]) return h.error(KEL_TK_BAD_INPUTS, "an empty range");
    Request req;
    req.kind = Request::Kind::integer;
    req.range = range_text(range);
    std::string label = "prompt integer" + (req.range.empty() ? "" : " " + req.range);
    return read_loop(h, req, label, [&](const nlohmann::json& v) -> std::string {
        int32_t n;
        std::string why;
        if (!integer_answer(v, n, why)) return why;
        if (range != nullptr && (n < range[0] || n > range[1])) return "out of range";
        *value = n;
        return {};
    });
}

kel_status KelMessageDoubleRead(const double* range, double* value) {
    Host& h = *Host::current();
    if (value == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null value address");
    // Written as a negated <= so that a NaN bound is refused too: every comparison with NaN is
    // false, and range[0] > range[1] would let it through.
    if (range != nullptr && !(range[0] <= range[1])) return h.error(KEL_TK_BAD_INPUTS, "an empty range");
    Request req;
    req.kind = Request::Kind::real;
    req.range = range_text(range);
    std::string label = "prompt number" + (req.range.empty() ? "" : " " + req.range);
    return read_loop(h, req, label, [&](const nlohmann::json& v) -> std::string {
        double d;
        std::string why;
        if (!double_answer(v, d, why)) return why;
        // Both ends are included. A NaN answer would pass this test, but double_answer has already
        // turned away the texts that parse to one.
        if (range != nullptr && (d < range[0] || d > range[1])) return "out of range";
        *value = d;
        return {};
    });
}

// Only a JSON text is accepted: a script answer of 42 is refused, "42" is taken. The buffer is
// written once the length has passed, so a refused answer leaves it as it was.
kel_status KelMessageStringRead(int32_t max_length, kel_wchar* buffer) {
    Host& h = *Host::current();
    if (buffer == nullptr || max_length < 1) return h.error(KEL_TK_BAD_INPUTS, "no room for an answer");
    Request req;
    req.kind = Request::Kind::text;
    req.max_length = max_length;
    // The limit counts the buffer's units, terminator included.
    std::string label = "prompt text (at most " + std::to_string(max_length - 1) + ")";
    return read_loop(h, req, label, [&](const nlohmann::json& v) -> std::string {
        if (!v.is_string()) return "not a text";
        std::u16string text = to_utf16(v.get<std::string>());
        // Measured after the conversion, in UTF-16 units: with max_length 10 there is room for 9,
        // and a character outside the basic plane uses two of them. The subtraction cannot go
        // below zero, since max_length is at least 1 here.
        if (text.size() > static_cast<std::size_t>(max_length - 1)) return "too long";
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return {};
    });
}

// Offers the strings and returns those chosen as an array of pointers with its count. The array
// and its texts belong to the Host and are replaced by the next answered choice, so the caller
// must neither free them nor keep them beyond it.
kel_status KelMenuStringsSelect(const kel_wchar* title, kel_wchar** strings, int32_t max_count, kel_wchar** help,
                                kel_wchar*** selected, int32_t* count) {
    Host& h = *Host::current();
    (void)help;  // shown beside the strings on screen; nothing to play here
    if (strings == nullptr || selected == nullptr || count == nullptr || max_count < 1) {
        return h.error(KEL_TK_BAD_INPUTS, "a null list or output, or no selection allowed");
    }
    std::u16string wide;
    std::string title_text;
    if (title != nullptr) {
        if (!read_wide(title, max_wide_read, wide)) return h.error(KEL_TK_BAD_INPUTS, "a title without its end");
        title_text = to_utf8(wide);
    }
    // The list ends at an empty string (or a null entry).
    std::vector<std::string> options;
    // The null test has to come before the look at the first character. max_count limits the
    // selection, not this list, so the caller must supply the end entry.
    for (std::size_t i = 0; strings[i] != nullptr && strings[i][0] != 0; ++i) {
        if (!read_wide(strings[i], max_wide_read, wide)) return h.error(KEL_TK_BAD_INPUTS, "a string without its end");
        options.push_back(to_utf8(wide));
    }
    *selected = nullptr;
    *count = 0;
    // The outputs are already cleared here, so from this point a cancel or a bad choice leaves the
    // caller with a null list and a count of 0.
    if (options.empty()) return h.error(KEL_TK_BAD_INPUTS, "nothing to choose from");

    Request req;
    req.kind = Request::Kind::choice;
    req.title = title_text;
    req.options = options;
    req.max_count = max_count;
    std::string label = "choose " + in_quotes(title_text) + " from";
    for (const std::string& o : options) label += " " + in_quotes(o);
    const Step* step = h.next_step(req);
    if (step == nullptr) return KEL_TK_USER_ABORT;
    if (step->kind == Step::Kind::cancel) {
        h.note(label + ": cancelled");
        return KEL_TK_USER_ABORT;
    }
    // Checked before the previous selection is cleared. Too many choices is a mistake in the
    // script, so it is reported against the step and the add-in sees an abort.
    if (step->choices.size() > static_cast<std::size_t>(max_count)) {
        h.script_error(step, "at most " + std::to_string(max_count) + " may be chosen");
        return KEL_TK_USER_ABORT;
    }
    h.selected_texts.clear();
    h.selected.clear();
    std::string chosen;
    for (const std::string& c : step->choices) {
        bool offered = false;
        // The chosen text must equal an offered one exactly, case and spaces included. A text
        // listed twice in the step is kept twice and counts twice towards max_count.
        for (const std::string& o : options) offered = offered || o == c;
        if (!offered) {
            h.script_error(step, in_quotes(c) + " is not offered; " + req.describe());
            return KEL_TK_USER_ABORT;
        }
        h.selected_texts.push_back(to_utf16(c));
        chosen += " " + in_quotes(c);
    }
    // Pointers are taken in a second pass, once every text is stored: adding a string may move
    // those already held, and pointers taken earlier would be left dangling.
    for (std::u16string& t : h.selected_texts) h.selected.push_back(t.data());
    *selected = h.selected.data();
    *count = static_cast<int32_t>(h.selected.size());
    h.note(label + ":" + chosen);
    return KEL_TK_NO_ERROR;
}

// Writes the file to the notes, one per line, and returns without waiting for the user. The name
// is a path of its own, not looked up in a text directory.
kel_status KelInfoWindowDisplay(const kel_wchar* file, const void* unused1, const void* unused2) {
    Host& h = *Host::current();
    (void)unused1;
    (void)unused2;
    std::u16string wide;
    if (!read_wide(file, max_wide_read, wide) || wide.empty()) return h.error(KEL_TK_BAD_INPUTS, "no file name");
    std::string name = to_utf8(wide);
    std::string content;
    if (!read_file(native_path(name), content)) return h.error(KEL_TK_CANT_OPEN, "cannot read " + in_quotes(name));
    auto lines = split_lines(content);
    // An empty file gives the loop below nothing to note, so this line keeps the display visible
    // in the record.
    if (lines.empty()) h.note("info " + in_quotes(name) + " (empty)");
    for (const std::string& line : lines) h.note("info " + in_quotes(name) + " | " + line);
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
