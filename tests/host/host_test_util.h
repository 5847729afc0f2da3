// Helpers of the host's tests: a host with its table, called word by word as an add-in calls it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/src/core/host.h"
#include "host/src/core/optable.h"
#include "kelmar/words.hpp"

namespace hosttest {

namespace kh = kel::host;
namespace w = kel::words;
using nlohmann::json;

// A host made current for the test, with its operation table.
class HostUnderTest {
public:
    explicit HostUnderTest(const json& state = json::object(), const json& script = json::array(),
                           std::vector<kh::Fault> faults = {})
        : host_(kh::Database::from_json(state), kh::parse_script(script), std::move(faults)), scope_(host_) {}

    kh::Host& host() { return host_; }
    const kh::OpTable& table() const { return table_; }

    // Calls an operation by its name through the table, with the host context handle in front: the
    // words must be exactly those the operation receives.
    template <class... A>
    int32_t call(const char* name, A... args) {
        return call_with(host_.context(), name, args...);
    }
    template <class... A>
    int32_t call_with(int32_t context, const char* name, A... args) {
        constexpr std::size_t n = 1 + w::total<A...>();
        kel_op_address address = table_.find(kh::op_key(name));
        if (address == nullptr) {
            ADD_FAILURE() << name << " is not in the table";
            return -1;
        }
        for (const kh::HostOp& op : kh::implemented_ops()) {
            if (std::string(op.name) == name && op.host_words != n) {
                ADD_FAILURE() << name << " receives " << op.host_words << " words, not " << n;
                return -1;
            }
        }
        std::array<kel_word, n> words{};
        std::size_t pos = 0;
        w::put(words, pos, context);
        (w::put(words, pos, args), ...);
        return w::from_word<int32_t>(w::invoke<n>(reinterpret_cast<w::fn<n>>(address), words));
    }

    const std::vector<std::string>& transcript() const { return host_.transcript(); }
    bool transcript_has(const std::string& part) const {
        for (const std::string& line : host_.transcript()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // True while no transcript line tells of an operation the caller misused: an answer the caller
    // may expect is not written as one.
    bool host_misuse_free() const {
        for (const std::string& line : host_.transcript()) {
            if (line.rfind("error ", 0) == 0) return false;
        }
        return true;
    }

private:
    kh::Host host_;
    kh::Host::Scope scope_;
    kh::OpTable table_;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kelmar_host_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }
    std::string write(const std::string& relative, const std::string& content) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

// The process works in `dir` while the object lives: the working folder of what the host reads and
// writes by a relative name.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace hosttest
