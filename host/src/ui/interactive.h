// The person at a terminal as the host's user: each request is shown with what can be answered, and
// the answer typed becomes a step of the script, which the host takes as it takes the script's
// (host/SCENARIO.md, "Interactive sessions").
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/src/core/host.h"

namespace kel::host {

class Terminal : public LiveUser {
public:
    // Transcript lines go to `transcript` as they happen; the requests, what can be answered and why
    // an answer is not taken go to `dialogue`.
    Terminal(std::istream& in, std::ostream& transcript, std::ostream& dialogue)
        : in_(in), transcript_(transcript), dialogue_(dialogue) {}

    std::optional<nlohmann::ordered_json> step(const Request& request, Host& host) override;
    void refused(const std::string& why) override;

    // What the person keeps open beside the terminal: `write` brings the sheet and chart files up to
    // date before each request, and `places` tells where the views and tables lie when a point is
    // asked for.
    struct Sheet {
        std::function<void()> write;
        std::function<std::string()> places;
    };
    void show_sheet(Sheet sheet) { sheet_ = std::move(sheet); }
    std::ostream& dialogue() { return dialogue_; }
    // Shows the transcript lines that came since the last ones shown.
    void show_transcript(const Host& host);

private:
    void show_request(const Request& request, Host& host);
    void show_edits();
    void show_file_steps();
    // The step a line answers, or none with `why` told to the user.
    std::optional<nlohmann::ordered_json> read_answer(const Request& request, Host& host, const std::string& line,
                                                      std::string& why);

    std::istream& in_;
    std::ostream& transcript_;
    std::ostream& dialogue_;
    std::size_t shown_ = 0;
    // The host asks again for the step it refused or for what follows an edit or a file step: the
    // request stays.
    bool asked_again_ = false;
    Sheet sheet_;
};

}  // namespace kel::host
