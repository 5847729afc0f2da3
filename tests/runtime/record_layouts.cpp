// The records exchanged with the host, byte for byte: the host's own layout on its 32-bit ABI, pointer
// fields widened elsewhere. Compile-time checks only, so that the 32-bit Windows build, which runs
// nothing, checks its layouts by compiling this file alone.
#include <cstddef>
#include <cstdint>

#include <kelmar/host.h>

#if defined(__i386__)
// The host's 32-bit layout, byte for byte.
static_assert(sizeof(kel_word) == 4);
static_assert(sizeof(kel_op_entry) == 8);
static_assert(offsetof(kel_op_entry, address) == 0);
static_assert(offsetof(kel_op_entry, name) == 4);
static_assert(sizeof(KelModelitem) == 12);
static_assert(sizeof(KelExtdataClass) == 4 + 64);
static_assert(sizeof(KelExtdataSlot) == 4 + 64 + 4);
static_assert(sizeof(KelElementRecord) == 12);
#endif
static_assert(sizeof(kel_word) == sizeof(void*));
static_assert(sizeof(kel_status) == 4);

static_assert(sizeof(KelTableCreateRecord) == 1440);
static_assert(offsetof(KelTableCreateRecord, columns) == 24);
static_assert(offsetof(KelTableCreateRecord, rows) == 28);
static_assert(offsetof(KelTableCreateRecord, column_values) == 32);
static_assert(offsetof(KelTableCreateRecord, layout) == 232);
static_assert(offsetof(KelTableCreateRecord, column_widths) == 240);
static_assert(offsetof(KelTableCreateRecord, row_heights) == 640);

static_assert(sizeof(KelNoteText) == 264);
static_assert(offsetof(KelNoteText, width_factor) == 8);
static_assert(offsetof(KelNoteText, font) == 32);
static_assert(offsetof(KelNoteText, text) == 100);

static_assert(sizeof(KelSheetRecord) == 64);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(KelNoteRecord) == 328);
static_assert(offsetof(KelNoteRecord, attach) == 4);
static_assert(offsetof(KelNoteRecord, line_count) == 8);
static_assert(offsetof(KelNoteRecord, lines) == 12);
static_assert(offsetof(KelNoteRecord, leaders) == 24);
static_assert(offsetof(KelNoteRecord, visible) == 56);
static_assert(offsetof(KelNoteRecord, position) == 224);
static_assert(offsetof(KelNoteRecord, view) == 272);
static_assert(offsetof(KelNoteRecord, reserved320) == 320);
static_assert(offsetof(KelNoteRecord, reserved324) == 324);
static_assert(sizeof(KelNoteLine) == 8);
#else
// Two pointers widen by 4 bytes each, the first with 4 bytes of alignment in front, and the record
// is rounded up to the alignment of its doubles.
static_assert(sizeof(KelNoteRecord) == 344);
static_assert(offsetof(KelNoteRecord, lines) == 16);
static_assert(offsetof(KelNoteRecord, position) == 232);
static_assert(offsetof(KelNoteRecord, view) == 280);
static_assert(sizeof(KelNoteLine) == 16);
#endif
