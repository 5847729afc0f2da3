// The host emulator in this test's process, its operation table kept by the runtime as start-up keeps
// it, so that the add-in's code is called directly against it.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include <kelmar/bindings.hpp>

#include "host/src/host.h"
#include "host/src/optable.h"
#include "runtime/startup_state.h"
#include "tests/holetable/host_variant.h"

class InProcessHost {
public:
    explicit InProcessHost(const nlohmann::json& drawing, std::vector<kel::host::Fault> faults = {})
        : host_(kel::host::Database::from_json(drawing), {}, std::move(faults), host_variant::host_options()),
          scope_(host_) {
        startup_reset();
        startup_keep_context(host_.context());
        startup_keep_table(table_.data(), table_.count());
    }
    ~InProcessHost() { startup_reset(); }
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    kel::host::Host& host() { return host_; }

private:
    kel::host::Host host_;
    kel::host::Host::Scope scope_;
    kel::host::OpTable table_;
};
