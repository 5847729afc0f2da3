// Where the built add-in lies. Only addin_path.cpp is compiled with the build tree's path, so that the
// other test files compile the same in every clone and a compiler cache can share them.
#pragma once

namespace addin {
const char* library_path();
}
