// The operations of the catalogue the emulator does not model. Each is in the table all the same, so
// that a call of one is seen at once: it answers as a host without the operation would (the variant's
// answer, as the binding gives it for a missing operation) and writes an error line naming it, unless
// the scenario declares its answer ("answers", host/SCENARIO.md).
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "host/src/core/host.h"
#include "host/src/core/optable.h"

namespace kel::host {

// The answer of a host that lacks the operation, as the binding gives it: -1, 0 or KEL_TK_COMM_ERROR.
int32_t missing_answer(Variant variant);
// Whether the operation gives a result at all.
bool answers_a_result(Variant variant);

// The words the host receives for the operation, and where a parameter's first word lies among them.
std::size_t host_words_of(const CatalogueOp& op);
std::size_t host_word_of(const CatalogueOp& op, std::size_t param);

// The answer the scenario declares for the operation, read from its "answers" entry; throws
// std::invalid_argument with the field (`where` and below) and what is wrong with it.
DeclaredAnswer parse_declared_answer(const CatalogueOp& op, const nlohmann::json& entry, const std::string& where);

// What a call of the operation answers, the host words in `words`: the declared answer, its values
// written through the output parameters the add-in passed (not through a null one), with an `answer`
// line; or, undeclared, the answer of a host without it, with an `error` line.
kel_word answer_unmodelled(Host& host, const CatalogueOp& op, const kel_word* words, std::size_t count);

}  // namespace kel::host
