// A synthetic host operation table whose operations record the words they receive.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <kelmar/host.h>
#include <kelmar/words.hpp>

#include "runtime/startup_state.h"

namespace fake {

struct Call {
    std::string key;
    std::vector<kel_word> words;
};

inline std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}

// What the recording operations answer, by key; 0 unless set.
inline std::vector<std::pair<std::string, kel_word>>& answers() {
    static std::vector<std::pair<std::string, kel_word>> a;
    return a;
}

inline kel_word answer_for(const std::string& key) {
    for (auto& [k, v] : answers())
        if (k == key) return v;
    return 0;
}

template <const char* Key, class Seq>
struct recorder;
template <const char* Key, std::size_t... I>
struct recorder<Key, std::index_sequence<I...>> {
    template <std::size_t>
    using word = kel_word;
    static kel_word op(word<I>... w) {
        calls().push_back({Key, {w...}});
        return answer_for(Key);
    }
};

// An operation named Key that takes M words.
template <const char* Key, std::size_t M>
kel_op_address op() {
    return reinterpret_cast<kel_op_address>(&recorder<Key, std::make_index_sequence<M>>::op);
}

// Entries sorted by name in byte order, kept alive for the table's user.
class Table {
public:
    Table& add(const char* name, kel_op_address address) {
        entries_.push_back({address, name});
        std::sort(entries_.begin(), entries_.end(),
                  [](const kel_op_entry& a, const kel_op_entry& b) { return std::strcmp(a.name, b.name) < 0; });
        return *this;
    }
    const kel_op_entry* data() const { return entries_.empty() ? nullptr : entries_.data(); }
    int32_t size() const { return static_cast<int32_t>(entries_.size()); }
    void install() const { startup_keep_table(data(), size()); }

private:
    std::vector<kel_op_entry> entries_;
};

}  // namespace fake
