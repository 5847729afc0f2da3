// The host the end-to-end tests play: the emulator's defaults, or, when HOLETABLE_HOST_VARIANT names
// one, a host that gives another answer where the interface leaves the answer to the host. The test
// command runs the command stories once more under each variant.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/src/host.h"

namespace host_variant {

// The scenario options of the variant: {} for the default host.
inline nlohmann::json options() {
    const char* name = std::getenv("HOLETABLE_HOST_VARIANT");
    const std::string variant = name != nullptr ? name : "";
    if (variant.empty()) return nlohmann::json::object();
    // Rewritten cells keep their notes and ids.
    if (variant == "cell_rewrite_keeps_note") return {{"cell_rewrite_keeps_note", true}};
    // Status-answering legacy operations answer a positive value on success.
    if (variant == "legacy_success") return {{"legacy_success", 1}};
    // A table the drawing no longer holds counts KEL_TK_E_NOT_FOUND rows and columns, not 0.
    if (variant == "removed_table_status") return {{"removed_table", "status"}};
    // Table and note ids start at 0.
    if (variant == "ids_from_zero") return {{"ids_from_zero", true}};
    throw std::invalid_argument("HOLETABLE_HOST_VARIANT: no variant " + variant);
}

// The same as the options of a host made in the test's process.
inline kel::host::HostOptions host_options() {
    kel::host::HostOptions o;
    const nlohmann::json j = options();
    o.cell_rewrite_keeps_note = j.value("cell_rewrite_keeps_note", false);
    o.legacy_success = j.value("legacy_success", 0);
    o.removed_table = j.value("removed_table", "zero") == "status" ? kel::host::RemovedTable::status
                                                                   : kel::host::RemovedTable::zero;
    o.ids_from_zero = j.value("ids_from_zero", false);
    return o;
}

// Merges the variant's options into a scenario's, its own options taking precedence.
inline void apply(nlohmann::json& scenario) {
    const nlohmann::json variant = options();
    for (const auto& [key, value] : variant.items())
        if (!scenario["options"].contains(key)) scenario["options"][key] = value;
}

}  // namespace host_variant
