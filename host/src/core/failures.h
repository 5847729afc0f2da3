// How an operation fails when the fault at a host call falls on it: the answer a host really gives
// for that operation when it cannot do it.
#pragma once

#include <string_view>

#include "kelmar/host.h"

namespace kel::host {

struct Failure {
    enum class Kind {
        status,       // answers `status` without doing its work
        user_leaves,  // asks the user, who leaves at once: the operation's own answer for a quit or cancel
        cannot_fail,  // releases what the host handed out: never fails, and is not counted
    };
    Kind kind = Kind::status;
    kel_status status = KEL_TK_GENERAL_ERROR;
};

Failure failure_of(std::string_view op);

}  // namespace kel::host
