// Writes docs/emulator-operations.md, the host operations the emulator offers, from the emulator's own
// table (host/src/core/optable.cpp: the operations it models, by area, each with how it answers) and the
// catalogue's named parameters (runtime/include/kelmar/catalogue.def, as the host reads them), so that
// the document cannot say other than what the emulator does.
//
//   emulator_operations                 the document, on the output stream
//   emulator_operations --write FILE    the document, into FILE
//   emulator_operations --check FILE    exit code 0 when FILE holds exactly the document, else 1
//
// A program built with the emulator rather than a script over its sources: it reads the table and the
// catalogue lines as the compiler made them, the same objects the add-in's table is made of.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "host/src/core/optable.h"
#include "host/src/core/unmodelled.h"

namespace {

namespace kh = kel::host;

const char* dir_text(kh::Dir d) {
    switch (d) {
        case kh::Dir::in:
            return "in";
        case kh::Dir::out:
            return "out";
        case kh::Dir::inout:
            return "inout";
    }
    return "?";
}

const char* owner_text(kh::Owner o) {
    switch (o) {
        case kh::Owner::value:
            return "value";
        case kh::Owner::caller:
            return "caller";
        case kh::Owner::kept:
            return "kept";
        case kh::Owner::host:
            return "host";
        case kh::Owner::caller_frees:
            return "caller_frees";
    }
    return "?";
}

// What the binding does for the variant, beyond putting the host context handle in front.
const char* variant_text(kel::Variant v) {
    switch (v) {
        case kel::Variant::standard:
            return nullptr;
        case kel::Variant::no_result:
            return "No result.";
        case kel::Variant::zero_on_miss:
            return "Where the host lacks it, the binding answers 0.";
        case kel::Variant::comm_error_on_miss:
            return "Where the host lacks it, the binding answers `KEL_TK_COMM_ERROR`.";
        case kel::Variant::text_dir:
            return "The binding adds the text directory after the caller's words.";
        case kel::Variant::menu_dir:
            return "The binding adds the menu directory after the caller's words.";
        case kel::Variant::free_after:
            return "On a 0 result the binding frees the first argument with `KelArrayFree`.";
        case kel::Variant::caller_handle:
            return "The caller passes the host context handle itself, as its first word.";
        case kel::Variant::caller_handle_menu_dir:
            return "The caller passes the host context handle itself; the binding puts the menu directory "
                   "in as the third word.";
        case kel::Variant::caller_handle_text_dir:
            return "The caller passes the host context handle itself (`kelmsg_sprint` puts the kept one "
                   "in); the binding puts the text directory in as the second word.";
        case kel::Variant::caller_handle_text_dir_no_result:
            return "No result. The caller passes the host context handle itself (`kelmsg_print` puts the kept "
                   "one in); the binding puts the text directory in as the second word.";
        case kel::Variant::unchanged:
            return "The words go to the host as they are, without the host context handle.";
        case kel::Variant::unchanged_zero_on_miss:
            return "The words go to the host as they are, without the host context handle; where the host "
                   "lacks it, the binding answers 0.";
    }
    return nullptr;
}

std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string declaration(const kh::CatalogueOp& op) {
    std::string d = std::string(op.result->type) + " " + op.name + "(";
    if (op.params.empty()) d += "void";
    for (std::size_t i = 0; i < op.params.size(); ++i) {
        const kh::Param& p = op.params[i];
        if (i != 0) d += ", ";
        d += p.words == 0 ? std::string("... /* ") + p.name + " */" : std::string(p.type) + " " + p.name;
    }
    return d + ");";
}

void describe(std::ostream& out, const kh::CatalogueOp& op, const char* answers) {
    out << "### `" << op.name << "`\n\n```c\n" << declaration(op) << "\n```\n\n";
    if (answers != nullptr) out << answers << "\n\n";
    if (const char* v = variant_text(op.variant)) out << v << "\n\n";
    if (!op.params.empty()) {
        out << "| parameter | direction | owner | meaning |\n|---|---|---|---|\n";
        for (const kh::Param& p : op.params) {
            out << "| `" << p.name << "` | " << dir_text(p.dir) << " | " << owner_text(p.owner) << " | "
                << cell(p.meaning) << " |\n";
        }
        out << "\n";
    }
    out << "Result (`" << op.result->type << "`): " << op.result->meaning << ".\n\n";
}

std::string document() {
    const auto& catalogue = kh::catalogue_ops();
    const auto& modelled = kh::implemented_ops();
    std::ostringstream out;
    out << R"(# Host operations the emulator offers

<!-- Generated by host/tools/emulator_operations.cpp from the emulator's own table
(host/src/core/optable.cpp) and the catalogue's named parameters (runtime/include/kelmar/catalogue.def).
Do not edit: `cmake --build build/default --target emulator_operations_doc` writes it again, and the
test host_docs.emulator_operations_match_the_table fails while it differs. -->

)";
    out << "The catalogue of host operations (`<kelmar/catalogue.def>`) has " << catalogue.size()
        << " operations; `kelmar`, the host\nemulator, models " << modelled.size()
        << R"( of them, listed here by area. Each comes with its C declaration as its
binding takes it (`<kelmar/bindings.hpp>`, the parameters named as the catalogue's `KEL_PARAMS` line
names them), how the emulator answers, and what each parameter is:

- direction: `in` (the host reads it), `out` (the host writes through it), `inout` (both);
- owner, of what the argument is or points to: `value` (a value: nothing is owned), `caller` (the
  caller's memory, which the host reads or writes during the call only), `kept` (the caller's memory
  or code, which the host keeps using after the call), `host` (the host's: a handle, or memory the host
  hands out and keeps; the caller never releases it), `caller_frees` (memory the host hands out for the
  caller to release, with the operation the meaning names).

The scenario format, the transcript and the answers in more detail are in `SCENARIO.md`
(`host/SCENARIO.md` in the source tree, `share/doc/kelmar/SCENARIO.md` in the kit). What holds for
every operation:

- The host context handle is checked first; a wrong one answers `KEL_TK_BAD_CONTEXT`.
- What the add-in could not have meant (a null pointer where the operation needs one, a handle or an
  address the host never handed out or already took back, a drawing where a part is needed) is refused,
  with `KEL_TK_BAD_INPUTS` or `KEL_TK_INVALID_PTR`, and an `error` line in the transcript, after which
  the run ends with exit code 5. Answers a caller may expect (an id the model lacks, a slot never
  written, a table the user removed) come without one.
- The legacy operations that answer a status answer `options.legacy_success` (default 0) on success.
- `faults` and `fault_at_call` make an operation fail as a host fails it.

**Every other operation of the catalogue** is in the table too, so that a call of one is seen at once:
it answers as a host without it would (as the binding answers for a missing operation: -1; 0 for the
`zero_on_miss` variants; `KEL_TK_COMM_ERROR` for `comm_error_on_miss`; nothing for those without a
result) and writes a line naming it, such as

    error KelDrawingDtlnotesCollect: the emulator does not model this operation, and no "answers" entry declares its answer (KEL_TK_GENERAL_ERROR)

after which the run ends with exit code 5. A scenario declares what such an operation answers with
`"answers"`: its status, and values written through its output parameters where the catalogue names
them (below); each call then writes an `answer ...` line instead, and the run may pass.
`options.omit` takes an operation out of the table altogether, as from a host that lacks it: the
binding then answers without calling the host, and the transcript shows nothing.

)";
    for (const kh::HostArea& area : kh::modelled_areas()) {
        out << "## " << area.title << "\n\n";
        for (const kh::HostOp& op : area.ops) describe(out, *kh::catalogue_op(op.name), op.answers);
    }

    out << R"(## Operations with named parameters the emulator does not model

Their `"answers"` may write values through their outputs: one integer through an address of an
integer, one number through an address of a floating type, a text into wide characters of a size the
type fixes (`KelName`: at most 31 characters), the empty text through a `kel_wchar*` (whose size the
caller chooses); never more, and nothing through anything else, so that the emulator never writes past
what the add-in holds.

)";
    for (const kh::CatalogueOp& op : catalogue) {
        if (op.result == nullptr || kh::is_modelled(op.name)) continue;
        describe(out, op, nullptr);
        std::string writable;
        for (const kh::Param& p : op.params) {
            if (p.dir == kh::Dir::in || p.out.kind == kh::OutWrite::Kind::none) continue;
            std::string what = p.out.kind == kh::OutWrite::Kind::integer ? "an integer"
                               : p.out.kind == kh::OutWrite::Kind::real  ? "a number"
                               : p.out.units == 1                        ? "the empty text"
                                                     : "a text of at most " + std::to_string(p.out.units - 1) + " units";
            writable += std::string(writable.empty() ? "" : ", ") + "`" + p.name + "` (" + what + ")";
        }
        out << "Outputs an answer may write: " << (writable.empty() ? std::string("none") : writable) << ".\n\n";
    }
    return out.str();
}

bool read(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string doc = document();
    if (argc == 1) {
        std::cout << doc;
        return 0;
    }
    const std::string mode = argv[1];
    if (argc != 3 || (mode != "--write" && mode != "--check")) {
        std::fprintf(stderr, "usage: emulator_operations [--write FILE | --check FILE]\n");
        return 2;
    }
    const std::string path = argv[2];
    if (mode == "--write") {
        std::ofstream file(path, std::ios::binary);
        file << doc;
        file.close();
        if (!file) {
            std::fprintf(stderr, "emulator_operations: cannot write %s\n", path.c_str());
            return 1;
        }
        return 0;
    }
    std::string committed;
    if (!read(path, committed)) {
        std::fprintf(stderr, "emulator_operations: cannot read %s\n", path.c_str());
        return 1;
    }
    if (committed == doc) return 0;
    // The first line that differs, so that the failure says where.
    std::istringstream a(committed), b(doc);
    std::string la, lb;
    int line = 0;
    while (true) {
        ++line;
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a || !more_b || la != lb) {
            std::fprintf(stderr,
                         "emulator_operations: %s differs from the emulator's table at line %d:\n"
                         "  file:  %s\n  table: %s\n"
                         "Write it again with `cmake --build <build tree> --target emulator_operations_doc`.\n",
                         path.c_str(), line, more_a ? la.c_str() : "(end)", more_b ? lb.c_str() : "(end)");
            return 1;
        }
    }
}
