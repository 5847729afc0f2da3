// Every host operation as a binding named like the operation, called like an ordinary function:
//   KelMenuCreate(0, "Hole Count", id);
// Typed operations (KEL_PARAMS lines of <kelmar/catalogue.def>) take their C signature, with the
// parameters named as the catalogue names them:
//   kel_status KelArrayAlloc(int32_t count, int32_t element_size, int32_t growth, KelArray* array)
// and tell each parameter's direction, owner and meaning:
//   decltype(KelArrayAlloc)::params[3]  // {"array", "KelArray*", dir::out, owner::caller_frees, "receives ..."}
//   decltype(KelArrayAlloc)::result     // {"kel_status", "0, or a failure"}
// The others (KEL_OP lines) forward the given number of words.
#pragma once

#include <array>
#include <tuple>
#include <utility>

#include <kelmar/binding.hpp>

// The parts of a KEL_PARAMS line, for the named binding of each.
#define KEL_BIND_DECL_(t, p, d, o, m) t p
#define KEL_BIND_DECL_COMMA_(t, p, d, o, m) t p,
#define KEL_BIND_VA_DECL_(t, p, d, o, m) Rest... p
#define KEL_BIND_ARG_(t, p, d, o, m) p
#define KEL_BIND_ARG_COMMA_(t, p, d, o, m) p,
#define KEL_BIND_VA_ARG_(t, p, d, o, m) p...
#define KEL_BIND_RESULT_(t, m) \
    ::kel::bind::result_info { #t, m }
#define KEL_BIND_RESULT_TYPE_(t, m) t
#define KEL_BIND_INFO_COMMA_(t, p, d, o, m) \
    ::kel::bind::param_info{#p, #t, ::kel::bind::dir::d, ::kel::bind::owner::o, m},
#define KEL_BIND_FITS_AND_(t, p, d, o, m) ::kel::bind::direction_fits<t>(::kel::bind::dir::d)&&
#define KEL_BIND_OWNS_AND_(t, p, d, o, m) ::kel::bind::owner_fits<t>(::kel::bind::owner::o)&&
#define KEL_BIND_VA_TRUE_AND_(t, p, d, o, m) true&&
#define KEL_BIND_PARAMS_(name, words, variant, template_head, last_decl, last_arg, last_fits, last_owns, ...)  \
    namespace kel::bind::named_ops {                                                                            \
    struct name {                                                                                               \
        using signature = ::name##_sig;                                                                         \
        static constexpr ::kel::bind::result_info result = KEL_PP_RESULT_(KEL_BIND_RESULT_, __VA_ARGS__);      \
        static constexpr std::array<::kel::bind::param_info, KEL_PP_NARGS_(__VA_ARGS__) - 1> params{           \
            {KEL_PP_PARAMS_(, KEL_BIND_INFO_COMMA_, KEL_BIND_INFO_COMMA_, __VA_ARGS__)}};                      \
        static constexpr bool directions_fit =                                                                  \
            KEL_PP_PARAMS_(, KEL_BIND_FITS_AND_, last_fits, __VA_ARGS__) true;                                  \
        static constexpr bool owners_fit = KEL_PP_PARAMS_(, KEL_BIND_OWNS_AND_, last_owns, __VA_ARGS__) true;   \
        /* Inlined wherever it is called, so that a named binding costs what the plain one does. */            \
        template <class Plain>                                                                                  \
        struct call {                                                                                           \
            template_head [[gnu::always_inline]] KEL_PP_RESULT_(KEL_BIND_RESULT_TYPE_, __VA_ARGS__)             \
                operator()(KEL_PP_PARAMS_(, KEL_BIND_DECL_COMMA_, last_decl, __VA_ARGS__)) const {              \
                return Plain{}(KEL_PP_PARAMS_(, KEL_BIND_ARG_COMMA_, last_arg, __VA_ARGS__));                   \
            }                                                                                                   \
        };                                                                                                      \
    };                                                                                                          \
    }                                                                                                           \
    inline constexpr ::kel::bind::binding<#name, words, ::kel::bind::Variant::variant,                         \
                                          ::kel::bind::named<::kel::bind::named_ops::name>>                     \
        name{};

#define KEL_OP(name, words, variant)                                                          \
    inline constexpr ::kel::bind::binding<#name, words, ::kel::bind::Variant::variant,       \
                                          ::kel::bind::word_sig<words, ::kel::bind::Variant::variant>::type> \
        name{};
#define KEL_PARAMS(name, words, variant, ...)                                                                \
    KEL_BIND_PARAMS_(name, words, variant, , KEL_BIND_DECL_, KEL_BIND_ARG_, KEL_BIND_FITS_AND_,              \
                     KEL_BIND_OWNS_AND_, __VA_ARGS__)
#define KEL_PARAMS_VA(name, words, variant, ...)                                                             \
    KEL_BIND_PARAMS_(name, words, variant, template <class... Rest>, KEL_BIND_VA_DECL_, KEL_BIND_VA_ARG_,    \
                     KEL_BIND_VA_TRUE_AND_, KEL_BIND_VA_TRUE_AND_, __VA_ARGS__)
#include <kelmar/catalogue.def>
#undef KEL_PARAMS_VA
#undef KEL_PARAMS
#undef KEL_OP
#undef KEL_BIND_PARAMS_
#undef KEL_BIND_VA_TRUE_AND_
#undef KEL_BIND_OWNS_AND_
#undef KEL_BIND_FITS_AND_
#undef KEL_BIND_INFO_COMMA_
#undef KEL_BIND_RESULT_TYPE_
#undef KEL_BIND_RESULT_
#undef KEL_BIND_VA_ARG_
#undef KEL_BIND_ARG_COMMA_
#undef KEL_BIND_ARG_
#undef KEL_BIND_VA_DECL_
#undef KEL_BIND_DECL_COMMA_
#undef KEL_BIND_DECL_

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
