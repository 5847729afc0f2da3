// Detail notes: made from the note record (the host copies what it keeps, so the caller may free
// its records at once), shown, taken off and deleted. An unknown note is answered
// KEL_TK_E_NOT_FOUND without an error line: callers remove stored id ranges the user may have
// edited.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"
#include "host/src/core/text_util.h"
#include "host/src/drawing/drawing_of.h"

namespace kel::host::impl {

namespace {

std::string note_text(int32_t id) { return "note " + std::to_string(id); }

// A text of a fixed-size field: its terminator must lie within the field.
bool field_text(const kel_wchar* field, std::size_t units, std::u16string& out) {
    for (std::size_t i = 0; i < units; ++i) {
        if (field[i] == 0) {
            out.assign(field, field + i);
            return true;
        }
    }
    return false;
}

bool note_kind(Host& h, int32_t kind) {
    if (kind == KEL_NOTE_KIND) return true;
    h.error(KEL_TK_BAD_INPUTS, "item kind " + std::to_string(kind) + " is not a note (101)");
    return false;
}

}  // namespace

int32_t keldtl_create(KelMdl drawing, int32_t flag, const KelNoteRecord* rec) {
    Host& h = *Host::current();
    (void)flag;  // the add-in passes 0
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return KEL_TK_GENERAL_ERROR;
    auto refuse = [&](const std::string& what) { return h.error(KEL_TK_GENERAL_ERROR, what); };
    if (rec == nullptr) return refuse("a null note record");
    if (rec->kind != KEL_NOTE_KIND) return refuse("kind " + std::to_string(rec->kind) + " is not a note (101)");
    if (rec->line_count < 1 || rec->lines == nullptr) return refuse("a note of no lines");
    Note note;
    for (int32_t l = 0; l < rec->line_count; ++l) {
        const KelNoteLine& line = rec->lines[l];
        std::string which = "line " + std::to_string(l + 1);
        if (line.text_count < 1 || line.texts == nullptr) return refuse(which + " has no texts");
        std::vector<NoteText> texts;
        for (int32_t i = 0; i < line.text_count; ++i) {
            const KelNoteText& src = line.texts[i];
            NoteText text;
            text.height = src.height;
            if (!field_text(src.font, KEL_NOTE_FONT_UNITS, text.font) ||
                !field_text(src.text, KEL_NOTE_TEXT_UNITS, text.text)) {
                return refuse(which + " text " + std::to_string(i + 1) + ": a font or text without its end");
            }
            texts.push_back(std::move(text));
        }
        note.lines.push_back(std::move(texts));
    }
    std::string where = "on the sheet";
    if (rec->view != nullptr) {
        const View* v = m->view_by_handle(rec->view);
        if (v == nullptr) return KEL_TK_GENERAL_ERROR;  // a view deleted since: refused, not misused
        note.view = v->id;
        where = "in view " + (v->named ? in_quotes(v->name) : std::to_string(v->id));
    }
    note.position = {rec->position[0], rec->position[1], rec->position[2]};
    note.id = m->content.next_note_id++;
    h.note(note_text(note.id) + " created " + in_quotes(to_utf8(note.text())) + " at " +
           sheet_point_text(rec->position) + " " + where);
    m->content.notes.emplace(note.id, std::move(note));
    return m->content.next_note_id - 1;
}

kel_status keldtl_display(KelMdl drawing, int32_t kind, int32_t note, int32_t mode) {
    Host& h = *Host::current();
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (!note_kind(h, kind)) return KEL_TK_BAD_INPUTS;
    if (mode != KEL_NOTE_SHOW && mode != KEL_NOTE_HIDE) {
        return h.error(KEL_TK_BAD_INPUTS, "display mode " + std::to_string(mode) + " is neither 502 nor 503");
    }
    Note* n = m->content.note(note);
    if (n == nullptr) return KEL_TK_E_NOT_FOUND;
    n->shown = mode == KEL_NOTE_SHOW;
    h.note(note_text(note) + (n->shown ? " shown" : " hidden"));
    return KEL_TK_NO_ERROR;
}

kel_status keldtl_delete(KelMdl drawing, int32_t flag, int32_t kind, int32_t note) {
    Host& h = *Host::current();
    (void)flag;
    kel_status status;
    Model* m = drawing_of(h, drawing, status);
    if (m == nullptr) return status;
    if (!note_kind(h, kind)) return KEL_TK_BAD_INPUTS;
    if (!m->content.delete_note(note)) return KEL_TK_E_NOT_FOUND;
    h.picks.highlighted.erase({KEL_SELECT_NOTE, note});
    h.note(note_text(note) + " deleted");
    return KEL_TK_NO_ERROR;
}

}  // namespace kel::host::impl
