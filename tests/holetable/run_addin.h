// Runs the add-in in the host emulator on a scenario and reads what the user saw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/session.h"

namespace addin {

inline kelmar::Session run(const std::string& scenario_json, const std::string& drawing_json = "") {
    auto session = kelmar::Session::from_json(scenario_json);
    if (!drawing_json.empty()) session.load_drawing_json(drawing_json);
    session.run(HOLETABLE_ADDIN);
    return session;
}

// A scenario with an empty drawing and the given script steps (JSON objects, comma-separated).
inline std::string scenario(const std::string& steps) {
    return R"({ "drawing": { "name": "PLATE_DRW", "views": [] }, "script": [ )" + steps + " ] }";
}

inline std::vector<std::string> lines_starting(const kelmar::Session& s, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : s.transcript())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

inline std::string transcript_text(const kelmar::Session& s) {
    std::string text;
    for (const auto& line : s.transcript()) text += line + "\n";
    return text;
}

}  // namespace addin

#define EXPECT_RAN_OK(session) \
    EXPECT_EQ((session).outcome(), kelmar::Outcome::ok) << (session).error() << "\n" << addin::transcript_text(session)
