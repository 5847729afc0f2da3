#include "host/src/core/failures.h"

#include <array>
#include <utility>

namespace kel::host {

namespace {

using Kind = Failure::Kind;

// Operations whose failure is not the general error. Legacy operations that answer a count, an id or a
// handle fail with the value their callers take for "none".
constexpr std::array<std::pair<std::string_view, Failure>, 19> special = {{
    {"KelArrayFree", {Kind::cannot_fail, KEL_TK_NO_ERROR}},
    {"KelElempathFree", {Kind::cannot_fail, KEL_TK_NO_ERROR}},
    {"KelValueFree", {Kind::cannot_fail, KEL_TK_NO_ERROR}},
    {"KelGeomitemdataFree", {Kind::cannot_fail, KEL_TK_NO_ERROR}},
    {"KelMenuProcess", {Kind::user_leaves, KEL_TK_ABORT}},
    {"KelMessageIntegerRead", {Kind::user_leaves, KEL_TK_MSG_USER_QUIT}},
    {"KelMessageDoubleRead", {Kind::user_leaves, KEL_TK_MSG_USER_QUIT}},
    {"KelMessageStringRead", {Kind::user_leaves, KEL_TK_MSG_USER_QUIT}},
    {"KelMenuStringsSelect", {Kind::user_leaves, KEL_TK_USER_ABORT}},
    {"KelSelect", {Kind::user_leaves, KEL_TK_USER_ABORT}},
    {"KelMousePickGet", {Kind::user_leaves, KEL_TK_USER_ABORT}},
    {"kel_select", {Kind::user_leaves, 0}},
    // An array that cannot grow, or memory that cannot be had.
    {"KelArrayAlloc", {Kind::status, KEL_TK_OUT_OF_MEMORY}},
    {"KelArrayObjectAdd", {Kind::status, KEL_TK_OUT_OF_MEMORY}},
    {"KelElempathAlloc", {Kind::status, KEL_TK_OUT_OF_MEMORY}},
    // No sheet data, no model, start-up refused.
    {"keldb_drawing_sheet_info", {Kind::status, 0}},
    {"keldrw_get_view_model", {Kind::status, 0}},
    {"keldev_pass_version_info", {Kind::status, 0}},
    {"kel_element_info", {Kind::status, 0}},
}};

}  // namespace

Failure failure_of(std::string_view op) {
    for (const auto& [name, failure] : special) {
        if (name == op) return failure;
    }
    return {};
}

}  // namespace kel::host
