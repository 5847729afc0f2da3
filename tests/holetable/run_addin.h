// Runs the add-in in the host emulator on a scenario and reads what the user saw.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session.h"
#include "tests/common/build_paths.h"
#include "tests/holetable/host_variant.h"

namespace addin {

// Runs in a working directory of its own, so that files the add-in writes by a bare name ("param.txt")
// are not shared with tests running beside it; the directory goes when the run is over.
inline kelmar::Session run(const std::string& scenario_json, const std::string& drawing_json = "") {
    namespace fs = std::filesystem;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("holetable_" + std::string(info ? info->name() : "run") + "_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto scenario = nlohmann::json::parse(scenario_json);
    scenario["options"]["working_dir"] = dir.string();
    host_variant::apply(scenario);
    auto session = kelmar::Session::from_json(scenario.dump());
    if (!drawing_json.empty()) session.load_drawing_json(drawing_json);
    session.run(build_paths::holetable_addin());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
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
