// Every host operation as a binding named like the operation, called like an ordinary function:
//   KelMenuCreate(0, "Hole Count", id);
// Typed operations take their C signature; the others forward the given number of words.
#pragma once

#include <tuple>
#include <utility>

#include <kelmar/binding.hpp>

#define KEL_OP(name, words, variant)                                                          \
    inline constexpr ::kel::bind::binding<#name, words, ::kel::bind::Variant::variant,       \
                                          ::kel::bind::word_sig<words, ::kel::bind::Variant::variant>::type> \
        name{};
#define KEL_API(name, words, variant, result, ...) \
    inline constexpr ::kel::bind::binding<#name, words, ::kel::bind::Variant::variant, name##_sig> name{};
#include <kelmar/catalogue.def>
#undef KEL_API
#undef KEL_OP

namespace kel::bind {

// A front calls its member with the kept host context handle as the first word.
template <const auto& B, class Sig>
struct front;
template <const auto& B, class R, class H, class... A>
struct front<B, R(H, A...)> {
    R operator()(A... args) const { return B(words::from_word<H>(words::context_word(startup_context())), args...); }
};
template <const auto& B, class R, class H, class... A>
struct front<B, R(H, A..., ...)> {
    template <class... Rest>
    R operator()(A... args, Rest... rest) const {
        return B(words::from_word<H>(words::context_word(startup_context())), args..., rest...);
    }
};

// A short form passes 1 as an extra last word, and with zero_front also 0 in front of its words.
template <const auto& B, class R, class Tuple, bool ZeroFront, class Seq>
struct short_impl;
template <const auto& B, class R, class... A, bool ZeroFront, std::size_t... I>
struct short_impl<B, R, std::tuple<A...>, ZeroFront, std::index_sequence<I...>> {
    using all = std::tuple<A...>;
    static constexpr std::size_t offset = ZeroFront ? 1 : 0;
    using last = std::tuple_element_t<sizeof...(A) - 1, all>;
    R operator()(std::tuple_element_t<I + offset, all>... args) const {
        if constexpr (ZeroFront) {
            return B(std::tuple_element_t<0, all>{0}, args..., last{1});
        } else {
            return B(args..., last{1});
        }
    }
};
template <const auto& B, class Sig, bool ZeroFront = false>
struct short_form;
template <const auto& B, class R, class... A, bool ZeroFront>
struct short_form<B, R(A...), ZeroFront>
    : short_impl<B, R, std::tuple<A...>, ZeroFront,
                 std::make_index_sequence<sizeof...(A) - 1 - (ZeroFront ? 1 : 0)>> {};

template <const auto& B>
using signature_of = typename std::remove_cvref_t<decltype(B)>::signature;

}  // namespace kel::bind

// Fronts of the operations whose callers pass the host context handle themselves.
inline constexpr ::kel::bind::front<kelmenu_create_plus, ::kel::bind::signature_of<kelmenu_create_plus>> kelmenu_create{};
inline constexpr ::kel::bind::front<kelmenu_expand_plus, ::kel::bind::signature_of<kelmenu_expand_plus>> kelmenu_expand{};
inline constexpr ::kel::bind::front<kelmsg_print_plus, ::kel::bind::signature_of<kelmsg_print_plus>> kelmsg_print{};
inline constexpr ::kel::bind::front<kelmsg_sprint_plus, ::kel::bind::signature_of<kelmsg_sprint_plus>> kelmsg_sprint{};
inline constexpr ::kel::bind::front<keldtl_get_item_plus, ::kel::bind::signature_of<keldtl_get_item_plus>> keldtl_get_item{};
inline constexpr ::kel::bind::front<kel_term_plus, ::kel::bind::signature_of<kel_term_plus>> kel_term{};

// Short forms of the drawing table operations.
#define KEL_SHORT_FORM(name, zero_front) \
    inline constexpr ::kel::bind::short_form<name, ::kel::bind::signature_of<name>, zero_front> name##_short{};
KEL_SHORT_FORM(keldrw_create_table, false)
KEL_SHORT_FORM(keldrw_delete_table, false)
KEL_SHORT_FORM(keldrw_rotate_table, false)
KEL_SHORT_FORM(keldrw_display_table, true)
KEL_SHORT_FORM(keldrw_add_table_row, false)
KEL_SHORT_FORM(keldrw_add_table_col, false)
KEL_SHORT_FORM(keldrw_delete_table_row, false)
KEL_SHORT_FORM(keldrw_delete_table_col, false)
KEL_SHORT_FORM(keldrw_merge_table_cells, false)
KEL_SHORT_FORM(keldrw_remesh_table_cells, false)
#undef KEL_SHORT_FORM
