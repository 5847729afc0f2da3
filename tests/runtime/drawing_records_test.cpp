// The drawing records' layouts are checked where they are compiled (record_layouts.cpp, part of this
// program); this case says so in the test list.
#include <gtest/gtest.h>

TEST(DrawingRecordsTest, LayoutsAreFixedAtCompileTime) { SUCCEED(); }
