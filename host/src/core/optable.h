// The host operation table, and the one adaptor that turns a typed host implementation into the
// word-level function the add-in calls.
//
// A typed implementation has its operation's catalogue signature (`name_sig`), followed by the words
// its variant adds: `const char*` for the text or menu directory. The variable part of a variadic
// operation arrives as VarWords. The adaptor receives the host context handle and the words, checks
// the handle, counts the call for fault injection, unpacks the words into the typed arguments, calls
// the implementation with no exception escaping, and returns its result as a word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/src/core/host.h"
#include "kelmar/host.h"
#include "kelmar/words.hpp"

namespace kel::host {

using Variant = ::kel::Variant;

// The words of the variable part of an operation such as KelMessageDisplay.
struct VarWords {
    const kel_word* words = nullptr;
    std::size_t count = 0;
};

// A parameter of a catalogue line, as the line names it (KEL_PARAMS): direction, owner, meaning.
enum class Dir { in, out, inout };
enum class Owner { value, caller, kept, host, caller_frees };

// How a value a scenario declares for an output parameter is written through it (host/SCENARIO.md,
// "answers"): only as much as the parameter's declared type holds. A pointer to an integer takes one
// integer of its range, a pointer to a floating type one number, an array of wide characters (KelName)
// a text that fits with its terminator, a pointer to a wide character its one unit: the empty text;
// through anything else nothing is written.
struct OutWrite {
    enum class Kind { none, integer, real, text };
    Kind kind = Kind::none;
    int64_t least = 0;      // integer: the range of the type
    int64_t greatest = 0;
    std::size_t units = 0;  // text: the room, terminator included
    void (*write_integer)(kel_word address, int64_t value) = nullptr;
    void (*write_real)(kel_word address, double value) = nullptr;
};

template <class T>
constexpr OutWrite out_write() {
    using D = std::decay_t<T>;
    OutWrite w;
    if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, kel_wchar>) {
        w.kind = OutWrite::Kind::text;
        w.units = std::extent_v<T>;
    } else if constexpr (std::is_pointer_v<D>) {
        using U = std::remove_pointer_t<D>;
        if constexpr (std::is_same_v<U, kel_wchar>) {
            w.kind = OutWrite::Kind::text;
            w.units = 1;
            return w;
        }
        constexpr bool number = std::is_arithmetic_v<U> && !std::is_const_v<U> && !std::is_same_v<U, bool> &&
                                !std::is_same_v<U, char> && !std::is_same_v<U, kel_wchar>;
        if constexpr (!number) {
            return w;
        } else if constexpr (std::is_integral_v<U> && sizeof(U) <= sizeof(int32_t)) {
            w.kind = OutWrite::Kind::integer;
            w.least = std::numeric_limits<U>::min();
            w.greatest = std::numeric_limits<U>::max();
            w.write_integer = [](kel_word address, int64_t value) {
                U v = static_cast<U>(value);
                std::memcpy(reinterpret_cast<void*>(address), &v, sizeof v);
            };
        } else if constexpr (std::is_floating_point_v<U>) {
            w.kind = OutWrite::Kind::real;
            w.write_real = [](kel_word address, double value) {
                U v = static_cast<U>(value);
                std::memcpy(reinterpret_cast<void*>(address), &v, sizeof v);
            };
        }
    }
    return w;
}

struct Param {
    const char* name;
    const char* type;  // as the catalogue writes it
    Dir dir;
    Owner owner;
    const char* meaning;
    std::size_t words;  // the caller's words it takes; 0 for the variable words of a `...`
    OutWrite out;
};

struct Result {
    const char* type;
    const char* meaning;
};

// One type per typed catalogue line: its name, word count, variant and signature, and its result and
// parameters as the line names them.
namespace catalogue {
#define KEL_HOST_PARAM_(t, p, d, o, m) \
    Param{#p, #t, Dir::d, Owner::o, m, ::kel::words::count_of<std::decay_t<t>>(), out_write<t>()},
#define KEL_HOST_VA_PARAM_(t, p, d, o, m) Param{#p, #t, Dir::d, Owner::o, m, 0, OutWrite{}},
#define KEL_HOST_RESULT_(t, m) \
    Result { #t, m }
#define KEL_HOST_LINE_(name_, words_, variant_, last_, ...)                                                      \
    struct name_ {                                                                                               \
        static constexpr const char* name = #name_;                                                              \
        static constexpr std::size_t words = words_;                                                             \
        static constexpr Variant variant = Variant::variant_;                                                    \
        using sig = ::name_##_sig;                                                                               \
        static constexpr Result result = KEL_PP_RESULT_(KEL_HOST_RESULT_, __VA_ARGS__);                         \
        static constexpr std::array<Param, KEL_PP_NARGS_(__VA_ARGS__) - 1> params{                              \
            {KEL_PP_PARAMS_(, KEL_HOST_PARAM_, last_, __VA_ARGS__)}};                                            \
    };
#define KEL_OP(name_, words_, variant_)
#define KEL_PARAMS(name_, words_, variant_, ...) KEL_HOST_LINE_(name_, words_, variant_, KEL_HOST_PARAM_, __VA_ARGS__)
#define KEL_PARAMS_VA(name_, words_, variant_, ...) \
    KEL_HOST_LINE_(name_, words_, variant_, KEL_HOST_VA_PARAM_, __VA_ARGS__)
#include "kelmar/catalogue.def"
#undef KEL_PARAMS_VA
#undef KEL_PARAMS
#undef KEL_OP
#undef KEL_HOST_LINE_
#undef KEL_HOST_RESULT_
#undef KEL_HOST_VA_PARAM_
#undef KEL_HOST_PARAM_
}  // namespace catalogue

namespace detail {

// The parts of a catalogue signature.
template <class Sig>
struct shape;
template <class R, class... A>
struct shape<R(A...)> {
    using result = R;
    using args = std::tuple<A...>;
    static constexpr bool variadic = false;
    static constexpr std::size_t fixed_words = words::total<A...>();
    template <bool Dir>
    using impl = std::conditional_t<Dir, R(A..., const char*), R(A...)>;
};
template <class R, class... A>
struct shape<R(A..., ...)> {
    using result = R;
    using args = std::tuple<A...>;
    static constexpr bool variadic = true;
    static constexpr std::size_t fixed_words = words::total<A...>();
    template <bool Dir>
    using impl = std::conditional_t<Dir, R(A..., VarWords, const char*), R(A..., VarWords)>;
};

template <class Tuple>
struct unpacker;
template <class... A>
struct unpacker<std::tuple<A...>> {
    template <std::size_t N>
    static std::tuple<A...> take(const std::array<kel_word, N>& w) {
        std::size_t pos = 1;  // after the host context handle
        (void)pos;            // unused when there are no arguments
        // A braced list is evaluated left to right, so the words are taken in order.
        return std::tuple<A...>{words::take<A>(w, pos)...};
    }
};

}  // namespace detail

// Whether the name is one of the names.
template <std::size_t N>
constexpr bool named_in(const std::string_view (&names)[N], std::string_view name) {
    for (std::string_view n : names) {
        if (n == name) return true;
    }
    return false;
}

// The legacy (lower-case) operations whose success answer is a status, 0 unless the host answers
// another value on success (HostOptions::legacy_success). Those that answer an id, a count, a handle,
// 1 or 0 (keldb_drawing_sheet_info) or an acceptance (keldev_pass_version_info) are not among them,
// nor keldrw_read_table_cell, whose interface fixes its success at 0.
inline constexpr std::string_view legacy_status_ops[] = {
    "kel_show_select",      "kel_transform_to_draw", "keldrw_add_table_row",       "keldrw_delete_table",
    "keldrw_delete_table_row", "keldrw_display_table", "keldrw_write_cell_in_table", "keldtl_delete",
    "keldtl_display",
};
constexpr bool answers_legacy_status(std::string_view name) { return named_in(legacy_status_ops, name); }

// Operations the emulator came to model in the kit's 2.1. A scenario of 2.0 had to declare their
// answers ("answers"); a declared answer still stands in for the model, so such a scenario plays as
// it did.
inline constexpr std::string_view modelled_since_2_1[] = {
    "KelDrawingCurrentSheetGet", "KelDrawingSheetInfoGet", "KelDrawingSheetsCount", "KelMdlTypeGet",
    "KelMessageToBuffer",        "KelParameterValueGet",
};
constexpr bool declared_answer_stands(std::string_view name) { return named_in(modelled_since_2_1, name); }
// The answer the scenario declares for such an operation, given as for an operation not modelled
// (with its `answer` line); none when it declares none.
std::optional<kel_word> declared_instead(Host& host, const char* name, const kel_word* words, std::size_t count);

template <class Op, auto Impl>
struct Adaptor {
    using shape = detail::shape<typename Op::sig>;
    static constexpr bool dir = Op::variant == Variant::text_dir || Op::variant == Variant::menu_dir;
    // These variants differ only in what the add-in does when the host lacks the operation; the
    // host receives the handle and the words alike.
    static constexpr bool plain = Op::variant == Variant::standard || Op::variant == Variant::no_result ||
                                  Op::variant == Variant::zero_on_miss ||
                                  Op::variant == Variant::comm_error_on_miss || Op::variant == Variant::free_after;
    static_assert(plain || dir, "the host receives this variant's words in another order: write its adaptor first");
    static_assert(std::is_same_v<std::remove_pointer_t<decltype(Impl)>, typename shape::template impl<dir>>,
                  "the implementation does not have the catalogue's signature");
    static_assert(shape::variadic ? shape::fixed_words <= Op::words : shape::fixed_words == Op::words,
                  "the signature's words differ from the catalogue's count");

    static constexpr std::size_t host_words = 1 + Op::words + (dir ? 1 : 0);
    using Words = std::array<kel_word, host_words>;

    static kel_word call(const Words& w) {
        Host* host = Host::current();
        if (host == nullptr) return words::to_word(KEL_TK_BAD_CONTEXT);
        Host::OpScope scope(*host, Op::name);
        try {
            if (!host->check_context(w[0])) return words::to_word(KEL_TK_BAD_CONTEXT);
            if constexpr (declared_answer_stands(Op::name)) {
                // As when it was not modelled: not counted, and never failed.
                if (auto declared = declared_instead(*host, Op::name, w.data(), w.size())) return *declared;
            }
            if (auto status = host->fault_due(Op::name)) return words::to_word(*status);
            auto args = detail::unpacker<typename shape::args>::take(w);
            auto extra = [&] {
                VarWords rest{w.data() + 1 + shape::fixed_words, Op::words - shape::fixed_words};
                const char* directory = words::from_word<const char*>(w[host_words - 1]);
                if constexpr (shape::variadic && dir) {
                    return std::make_tuple(rest, directory);
                } else if constexpr (shape::variadic) {
                    return std::make_tuple(rest);
                } else if constexpr (dir) {
                    return std::make_tuple(directory);
                } else {
                    (void)rest;
                    (void)directory;
                    return std::tuple<>{};
                }
            }();
            auto all = std::tuple_cat(args, extra);
            if constexpr (std::is_void_v<typename shape::result>) {
                std::apply(Impl, all);
                return 0;
            } else if constexpr (answers_legacy_status(Op::name)) {
                // Only the answer of a success changes: a failure stays what it is.
                kel_status result = std::apply(Impl, all);
                return words::to_word(result == KEL_TK_NO_ERROR ? host->legacy_success : result);
            } else {
                return words::to_word(std::apply(Impl, all));
            }
        } catch (const std::exception& e) {
            return words::to_word(host->error(KEL_TK_GENERAL_ERROR, std::string("host failure: ") + e.what()));
        } catch (...) {
            return words::to_word(host->error(KEL_TK_GENERAL_ERROR, "host failure"));
        }
    }
};

namespace detail {

template <class A, class Seq = std::make_index_sequence<A::host_words>>
struct entry;
template <class A, std::size_t... I>
struct entry<A, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    static kel_word fn(word<I>... w) { return A::call(typename A::Words{w...}); }
};

}  // namespace detail

// One operation the emulator models: its name, its word-level entry, and how it answers, in one line
// (docs/emulator-operations.md is generated from these).
struct HostOp {
    const char* name;
    std::size_t host_words;  // the host context handle included
    kel_op_address address;
    const char* answers;
};

template <class Op, auto Impl>
HostOp host_op(const char* answers) {
    // Op is the type of a KEL_PARAMS line (catalogue above): what the emulator models has its
    // parameters named.
    using A = Adaptor<Op, Impl>;
    return {Op::name, A::host_words, reinterpret_cast<kel_op_address>(&detail::entry<A>::fn), answers};
}

// The operations the emulator models, by area, in the order the documentation lists them.
struct HostArea {
    const char* title;
    std::vector<HostOp> ops;
};
const std::vector<HostArea>& modelled_areas();

// The key of an operation in the table: its name and "_v", or the bare name for a "_plus" name.
std::string op_key(const std::string& name);

// Every operation this host implements (models), the areas' operations in their order.
const std::vector<HostOp>& implemented_ops();
// Whether the emulator models the operation of that name.
bool is_modelled(std::string_view name);

// A line of the catalogue (host/src/core/unmodelled.cpp): every operation, modelled or not. Typed
// lines name their result and parameters.
struct CatalogueOp {
    const char* name;
    std::size_t words;  // the caller's words
    Variant variant;
    const Result* result;  // null for a KEL_OP line
    std::span<const Param> params;
    kel_op_address unmodelled;  // the entry that answers for it when the emulator does not model it
};
// In the catalogue's order (by name).
const std::vector<CatalogueOp>& catalogue_ops();
// The line of that name, or null.
const CatalogueOp* catalogue_op(std::string_view name);

// The table handed to the add-in, sorted by key in byte order; its key texts live as long as the
// program. It holds every operation of the catalogue: those the emulator models, and the others,
// which answer as a host without them would, with an error line, unless the scenario declares their
// answer (Host::answers). The omitted ones are left out, as from a host that lacks them.
class OpTable {
public:
    explicit OpTable(const std::set<std::string>& omit = {});
    const kel_op_entry* data() const { return entries_.data(); }
    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    // The entry of a key, or null.
    kel_op_address find(const std::string& key) const;

private:
    std::vector<kel_op_entry> entries_;
};

}  // namespace kel::host
