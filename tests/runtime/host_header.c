/* The host interface is a C header: it compiles as C, its record initialisers included. */
#include <kelmar/host.h>

void kel_host_header_in_c(KelNoteRecord* note, KelNoteLine* line, KelNoteText* text, KelTableCreateRecord* table);
void kel_host_header_in_c(KelNoteRecord* note, KelNoteLine* line, KelNoteText* text, KelTableCreateRecord* table) {
    kel_note_text_init(text);
    kel_note_line_init(line, text);
    kel_note_record_init(note, line);
    kel_table_create_record_init(table);
}
