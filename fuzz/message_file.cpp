// Message files the host reads for the add-in. A file read maps distinct keys to their texts, and
// written back record by record it reads the same.
#include <cstdlib>
#include <string>

#include "host/src/ui/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kel::host;
    std::string text(reinterpret_cast<const char*>(data), size);
    FileProblem problem;
    auto messages = parse_message_file(text, problem);
    if (!messages) {
        if (problem.text.empty()) std::abort();
        return 0;
    }
    // Every line ended by "\r\n": the "\r" that reading drops is the one added.
    std::string written;
    for (const auto& [key, line] : *messages) written += "@" + key + "\r\n" + line + "\r\n";
    FileProblem again_problem;
    auto again = parse_message_file(written, again_problem);
    if (!again || *again != *messages) std::abort();
    return 0;
}
