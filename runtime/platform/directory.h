// Whether a path names an existing directory.
#pragma once

// True only when the path exists and is a directory. The test never shows the user anything (no
// critical-error message box on Windows). Both `\` and `/` separate the parts of the path.
bool platform_is_directory(const char* path);
