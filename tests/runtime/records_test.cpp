/*
 * Checks that a host operation entry is two pointer-wide fields in a fixed order and that a status
 * code translates to its name.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include <kelmar/host.h>

namespace {

TEST(RecordsTest, EntryIsTwoPointerWideFieldsInOrder) {
    EXPECT_EQ(sizeof(kel_op_entry), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(kel_op_entry, name), sizeof(void*));
    EXPECT_EQ(offsetof(KelModelitem, owner), 8u);
}

TEST(RecordsTest, StatusNames) {
    struct Case {
        kel_status code;
        const char* name;
    } cases[] = {{0, "KEL_TK_NO_ERROR"},       {-3, "KEL_TK_USER_ABORT"},  {-31, "KEL_TK_MSG_USER_QUIT"},
                 {-39, "KEL_TK_E_IN_USE"},     {-41, "KEL_TK_BSPL_UNSUITABLE_DEGREE"},
                 {-57, "KEL_TK_DWGCREATE_ERRORS"}, {-40, nullptr}, {-58, nullptr}, {1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A null name marks a code that must have none: -40 lies between the named -39 and -41,
        // -58 just below -57, and 1 is positive.
        if (c.name == nullptr) {
            EXPECT_EQ(kel_status_name(c.code), nullptr);
        } else {
            EXPECT_STREQ(kel_status_name(c.code), c.name);
        }
    }
}

}  // namespace
