// Detail notes: made from the note record (the host copies what it keeps, so the caller may free
// its records at once), shown, taken off and deleted. The record's fields that a host reads and the
// interface fixes are checked: another value is reported, and the note is made all
// the same, since what a host would make of it is unknown. An unknown note is answered
// KEL_TK_E_NOT_FOUND without an error line: callers remove stored id ranges the user may have
// edited.
#include <limits>
#include <string>
#include <vector>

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

// The fields of a sound note record that a host reads and the interface fixes, with
// a value other than the fixed one: each, by its 32-bit offset, with what is expected there.
std::vector<std::string> unexpected_fields(const KelNoteRecord& rec) {
    std::vector<std::string> found;
    auto expect = [&](const std::string& where, double given, double wanted) {
        if (given != wanted) {
            found.push_back(where + " is " + number_text(given) + ", " + number_text(wanted) + " is expected");
        }
    };
    expect("offset 4", rec.attach, -1);
    expect("the line count (offset 8)", rec.line_count, 1);
    expect("offset 24", rec.leaders, 0);
    expect("offset 56", rec.visible, 1);
    expect("the position's z", rec.position[2], 0);
    expect("offset 320", rec.reserved320, 0);
    expect("offset 324", rec.reserved324, 0);
    for (int32_t l = 0; l < rec.line_count; ++l) {
        const KelNoteLine& line = rec.lines[l];
        std::string which = "line " + std::to_string(l + 1);
        expect(which + "'s text count", line.text_count, 1);
        for (int32_t i = 0; i < line.text_count; ++i) {
            const KelNoteText& text = line.texts[i];
            std::string of = which + " text " + std::to_string(i + 1) + " offset ";
            expect(of + "8", text.width_factor, -1.0);
            expect(of + "16", text.angle, 0.0);
            expect(of + "24", text.slant, 0.0);
        }
    }
    return found;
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
    std::vector<std::string> unexpected = unexpected_fields(*rec);
    if (!unexpected.empty()) {
        std::string what;
        for (const std::string& u : unexpected) what += (what.empty() ? "" : "; ") + u;
        h.misuse(what);
    }
    // The last id is never handed out: past it the counter could not go on. A host out of ids fails.
    if (m->content.next_note_id == std::numeric_limits<int32_t>::max()) return KEL_TK_GENERAL_ERROR;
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
