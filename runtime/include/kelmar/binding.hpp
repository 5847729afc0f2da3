// The binding mechanism: one generic binding, instantiated per catalogue line. A binding looks its
// operation up by key on first use, keeps the address, and forwards a fixed number of words with the
// host context handle in front, varied as the catalogue's variant says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <kelmar/addin.hpp>
#include <kelmar/host.h>
#include <kelmar/words.hpp>

// The entry address of the operation with exactly this name in the host's table, or null.
kel_op_address host_op_lookup(const char* name);

namespace kel::bind {

using Variant = ::kel::Variant;

constexpr bool has_result(Variant v) {
    return v != Variant::no_result && v != Variant::caller_handle_text_dir_no_result;
}

constexpr kel_word miss_result(Variant v) {
    switch (v) {
        case Variant::zero_on_miss:
        case Variant::unchanged_zero_on_miss:
            return 0;
        case Variant::comm_error_on_miss:
            return words::to_word(int32_t{KEL_TK_COMM_ERROR});
        default:
            return words::to_word(int32_t{KEL_TK_GENERAL_ERROR});
    }
}

// Where the directory word goes among the host's words.
constexpr std::size_t directory_position(Variant v, std::size_t n) {
    switch (v) {
        case Variant::caller_handle_menu_dir:
            return 2;  // handle, first argument, menu directory, second argument
        case Variant::caller_handle_text_dir:
        case Variant::caller_handle_text_dir_no_result:
            return 1;  // handle, text directory, the remaining words
        default:
            return host_words(v, n) - 1;
    }
}

inline const char* directory_of(Variant v) {
    return (v == Variant::menu_dir || v == Variant::caller_handle_menu_dir) ? startup_menu_dir()
                                                                            : startup_text_dir();
}

// KelArrayFree through its own binding, for the release that follows some operations.
kel_word array_free_after(kel_word array_variable);

template <std::size_t L>
struct fixed_string {
    char text[L]{};
    constexpr fixed_string(const char (&s)[L]) {
        for (std::size_t i = 0; i < L; ++i) text[i] = s[i];
    }
};

// The lookup key: the name followed by "_v", or the bare name for names that end in "_plus".
template <std::size_t L>
struct key_text {
    char text[L + 2]{};
};

template <std::size_t L>
constexpr key_text<L> make_key(const fixed_string<L>& name) {
    key_text<L> key{};
    constexpr char plus[] = "_plus";
    bool ends_plus = L - 1 >= 5;
    for (std::size_t i = 0; ends_plus && i < 5; ++i) ends_plus = name.text[L - 6 + i] == plus[i];
    std::size_t n = 0;
    for (; n < L - 1; ++n) key.text[n] = name.text[n];
    if (!ends_plus) {
        key.text[n++] = '_';
        key.text[n++] = 'v';
    }
    key.text[n] = '\0';
    return key;
}

template <class T>
struct is_one_word
    : std::bool_constant<std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
                         std::is_null_pointer_v<T>> {};

// Calls the binding's operation the first time, and again while the host lacks it: looks it up and,
// when found, keeps its address in the binding's cache for every later call to go to directly.
template <class Core, class = std::make_index_sequence<Core::host_count>>
struct first_call;
template <class Core, std::size_t... I>
struct first_call<Core, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    static kel_word call(word<I>... host) {
        kel_op_address found = host_op_lookup(Core::key.text);
        if (found == nullptr) return miss_result(Core::variant);
        Core::cache = found;
        return Core::cache.entry()(host...);
    }
};

// The cache of a binding: the operation's address once looked up. It reads null, and takes null to
// forget the address, while none is kept; underneath it then holds the binding's first call, so that a
// call through the cache needs no test of it.
template <class Core>
class cache_cell {
public:
    using entry_fn = words::fn<Core::host_count>;
    operator kel_op_address() const { return kept() ? reinterpret_cast<kel_op_address>(entry_) : nullptr; }
    cache_cell& operator=(kel_op_address address) {
        entry_ = address != nullptr ? reinterpret_cast<entry_fn>(address) : &first_call<Core>::call;
        return *this;
    }
    entry_fn entry() const { return entry_; }

private:
    bool kept() const { return entry_ != &first_call<Core>::call; }
    entry_fn entry_ = &first_call<Core>::call;
};

template <fixed_string Name, std::size_t N, Variant V>
struct core {
    static constexpr auto key = make_key(Name);
    static constexpr Variant variant = V;
    static constexpr std::size_t host_count = host_words(V, N);
    // Null at load; set by the first successful lookup. A call after it costs the reading of the host
    // context handle and one indirect call.
    static constinit inline cache_cell<core> cache{};

    // Forwards the caller's N words; the result word is the host's, or the variant's miss value.
    // Inlined into each call site.
    [[gnu::always_inline]] static inline kel_word forward(const std::array<kel_word, N>& caller) {
        constexpr std::size_t M = host_count;
        std::array<kel_word, M> host{};
        std::size_t out = 0;
        std::size_t in = 0;
        if constexpr (adds_context(V)) host[out++] = words::context_word(startup_context());
        for (; out < M; ++out) {
            if (adds_directory(V) && out == directory_position(V, N)) {
                host[out] = words::to_word(directory_of(V));
            } else {
                host[out] = caller[in++];
            }
        }
        kel_word result = words::invoke<M>(cache.entry(), host);
        // A miss answers -1, never 0, so nothing is released after an operation the host lacks.
        if constexpr (V == Variant::free_after) {
            if (words::from_word<int32_t>(result) == KEL_TK_NO_ERROR) return array_free_after(caller[0]);
        }
        return result;
    }
};

template <class R, Variant V>
R result_of(kel_word w) {
    if constexpr (!std::is_void_v<R>) return words::from_word<R>(w);
}

template <fixed_string Name, std::size_t N, Variant V, class Sig>
struct binding;

// A binding with a typed signature: the words of its arguments must add up to the catalogue's count.
template <fixed_string Name, std::size_t N, Variant V, class R, class... A>
struct binding<Name, N, V, R(A...)> {
    using signature = R(A...);
    static_assert(words::total<A...>() == N, "typed signature disagrees with the catalogue's word count");
    static_assert(has_result(V) || std::is_void_v<R>, "an operation without result returns void");

    R operator()(A... args) const {
        std::array<kel_word, N> w{};
        [[maybe_unused]] std::size_t pos = 0;
        (words::put(w, pos, args), ...);
        return result_of<R, V>(core<Name, N, V>::forward(w));
    }
};

// A variable argument list: the fixed arguments, then values passed as one word each (integers or
// addresses). Missing values are forwarded as zero words, so the host always receives N words and
// nothing reads an argument the caller did not pass.
template <fixed_string Name, std::size_t N, Variant V, class R, class... A>
struct binding<Name, N, V, R(A..., ...)> {
    using signature = R(A..., ...);
    static constexpr std::size_t fixed = words::total<A...>();
    static_assert(fixed <= N, "typed signature disagrees with the catalogue's word count");

    template <class... Rest>
    R operator()(A... args, Rest... rest) const {
        static_assert(sizeof...(Rest) <= N - fixed, "more values than the operation forwards");
        static_assert((is_one_word<Rest>::value && ...), "values are passed as integers or addresses");
        std::array<kel_word, N> w{};
        [[maybe_unused]] std::size_t pos = 0;
        (words::put(w, pos, args), ...);
        ((w[pos++] = words::to_word(rest)), ...);
        return result_of<R, V>(core<Name, N, V>::forward(w));
    }
};

// Named parameters (a KEL_PARAMS line of the catalogue): each parameter's name, C type, direction,
// owner and meaning, as the catalogue states them.
enum class dir { in, out, inout };
enum class owner { value, caller, kept, host, caller_frees };

struct param_info {
    const char* name;
    const char* type;  // as the catalogue writes it
    dir direction;
    owner owned_by;
    const char* meaning;
};

struct result_info {
    const char* type;
    const char* meaning;
};

// What a parameter of declared type T may be: only an address of something the caller may change is
// written through (out or inout); everything else, a value or an address of constant data, is read.
template <class T>
constexpr bool direction_fits(dir d) {
    using D = std::decay_t<T>;
    if constexpr (std::is_pointer_v<D> && !std::is_function_v<std::remove_pointer_t<D>>) {
        return !std::is_const_v<std::remove_pointer_t<D>> || d == dir::in;
    } else {
        return d == dir::in;
    }
}
// Only an address names something someone owns.
template <class T>
constexpr bool owner_fits(owner o) {
    return std::is_pointer_v<std::decay_t<T>> || o == owner::value;
}

template <class Sig>
struct arity;
template <class R, class... A>
struct arity<R(A...)> : std::integral_constant<std::size_t, sizeof...(A)> {};
template <class R, class... A>
struct arity<R(A..., ...)> : std::integral_constant<std::size_t, sizeof...(A) + 1> {};

// The binding of a KEL_PARAMS line: P (generated from the line, <kelmar/bindings.hpp>) gives the call
// operator with the parameters' names, which forwards to the plain binding of the signature.
template <class P>
struct named {};

template <fixed_string Name, std::size_t N, Variant V, class P>
struct binding<Name, N, V, named<P>> : P::template call<binding<Name, N, V, typename P::signature>> {
    using signature = typename P::signature;
    using plain = binding<Name, N, V, signature>;
    // The plain binding checks the signature's words against the catalogue's count.
    static_assert(sizeof(plain) > 0);
    static_assert(P::params.size() == arity<signature>::value, "a parameter of the signature has no name");
    static_assert(P::directions_fit, "an input (a value, or an address of constant data) is marked out or inout");
    static_assert(P::owners_fit, "a value that is not an address is owned by someone");
    static constexpr const auto& params = P::params;
    static constexpr const result_info& result = P::result;
};

// The signature of a binding that forwards N plain words.
template <std::size_t N, Variant V, class = std::make_index_sequence<N>>
struct word_sig;
template <std::size_t N, Variant V, std::size_t... I>
struct word_sig<N, V, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    using type = std::conditional_t<has_result(V), kel_word, void>(word<I>...);
};

}  // namespace kel::bind
