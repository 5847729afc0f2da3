/*
 * Gives tests the add-in's path from the build's definition HOLETABLE_ADDIN.
 */
#include "tests/holetable/addin_path.h"

const char* addin::library_path() { return HOLETABLE_ADDIN; }
