// The word convention of host operations, for C++ callers and hosts: how a typed argument becomes
// words and back, and the function type of an operation that receives N words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <kelmar/host.h>

namespace kel {

// The variants of the catalogue: what a binding adds to or changes in the caller's words.
enum class Variant {
    standard,
    no_result,
    zero_on_miss,
    comm_error_on_miss,
    text_dir,
    menu_dir,
    free_after,
    caller_handle,
    caller_handle_menu_dir,
    caller_handle_text_dir,
    caller_handle_text_dir_no_result,
    unchanged,
    unchanged_zero_on_miss,
};

// Whether the binding puts the kept host context handle in front of the caller's words.
constexpr bool adds_context(Variant v) {
    switch (v) {
        case Variant::caller_handle:
        case Variant::caller_handle_menu_dir:
        case Variant::caller_handle_text_dir:
        case Variant::caller_handle_text_dir_no_result:
        case Variant::unchanged:
        case Variant::unchanged_zero_on_miss:
            return false;
        default:
            return true;
    }
}

// Whether it adds the add-in's text or menu directory among them.
constexpr bool adds_directory(Variant v) {
    switch (v) {
        case Variant::text_dir:
        case Variant::menu_dir:
        case Variant::caller_handle_menu_dir:
        case Variant::caller_handle_text_dir:
        case Variant::caller_handle_text_dir_no_result:
            return true;
        default:
            return false;
    }
}

// Words the host receives for a binding of n caller words.
constexpr std::size_t host_words(Variant v, std::size_t n) {
    return n + (adds_context(v) ? 1 : 0) + (adds_directory(v) ? 1 : 0);
}

}  // namespace kel

namespace kel::words {

// Words an argument of type T occupies: two for a double, one for everything else.
template <class T>
constexpr std::size_t count_of() {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, double>) {
        return 2;
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
                          std::is_null_pointer_v<T>,
                      "a host operation argument is an integer, a pointer or a double");
        return 1;
    }
}

template <class... A>
constexpr std::size_t total() {
    return (std::size_t{0} + ... + count_of<A>());
}

// One-word values: integers are sign-extended (a status of -1 survives the trip), pointers kept.
template <class T>
constexpr kel_word to_word(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<kel_word>(value);
    } else if constexpr (std::is_null_pointer_v<T>) {
        return 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<kel_word>(static_cast<std::intptr_t>(value));
    } else {
        return static_cast<kel_word>(static_cast<std::intptr_t>(value));
    }
}

template <class T>
T from_word(kel_word w) {
    if constexpr (std::is_void_v<T>) {
        return;
    } else if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(w);
    } else {
        return static_cast<T>(static_cast<std::intptr_t>(w));
    }
}

// A double travels as its 8 bytes in two words, low half first, 32 bits a word.
inline std::array<kel_word, 2> double_to_words(double value) {
    std::uint32_t halves[2];
    std::memcpy(halves, &value, sizeof value);
    return {kel_word{halves[0]}, kel_word{halves[1]}};
}

inline double double_from_words(kel_word low, kel_word high) {
    std::uint32_t halves[2] = {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)};
    double value;
    std::memcpy(&value, halves, sizeof value);
    return value;
}

// Appends the words of one argument at out[pos], advancing pos.
template <class T, std::size_t N>
constexpr void put(std::array<kel_word, N>& out, std::size_t& pos, T value) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, double>) {
        auto w = double_to_words(value);
        out[pos++] = w[0];
        out[pos++] = w[1];
    } else {
        out[pos++] = to_word(value);
    }
}

// Reads one argument of type T from in[pos], advancing pos.
template <class T, std::size_t N>
T take(const std::array<kel_word, N>& in, std::size_t& pos) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, double>) {
        double v = double_from_words(in[pos], in[pos + 1]);
        pos += 2;
        return v;
    } else {
        return from_word<T>(in[pos++]);
    }
}

// The function type of an operation that receives N words.
template <std::size_t N, class = std::make_index_sequence<N>>
struct fn_of;
template <std::size_t N, std::size_t... I>
struct fn_of<N, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    using type = kel_word (*)(word<I>...);
};
template <std::size_t N>
using fn = typename fn_of<N>::type;

// Calls an N-word operation with the words of `args`.
template <std::size_t N>
kel_word invoke(fn<N> f, const std::array<kel_word, N>& args) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) { return f(args[I]...); }(
        std::make_index_sequence<N>{});
}

// The host context handle as the first word of every call.
inline kel_word context_word(int32_t context) { return to_word(context); }
inline int32_t context_of(kel_word w) { return from_word<int32_t>(w); }

}  // namespace kel::words
