/*
 * Gives every catalogue line an entry function and answers calls of those operations from what the
 * scenario declares. An entry packs its arguments into an array and passes it to
 * `call_unmodelled`, which finds the operation and the current host, checks the context word and
 * hands over to `answer_unmodelled`. That function looks the name up in `host.answers` and either
 * writes the declared values through the add-in's pointers or reports the operation as not
 * modelled. `parse_declared_answer` has to check the ranges and text lengths beforehand, because
 * nothing is checked against them again when the values are written.
 */
#include "host/src/core/unmodelled.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/src/core/text_util.h"
#include "kelmar/words.hpp"

namespace kel::host {

namespace {

// The first word is the host context handle: the binding's, or the caller's own.
bool has_context_word(Variant v) { return v != Variant::unchanged && v != Variant::unchanged_zero_on_miss; }

// Declared ahead for the entry template, which calls it; the definition stands at the end, after
// the functions it uses.
kel_word call_unmodelled(const char* name, const kel_word* words, std::size_t count);

// The entry of one catalogue line: it receives exactly the words the host receives for it.
template <class Line, class Seq = std::make_index_sequence<host_words(Line::variant, Line::words)>>
struct entry;
// The index sequence only supplies a count: `word<I>` is `kel_word` for every index, so three
// indices make `fn` a function of exactly three words.
template <class Line, std::size_t... I>
struct entry<Line, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    static kel_word fn(word<I>... w) {
        // The extra 0 keeps the array from being empty for an operation without words; the count
        // passed on leaves it out.
        const kel_word words[] = {w..., 0};
        return call_unmodelled(Line::name, words, sizeof...(I));
    }
};
template <class Line>
kel_op_address entry_of() {
    // The entries differ in their number of parameters, so the table holds them under one common
    // address type; a caller has to pass the number of words that `host_words` gives for the line.
    return reinterpret_cast<kel_op_address>(&entry<Line>::fn);
}

// The lines without a signature; the typed ones are catalogue::<name>.
namespace lines {
#define KEL_OP(name_, words_, variant_)                               \
    struct name_ {                                                    \
        static constexpr const char* name = #name_;                   \
        static constexpr std::size_t words = words_;                  \
        static constexpr Variant variant = Variant::variant_;         \
    };
// Lines with a parameter list expand to nothing here, since their types already exist in
// `catalogue`.
#define KEL_PARAMS(...)
#define KEL_PARAMS_VA(...)
#include "kelmar/catalogue.def"
#undef KEL_PARAMS_VA
#undef KEL_PARAMS
#undef KEL_OP
}  // namespace lines

// Gives the value as the `answer` line shows it, picking the member of `out` that belongs to the
// parameter's kind. The "?" is for a kind that carries no value; `answer_unmodelled` skips such a
// parameter before it gets here.
std::string value_text(const Param& param, const DeclaredOut& out) {
    switch (param.out.kind) {
        case OutWrite::Kind::integer:
            return std::to_string(out.integer);
        case OutWrite::Kind::real:
            return number_text(out.real);
        case OutWrite::Kind::text:
            return in_quotes(to_utf8(out.text));
        case OutWrite::Kind::none:
            break;
    }
    return "?";
}

// Being `[[noreturn]]`, it lets the checks below go straight on after a refusal, for example to
// read an optional that was just tested, and lets a switch case end without a break.
[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw std::invalid_argument(where + ": " + what);
}

}  // namespace

// The catalogue is included a second time, now to make one element per line. A KEL_OP line gets a
// null `result` and no parameters, which is how `parse_declared_answer` recognises that its
// outputs cannot be declared. The vector is built on the first call and is constant from then on,
// so pointers to its elements may be kept.
const std::vector<CatalogueOp>& catalogue_ops() {
    static const std::vector<CatalogueOp> ops = {
#define KEL_OP(name_, words_, variant_) \
    CatalogueOp{#name_, words_, Variant::variant_, nullptr, {}, entry_of<lines::name_>()},
#define KEL_PARAMS(name_, words_, variant_, ...)                                                          \
    CatalogueOp{#name_, words_, Variant::variant_, &catalogue::name_::result, catalogue::name_::params, \
                entry_of<catalogue::name_>()},
#define KEL_PARAMS_VA(name_, words_, variant_, ...) KEL_PARAMS(name_, words_, variant_)
#include "kelmar/catalogue.def"
#undef KEL_PARAMS_VA
#undef KEL_PARAMS
#undef KEL_OP
    };
    return ops;
}

// The index is built on the first call and points into the vector of `catalogue_ops`. Should a
// name occur twice, `emplace` keeps the first line. An unknown name gives null.
const CatalogueOp* catalogue_op(std::string_view name) {
    static const std::unordered_map<std::string_view, const CatalogueOp*> by_name = [] {
        std::unordered_map<std::string_view, const CatalogueOp*> m;
        for (const CatalogueOp& op : catalogue_ops()) m.emplace(op.name, &op);
        return m;
    }();
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
}

int32_t missing_answer(Variant variant) {
    switch (variant) {
        case Variant::zero_on_miss:
        case Variant::unchanged_zero_on_miss:
            return 0;
        case Variant::comm_error_on_miss:
            return KEL_TK_COMM_ERROR;
        // Also reached by the variants without a result; `answer_unmodelled` drops the value for
        // those.
        default:
            return KEL_TK_GENERAL_ERROR;
    }
}

bool answers_a_result(Variant variant) {
    return variant != Variant::no_result && variant != Variant::caller_handle_text_dir_no_result;
}

std::size_t host_words_of(const CatalogueOp& op) { return host_words(op.variant, op.words); }

// Counts the words of the parameters before `param`, then makes room for the words the binding
// adds: one in front for the context, and one for the directory if it lies at or before the
// position. With no context word, one-word parameters and the directory at 1, parameter 0 stays at
// word 0 and parameter 1 moves from 1 to 2.
std::size_t host_word_of(const CatalogueOp& op, std::size_t param) {
    std::size_t position = adds_context(op.variant) ? 1 : 0;
    for (std::size_t i = 0; i < param && i < op.params.size(); ++i) position += op.params[i].words;
    if (adds_directory(op.variant)) {
        // Where the binding puts the directory: after the handle and the first argument, after the
        // handle, or after every word.
        const std::size_t directory = op.variant == Variant::caller_handle_menu_dir   ? 2
                                      : op.variant == Variant::caller_handle_text_dir ||
                                                op.variant == Variant::caller_handle_text_dir_no_result
                                          ? 1
                                          : host_words_of(op) - 1;
        // The comparison includes equality: a parameter that would fall on the directory's own
        // word is pushed behind it.
        if (directory <= position) ++position;
    }
    return position;
}

// Both fields are optional: one that is absent leaves the default of `DeclaredAnswer`. The first
// fault found ends the reading with an exception, so no half-read answer is returned.
DeclaredAnswer parse_declared_answer(const CatalogueOp& op, const nlohmann::json& entry, const std::string& where) {
    if (!entry.is_object()) refuse(where, "an object is expected: {\"status\": status, \"out\": {parameter: value}}");
    DeclaredAnswer answer;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string field = where + "." + it.key();
        const nlohmann::json& v = *it;
        if (it.key() == "status") {
            if (!answers_a_result(op.variant)) refuse(field, std::string(op.name) + " answers nothing");
            if (v.is_string()) {
                auto status = status_from_text(v.get<std::string>());
                if (!status) refuse(field, "unknown status " + v.dump());
                answer.status = *status;
            } else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= INT32_MIN &&
                       v.get<int64_t>() <= INT32_MAX) {
                // The JSON library calls both signed and unsigned numbers integers, so the two are
                // tested apart. 18446744073709551615 goes to the unsigned test and is refused,
                // where reading it as `int64_t` would make it -1.
                answer.status = static_cast<int32_t>(v.get<int64_t>());
            } else if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT32_MAX)) {
                answer.status = static_cast<int32_t>(v.get<uint64_t>());
            } else {
                refuse(field, "a status name or a 32-bit integer is expected");
            }
        } else if (it.key() == "out") {
            if (!v.is_object()) refuse(field, "an object of parameter names and values is expected");
            if (op.result == nullptr) {
                refuse(field, std::string("the catalogue does not name the parameters of ") + op.name +
                                  " (a KEL_OP line): only its status can be declared");
            }
            for (auto pt = v.begin(); pt != v.end(); ++pt) {
                const std::string at = field + "." + pt.key();
                // The size of the list stands for "not found". The loop runs to the end even after
                // a match, because it also gathers the names for the error message.
                std::size_t index = op.params.size();
                std::string names;
                for (std::size_t i = 0; i < op.params.size(); ++i) {
                    if (pt.key() == op.params[i].name) index = i;
                    names += std::string(names.empty() ? "" : ", ") + op.params[i].name;
                }
                if (index == op.params.size()) refuse(at, std::string(op.name) + " has no such parameter; it has " + names);
                const Param& param = op.params[index];
                if (param.dir == Dir::in) refuse(at, "an input: the host writes nothing through it");
                DeclaredOut out;
                out.param = index;
                const nlohmann::json& value = *pt;
                switch (param.out.kind) {
                    case OutWrite::Kind::none:
                        // Needs no break, since `refuse` does not return.
                        refuse(at, std::string("the emulator writes no value through a ") + param.type +
                                       ": only an integer or a number through its address, or a text into "
                                       "wide characters, so that it never writes past what the add-in holds");
                    case OutWrite::Kind::integer: {
                        // A number held as unsigned is compared as unsigned, so one beyond the
                        // `int64_t` range cannot turn negative and slip under the upper limit.
                        const bool fits = value.is_number_integer() &&
                                          (value.is_number_unsigned()
                                               ? value.get<uint64_t>() <= static_cast<uint64_t>(param.out.greatest)
                                               : value.get<int64_t>() >= param.out.least &&
                                                     value.get<int64_t>() <= param.out.greatest);
                        if (!fits) {
                            refuse(at, "an integer from " + std::to_string(param.out.least) + " to " +
                                           std::to_string(param.out.greatest) + " is expected (" + param.type + ")");
                        }
                        out.integer = value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>())
                                                                 : value.get<int64_t>();
                        break;
                    }
                    case OutWrite::Kind::real:
                        if (!value.is_number()) refuse(at, std::string("a number is expected (") + param.type + ")");
                        out.real = value.get<double>();
                        break;
                    case OutWrite::Kind::text:
                        if (!value.is_string()) refuse(at, std::string("a text is expected (") + param.type + ")");
                        out.text = to_utf16(value.get<std::string>());
                        // The length is counted in UTF-16 units plus the terminator, so a
                        // character above U+FFFF takes two. With 32 units a text of 31 passes and
                        // one of 32 is refused. A capacity of one unit has its own message, as "at
                        // most 0 units" would say little.
                        if (out.text.size() + 1 > param.out.units && param.out.units == 1) {
                            refuse(at, std::string("only the empty text fits: a ") + param.type +
                                           " is sure to hold one unit, the terminator, and no more");
                        }
                        if (out.text.size() + 1 > param.out.units) {
                            refuse(at, "a text of at most " + std::to_string(param.out.units - 1) +
                                           " units is expected (" + param.type + ", its terminator included)");
                        }
                        break;
                }
                answer.out.push_back(std::move(out));
            }
        } else {
            refuse(where, "unknown field \"" + it.key() + "\"");
        }
    }
    // Written, and told, in the order of the parameters.
    std::sort(answer.out.begin(), answer.out.end(),
              [](const DeclaredOut& a, const DeclaredOut& b) { return a.param < b.param; });
    return answer;
}

// `words` holds the words as the host receives them, with any context and directory included, so
// parameters are found through `host_word_of` and not by their own index. An operation without a
// result returns 0 whether or not an answer is declared.
kel_word answer_unmodelled(Host& host, const CatalogueOp& op, const kel_word* words, std::size_t count) {
    const bool result = answers_a_result(op.variant);
    auto declared = host.answers.find(op.name);
    if (declared == host.answers.end()) {
        const int32_t missing = missing_answer(op.variant);
        const std::string answer = !result ? "no result" : missing == 0 ? "0" : status_text(missing);
        host.note(std::string("error ") + op.name +
                  ": the emulator does not model this operation, and no \"answers\" entry declares its answer (" +
                  answer + ")");
        return result ? words::to_word(missing) : 0;
    }
    const DeclaredAnswer& answer = declared->second;
    std::string line = std::string("answer ") + op.name + ": " + (result ? status_text(answer.status) : "no result") +
                       " (declared)";
    for (const DeclaredOut& out : answer.out) {
        const Param& param = op.params[out.param];
        const std::size_t at = host_word_of(op, out.param);
        // A position beyond the words received counts as a null pointer, so nothing outside the
        // array is read.
        const kel_word address = at < count ? words[at] : 0;
        // A null output is only mentioned in the line; the remaining outputs are still written and
        // the declared status is still returned.
        if (address == 0) {
            line += std::string(", ") + param.name + " not written (null)";
            continue;
        }
        switch (param.out.kind) {
            case OutWrite::Kind::integer:
                param.out.write_integer(address, out.integer);
                break;
            case OutWrite::Kind::real:
                param.out.write_real(address, out.real);
                break;
            case OutWrite::Kind::text: {
                kel_wchar* text = reinterpret_cast<kel_wchar*>(address);
                // No length test here: the copy relies on `parse_declared_answer` having refused
                // any text that, with its terminator, exceeds the parameter's units.
                std::memcpy(text, out.text.data(), out.text.size() * sizeof(kel_wchar));
                text[out.text.size()] = 0;
                break;
            }
            case OutWrite::Kind::none:
                // Continues the loop, not just the switch, so the parameter is left out of the
                // line as well.
                continue;
        }
        line += std::string(", ") + param.name + " " + value_text(param, out);
    }
    host.note(line);
    return result ? words::to_word(answer.status) : 0;
}

// An empty optional means that nothing is declared and the caller has to produce the answer
// itself. A name that has a declared answer must be in the catalogue, because the lookup result is
// dereferenced without a test.
std::optional<kel_word> declared_instead(Host& host, const char* name, const kel_word* words, std::size_t count) {
    if (host.answers.find(name) == host.answers.end()) return std::nullopt;
    return answer_unmodelled(host, *catalogue_op(name), words, count);
}

namespace {

kel_word call_unmodelled(const char* name, const kel_word* words, std::size_t count) {
    const CatalogueOp* op = catalogue_op(name);
    Host* host = Host::current();
    // Without a current host there is nowhere to write a line, so the status is all the caller
    // gets.
    if (host == nullptr || op == nullptr) return words::to_word(KEL_TK_BAD_CONTEXT);
    // Opened outside the try block, so it is still in force when the handlers below report an
    // error.
    Host::OpScope scope(*host, op->name);
    try {
        // Tested before any answer is given, so a call with a bad context writes nothing through
        // its pointers, even if an answer is declared.
        if (has_context_word(op->variant) && !host->check_context(words[0])) {
            return words::to_word(KEL_TK_BAD_CONTEXT);
        }
        return answer_unmodelled(*host, *op, words, count);
    } catch (const std::exception& e) {
        // The caller came in through a plain function address, so an exception must not leave this
        // function; it becomes an error status instead.
        return words::to_word(host->error(KEL_TK_GENERAL_ERROR, std::string("host failure: ") + e.what()));
    } catch (...) {
        return words::to_word(host->error(KEL_TK_GENERAL_ERROR, "host failure"));
    }
}

}  // namespace

}  // namespace kel::host
