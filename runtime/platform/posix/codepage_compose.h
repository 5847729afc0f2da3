// Composition of base characters with combining marks, for the composite check of the POSIX
// code-page conversion (Windows brings its own).
#pragma once

// The precomposed character for base + mark, or 0 when there is none.
char16_t compose_pair(char16_t base, char16_t mark);

// True for the combining (non-spacing) marks that the composite check looks for after a base.
bool is_combining_mark(char32_t c);
