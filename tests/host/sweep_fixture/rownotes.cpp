// Row Notes: counts the rows of table 1 of the current drawing, logs the count, and asks the note of the
// first cell of its first row and, from a second count, of its last. The fault: the second count is not tested, so
// when it fails (-1) the add-in asks the host for row -1.
#include <cstdint>

#include <kelmar/addin.hpp>
#include <kelmar/bindings.hpp>
#include <kelmar/log.hpp>

int32_t app_initialize(kel_word, kel_word, const char*, const char*, kel_wchar*) { return 0; }
void app_terminate() {}

KEL_EXPORT int32_t UsrRowNotes() {
    KelMdl drawing = nullptr;
    if (KelMdlCurrentGet(&drawing) != KEL_TK_NO_ERROR || drawing == nullptr) return 1;
    const int32_t rows = keldrw_count_table_rows(drawing, 1);
    if (rows < 1) return 1;
    log_printf("Row Notes: table 1 has %d rows\n", rows);
    (void)keldrw_get_table_cell_note_id(drawing, 1, 1, 1);
    const int32_t last = keldrw_count_table_rows(drawing, 1);
    (void)keldrw_get_table_cell_note_id(drawing, 1, last, 1);
    return 1;
}
