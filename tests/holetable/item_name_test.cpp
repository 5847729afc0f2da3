// Names the host writes into a fixed buffer are outside input: one that fills every unit still ends
// within the buffer, and what a refusing host left there is no name.
#include <gtest/gtest.h>

#include <string>

#include <kelmar/bindings.hpp>

#include "holetable/collection.h"
#include "runtime/startup_state.h"

namespace {

using NameGet = kel::bind::core<"KelModelitemNameGet", 2, kel::bind::Variant::standard>;

kel_word name_without_terminator(kel_word, kel_word, kel_word name) {
    auto* out = reinterpret_cast<kel_wchar*>(name);
    for (int i = 0; i < KEL_NAME_SIZE; ++i) out[i] = u'N';
    return KEL_TK_NO_ERROR;
}

// Refuses after writing part of a name.
kel_word name_refused(kel_word, kel_word, kel_word name) {
    auto* out = reinterpret_cast<kel_wchar*>(name);
    for (int i = 0; i < 4; ++i) out[i] = u'N';
    return static_cast<kel_word>(KEL_TK_GENERAL_ERROR);
}

// A host of one operation, in place of the binding's cached one while the test runs.
class OneOperationHost {
public:
    explicit OneOperationHost(kel_op_fn3 op) : saved_(NameGet::cache) {
        entry_[0] = {reinterpret_cast<kel_op_address>(op), "KelModelitemNameGet_v"};
        NameGet::cache = nullptr;
        startup_reset();
        startup_keep_context(1);
        startup_keep_table(entry_, 1);
    }
    ~OneOperationHost() {
        NameGet::cache = saved_;
        startup_reset();
    }

private:
    kel_op_address saved_;
    kel_op_entry entry_[1];
};

TEST(ItemNameGet, FullBufferFromTheHostIsTerminatedAtTheLastUnit) {
    OneOperationHost host(name_without_terminator);
    const KelModelitem point{KEL_ITEM_POINT, 21, nullptr};
    KelName name;
    EXPECT_EQ(item_name_get(&point, name), 1);
    EXPECT_EQ(name[KEL_NAME_SIZE - 1], 0);
    EXPECT_EQ(std::u16string(name), std::u16string(KEL_NAME_SIZE - 1, u'N'));
}

TEST(ItemNameGet, RefusedNameIsEmpty) {
    OneOperationHost host(name_refused);
    const KelModelitem point{KEL_ITEM_POINT, 21, nullptr};
    KelName name{};
    EXPECT_EQ(item_name_get(&point, name), 0);
    EXPECT_EQ(std::u16string(name), u"");
}

}  // namespace
