/*
 * Builds the table of named entry points that the add-in calls, and searches it by key. Data flows
 * one way: the modelled operations are listed by area, flattened into one list, matched by name
 * against the whole catalogue, sorted by key, and then copied into each OpTable without the names
 * it omits. The shared lists are function-local statics, built on first use and constant
 * afterwards, so the tables can borrow their key texts instead of owning them. Key making, sorting
 * and searching depend on one another: a search works only while the entries stand in the same
 * byte order that it compares by.
 */
#include "host/src/core/optable.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "host/src/core/ops.h"

namespace kel::host {

// Only the ending decides: "KelSelect" gives "KelSelect_v", "abc_plus" stays "abc_plus", and
// "a_plus_b" gives "a_plus_b_v" because its "_plus" is not at the end. Code that looks an
// operation up in an OpTable has to pass the result of this function, not the plain name.
std::string op_key(const std::string& name) {
    const std::string plus = "_plus";
    // The size test must come first. For a name of 3 characters, 3 - 5 wraps round to a huge
    // unsigned position, and compare would throw std::out_of_range. For "abc_plus", of 8
    // characters, the comparison starts at position 3 and covers the last 5.
    bool bare = name.size() >= plus.size() && name.compare(name.size() - plus.size(), plus.size(), plus) == 0;
    // A bare name is its own key, so both forms share one table and one sort order.
    return bare ? name : name + "_v";
}

// Each operation the emulator models, with how it answers in one line: the table the add-in gets and
// docs/emulator-operations.md (host/tools/emulator_operations.cpp) are both made from it. What holds
// for every operation (the context check, refusals of null or foreign handles with an error line, the
// legacy success answer) is said once in that document.
#define HOST_OP(name, answers) host_op<catalogue::name, &impl::name>(answers)

// Each HOST_OP line pairs a catalogue type with the implementation of the same name and
// instantiates an Adaptor for them. A new line therefore needs both a typed catalogue line and a
// function in impl, and a signature or word count that disagrees with the catalogue stops the
// build at the adaptor's static_asserts. The stored name comes from the catalogue type, so it
// cannot drift from the catalogue's spelling. The order of lines here sets the order of the
// documentation but not that of the table, which is sorted by key later.
const std::vector<HostArea>& modelled_areas() {
    // Built on the first call, and the language guarantees a single initialisation even when
    // threads race to it. The HostOp values hold only pointers to constant texts and a function
    // address, so copying them elsewhere is cheap and the copies do not depend on this vector.
    static const std::vector<HostArea> areas = {
        {"Host arrays",
         {
             HOST_OP(KelArrayAlloc, "A host array of `count` zeroed elements; `KEL_TK_BAD_INPUTS` for a count below 0 "
                                    "or a size or growth below 1. Arrays still live at the end of the run are "
                                    "released and reported."),
             HOST_OP(KelArrayFree, "Releases the array and makes the variable null; `KEL_TK_INVALID_PTR` for an "
                                   "address the host did not hand out, or one moved or freed."),
             HOST_OP(KelArrayObjectAdd, "Copies the elements in at `index` (-1 after the last); the array grows by "
                                        "at least its growth step, and by half its room once that is more, and "
                                        "may move; `KEL_TK_BAD_INPUTS` for an index or count out of range."),
             HOST_OP(KelArrayObjectRemove, "Removes `count` elements from `index`; a shrinking array may move; "
                                           "`KEL_TK_BAD_INPUTS` for a range outside the array."),
             HOST_OP(KelArraySizeGet, "The number of elements; `KEL_TK_INVALID_PTR` for an address that is not a "
                                      "live host array."),
         }},
        {"Menus",
         {
             HOST_OP(KelMenuFileRegister, "Reads the menu file from the menu directory the binding adds (a path "
                                          "with `\\` is opened with `/`) and gives the menu an id; "
                                          "`KEL_TK_CANT_OPEN` for a missing file, `KEL_TK_INVALID_FILE` for a "
                                          "malformed one, `KEL_TK_E_NOT_FOUND` for a file of another menu, "
                                          "`KEL_TK_E_IN_USE` for a menu that is open."),
             HOST_OP(KelMenubuttonActionSet, "Binds the action, data and number to a button of a registered menu; "
                                             "`KEL_TK_E_NOT_FOUND` for an unknown menu or button."),
             HOST_OP(KelMenuCreate, "Opens the registered menu (`menu \"M\" opened: ...`); `KEL_TK_BAD_INPUTS` for "
                                    "another id, `KEL_TK_E_IN_USE` for a menu already open, "
                                    "`KEL_TK_NOT_IMPLEMENTED` for a kind other than 0."),
             HOST_OP(KelMenuProcess, "Plays the script's picks in the menu, calling each button's action, until "
                                     "the menu is deleted; hands back the status of `KelMenuDeleteWithStatus`, or "
                                     "-1 after a plain `KelMenuDelete` (`options.menu_delete_status`); answers "
                                     "`KEL_TK_ABORT` when the script failed."),
             HOST_OP(KelMenuDelete, "Ends the innermost open menu that is not already ending; a menu created but "
                                    "never processed goes at once."),
             HOST_OP(KelMenuDeleteWithStatus, "The same, and the menu's `KelMenuProcess` hands back `status`."),
         }},
        {"Messages and the user",
         {
             HOST_OP(KelMessageDisplay, "Shows the key's message from the message file in the text directory the "
                                        "binding adds, `%0d`, `%0w` and `%0(W.P)f` filled from the values' "
                                        "addresses (`message \"KEY\": ...`); `KEL_TK_MSG_NOT_FOUND` for an "
                                        "unknown key, `KEL_TK_MSG_FMT_ERROR` for more placeholders than values."),
             HOST_OP(KelMessageToBuffer, "Writes the key's text, filled as `KelMessageDisplay` fills it (a `|||` "
                                         "and what follows it too), and its terminator into the buffer, shown "
                                         "nowhere: the buffer must hold the longest text of every language; "
                                         "the same answers as `KelMessageDisplay`."),
             HOST_OP(KelMessageIntegerRead, "Takes the script's next answer, asking again while it is not an "
                                            "integer in the range; `KEL_TK_GENERAL_ERROR` when no value is typed "
                                            "(the variable unchanged), `KEL_TK_MSG_USER_QUIT` when the user quits."),
             HOST_OP(KelMessageDoubleRead, "The same for a number."),
             HOST_OP(KelMessageStringRead, "Takes the script's next answer of at most `max_length` - 1 "
                                           "characters, asking again for a longer one; `KEL_TK_GENERAL_ERROR` when "
                                           "nothing is typed, `KEL_TK_MSG_USER_QUIT` when the user quits."),
             HOST_OP(KelMenuStringsSelect, "Takes the script's next choice among the strings offered; "
                                           "`KEL_TK_USER_ABORT` when the user cancels."),
             HOST_OP(KelInfoWindowDisplay, "Copies the file's lines into the transcript (`info \"FILE\" | LINE`); "
                                           "`KEL_TK_CANT_OPEN` for a file it cannot read."),
         }},
        {"Models and external data",
         {
             HOST_OP(KelMdlCurrentGet, "The current model; `KEL_TK_E_NOT_FOUND` when there is none."),
             HOST_OP(KelMdlNameGet, "The model's name, cut to 31 units (a surrogate pair is not cut in two)."),
             HOST_OP(KelMdlTypeGet, "The model's `type`: `KEL_MDL_ASSEMBLY` (1), `KEL_MDL_PART` (2) or "
                                    "`KEL_MDL_DRAWING` (3)."),
             HOST_OP(KelExtdataClassRegister, "Registers the class with the model (class names compared without "
                                              "regard to the case of a to z); `KEL_TK_E_FOUND` for a class "
                                              "already there."),
             HOST_OP(KelExtdataClassNamesList, "A host array of the model's class names."),
             HOST_OP(KelExtdataSlotCreate, "Makes an empty slot; `KEL_TK_E_FOUND` for a slot already there, "
                                           "`KEL_TK_E_NOT_FOUND` for a missing class."),
             HOST_OP(KelExtdataSlotWrite, "Stores the value; `KEL_TK_E_NOT_FOUND` for a missing class or slot, "
                                          "`KEL_TK_BAD_INPUTS` for another key mode, an unknown type or a size "
                                          "other than the value's."),
             HOST_OP(KelExtdataSlotRead, "A copy of the value (a text with its terminator, unless "
                                         "`options.extdata_text_terminated` is false); `KEL_TK_EMPTY` for a slot "
                                         "never written, `KEL_TK_E_NOT_FOUND` for a missing class or slot."),
             HOST_OP(KelExtdataSlotDelete, "Removes the slot; `KEL_TK_E_NOT_FOUND` for a missing one."),
         }},
        {"Features and element values",
         {
             HOST_OP(KelSolidFeatVisit, "Visits every feature in the model's order, suppressed ones too (of an "
                                        "assembly, its own), skipping those the filter refuses."),
             HOST_OP(KelFeatureTypeGet, "The feature's type."),
             HOST_OP(KelFeatureStatusGet, "The feature's status: 0 active, another value suppressed or inactive."),
             HOST_OP(KelFeatureGeomitemVisit, "Visits the feature's axes (21), datum points (66) or coordinate "
                                              "systems (25) as {type, id, model}; other types deliver nothing."),
             HOST_OP(KelParameterInit, "The parameter record when the feature has a parameter of exactly that "
                                       "name; `KEL_TK_E_NOT_FOUND` otherwise."),
             HOST_OP(KelParameterValueGet, "The parameter's value as the model holds it: a whole number as an int "
                                           "(`KEL_VALUE_INT`) when it fits, another number as a double, true/false "
                                           "as a boolean (1 or 0 in `v.i`), a text as a wide string cut to 79 "
                                           "units; `KEL_TK_E_NOT_FOUND` when the feature no longer has it."),
             HOST_OP(KelElempathAlloc, "An empty element path, tracked until `KelElempathFree`."),
             HOST_OP(KelElempathDataSet, "Sets the path's steps; `KEL_TK_BAD_INPUTS` for a step of a kind other "
                                         "than 1."),
             HOST_OP(KelElempathFree, "Releases the path and makes the variable null."),
             HOST_OP(KelFeatureElemValueGet, "A value of the feature's element at exactly that path; "
                                             "`KEL_TK_E_NOT_FOUND` for a path the feature lacks."),
             HOST_OP(KelValueDataGet, "The value's type code and value: an int or boolean in `v.i`, a double in "
                                      "`v.d`, a string or wide string in `v.p`, a selection in `v.selection`."),
             HOST_OP(KelValueFree, "Releases the value and what it holds."),
         }},
        {"Model items and geometry",
         {
             HOST_OP(KelModelitemInit, "The item when the model has an axis, datum point, coordinate system, "
                                       "surface (5) or feature of that type and id; `KEL_TK_E_NOT_FOUND` "
                                       "otherwise."),
             HOST_OP(KelModelitemNameGet, "The name of an axis, datum point, coordinate system or feature."),
             HOST_OP(KelGeomitemIsInactive, "1 for an axis given `inactive`, else 0."),
             HOST_OP(KelGeomitemFeatureGet, "The owning feature; `KEL_TK_E_NOT_FOUND` for a coordinate system of "
                                            "none."),
             HOST_OP(KelGeomitemdataGet, "Geometry data of kind 1 (a line: `end1`, `end2`) for an axis, 2 (the "
                                         "three vectors and the origin) for a coordinate system, 3 (`point`) for "
                                         "a datum point."),
             HOST_OP(KelGeomitemdataFree, "Releases the data and makes the variable null."),
             HOST_OP(KelSolidAxisVisit, "Visits every axis of every feature, suppressed ones and holes' too, as "
                                        "an axis handle."),
             HOST_OP(KelAxisIdGet, "The axis's id."),
             HOST_OP(KelPointInit, "A handle of the datum point; `KEL_TK_E_NOT_FOUND` for an id the model lacks."),
             HOST_OP(KelPointCoordGet, "The point's coordinates."),
             HOST_OP(KelSelectionModelitemGet, "The item selected: a coordinate system {25, id, model}, or the "
                                               "surface of a hole's placement {5, id, model}."),
             HOST_OP(KelSurfaceInit, "A handle of the plane; `KEL_TK_E_NOT_FOUND` for an id the model lacks."),
             HOST_OP(KelSurfaceXyzdataEval, "The plane at (u, v): origin + u du + v dv, the first derivatives du "
                                            "and dv (unit directions in the plane, perpendicular), second "
                                            "derivatives 0, the normal as given."),
         }},
        {"Transforms",
         {
             HOST_OP(KelMatrixInit, "The matrix of the rows X, Y, Z and origin, with 0, 0, 0, 1 in its last "
                                    "column."),
             HOST_OP(KelPntTrfEval, "The point as a row vector times rows 0 to 2 of the matrix, plus row 3."),
             HOST_OP(KelVectorTrfEval, "The vector as a row vector times rows 0 to 2 of the matrix."),
             HOST_OP(kel_transform_to_draw, "The point of the view's model on the sheet, as the view shows it; "
                                            "`KEL_TK_E_NOT_FOUND` for a view id the drawing lacks."),
             HOST_OP(keldev_pass_version_info, "Notes the version (`add-in version N`) and answers 1: accepted."),
         }},
        {"Drawing tables",
         {
             HOST_OP(keldrw_create_table, "Makes a table from the record (1 to 50 columns, 1 to 100 rows, sizes "
                                          "above 0) and answers its id, from the drawing's `next_table_id`; "
                                          "`KEL_TK_BAD_INPUTS` for a bad record; an `error` line, and the table "
                                          "made all the same, for column values other than -1 or offset 232 "
                                          "other than 1."),
             HOST_OP(keldrw_add_table_row, "Inserts an empty row after `after_row` (0 on top); "
                                           "`KEL_TK_E_NOT_FOUND` for a table the drawing lacks."),
             HOST_OP(keldrw_delete_table_row, "Removes the row with the notes of its cells; `KEL_TK_E_NOT_FOUND` "
                                              "for a table the drawing lacks."),
             HOST_OP(keldrw_count_table_rows, "The table's rows; 0 for a table the drawing lacks "
                                              "(`KEL_TK_E_NOT_FOUND` with `options.removed_table` \"status\")."),
             HOST_OP(keldrw_count_table_cols, "The table's columns; 0 for a table the drawing lacks "
                                              "(`KEL_TK_E_NOT_FOUND` with `options.removed_table` \"status\")."),
             HOST_OP(keldrw_write_cell_in_table, "Makes the texts the cell's new note (with "
                                                 "`options.cell_rewrite_keeps_note`, rewrites its note in place); "
                                                 "`KEL_TK_CANT_WRITE` for a cell a merge covers, "
                                                 "`KEL_TK_BAD_INPUTS` for a cell out of the table."),
             HOST_OP(keldrw_get_table_cell_note_id, "The id of the cell's note; `KEL_TK_E_NOT_FOUND` for an empty "
                                                    "or covered cell, or a table the drawing lacks."),
             HOST_OP(keldrw_read_table_cell, "The lines of the cell's note, as written (mode 0) or as the host "
                                             "shows them (mode 1: the text of the cell's CSV field, split at "
                                             "LF), host memory valid until the next call; 0 lines for an empty or "
                                             "covered cell; `KEL_TK_E_NOT_FOUND` for a table the drawing lacks, "
                                             "`KEL_TK_BAD_INPUTS` for a cell out of the table or another mode."),
             HOST_OP(keldrw_display_table, "Shows the table and its notes; `KEL_TK_E_NOT_FOUND` for a table the "
                                           "drawing lacks."),
             HOST_OP(keldrw_delete_table, "Removes the table with its cells' notes; `KEL_TK_E_NOT_FOUND` for a "
                                          "table the drawing lacks."),
             HOST_OP(keldrw_get_first_table_id, "The drawing's first table, in creation order; "
                                                "`KEL_TK_E_NOT_FOUND` when it has none."),
             HOST_OP(keldrw_get_next_table_id, "The table after that one; `KEL_TK_E_NOT_FOUND` after the last, or "
                                               "after an id the drawing lacks."),
         }},
        {"Notes, the sheet and views",
         {
             HOST_OP(keldtl_create, "Makes a note of kind 101 from a copy of the record and answers its id, from "
                                    "the drawing's `next_note_id`; -1 for a view the drawing lacks, -1 and an "
                                    "`error` line for a record that is no note; an `error` line, and the note "
                                    "made all the same, for fixed fields of other values."),
             HOST_OP(keldtl_display, "Shows the note (502) or takes it off the display (503); "
                                     "`KEL_TK_E_NOT_FOUND` for a note the drawing lacks."),
             HOST_OP(keldtl_delete, "Removes the note, emptying a cell that held it; `KEL_TK_E_NOT_FOUND` for a "
                                    "note the drawing lacks."),
             HOST_OP(keldb_drawing_sheet_info, "1 for a drawing with a `sheet_factor`, which is the first value "
                                               "of the record and of the data; else 0, the record zeroed."),
             HOST_OP(KelDrawingSheetsCount, "1: a drawing has one sheet."),
             HOST_OP(KelDrawingCurrentSheetGet, "1, the drawing's one sheet."),
             HOST_OP(KelDrawingSheetInfoGet, "The sheet's width and height, the drawing's `sheet_size` (420 by 297 "
                                             "without it); `KEL_TK_E_NOT_FOUND` for a sheet other than 1."),
             HOST_OP(kel_element_info, "For each record of type 64 (a drawing view), by its id or, with id -1, "
                                       "by its handle, the view's record {64, id, handle}; answers the number "
                                       "found (0 for an unknown view); records of other types are not found."),
             HOST_OP(KelDrawingViewNameGet, "The view's name, cut to 31 characters; `KEL_TK_E_NOT_FOUND` for a "
                                            "view without a name or not in the drawing."),
             HOST_OP(keldrw_get_view_model, "The model the view shows; null for no such view, or a view of no "
                                            "model."),
         }},
        {"Picks and highlighting",
         {
             HOST_OP(KelSelect, "Plays a `select csys` step: 0 with one selection; `KEL_TK_USER_ABORT` when the "
                                "user cancels or there is nothing to select; `KEL_TK_BAD_INPUTS` for an option "
                                "other than \"csys\"."),
             HOST_OP(KelSelectionViewGet, "The view the selection was made in; `KEL_TK_E_NOT_FOUND` for a "
                                          "selection held by an element value."),
             HOST_OP(KelSelectionAsmcomppathGet, "The view's model and the component ids down to the item (none "
                                                 "for an item of the view's model)."),
             HOST_OP(KelMousePickGet, "Plays a `pick_point` step: button 1 and the point, z 0; "
                                      "`KEL_TK_USER_ABORT` when the user cancels."),
             HOST_OP(kel_select, "Plays a `select dwg_table` step: 1 with the record {22, table id, the pick's "
                                 "number, 0, the table's corner}; 0 when nothing is picked."),
             HOST_OP(kel_show_select, "Highlights the table or note the record names in the current drawing; "
                                      "`KEL_TK_E_NOT_FOUND` for an id it lacks; an `error` line, and highlighted "
                                      "all the same, for a following field other than 0."),
             HOST_OP(KelWindowRepaint, "Redraws, clearing every highlight (`repaint`)."),
         }},
    };
    return areas;
}

#undef HOST_OP

// Flattens the areas into one list for code that does not care about grouping. The result is a
// copy of the entries, made once, and callers share it by const reference.
const std::vector<HostOp>& implemented_ops() {
    // The lambda is called on the spot, so the static can be const and still be filled by a loop.
    // Later calls skip the work and return the finished vector.
    static const std::vector<HostOp> ops = [] {
        std::vector<HostOp> all;
        // Appending at the end keeps the areas in their order and the operations in order within
        // each area. Nothing removes duplicates: an operation listed under two areas would appear
        // twice here, though it would still get one table entry, since all_entries makes one per
        // catalogue line.
        for (const HostArea& area : modelled_areas()) all.insert(all.end(), area.ops.begin(), area.ops.end());
        return all;
    }();
    return ops;
}

// Expects the operation's plain name, spelled exactly, not its table key: "KelSelect" is found,
// "KelSelect_v" is not. The list is in documentation order, not sorted, so the search has to be
// linear. A false answer does not tell an operation that is in the catalogue but not modelled from
// a name the catalogue lacks.
bool is_modelled(std::string_view name) {
    for (const HostOp& op : implemented_ops()) {
        // Comparing a string_view with a C string compares the characters, not the addresses, and
        // the view need not end in a null byte.
        if (name == op.name) return true;
    }
    return false;
}

namespace {

// Every operation of the catalogue with its key, sorted by key in byte order: the modelled ones with
// their entries, the others with the entry that answers for an operation not modelled. Made once; the
// keys live for the program, since the add-in may keep the table's name pointers.
struct KeyedEntry {
    // The plain name is kept beside the key because the omit set of OpTable is matched against it,
    // without the "_v".
    std::string name;
    // This string owns the text that the name pointers in every OpTable point to, so it must not
    // be changed or moved once a table has been built.
    std::string key;
    // Exactly one of two entries: the modelled operation's adaptor, or the catalogue's own entry
    // for an operation not modelled.
    kel_op_address address;
};

// The order of steps inside matters: collect, sort, and only then settle the entries in their
// final container. A short std::string may keep its characters inside the object itself, so
// sorting or moving an entry can change what c_str() returns. Pointers to the keys are therefore
// taken only from the finished deque, by the OpTable constructor.
const std::deque<KeyedEntry>& all_entries() {
    static const std::deque<KeyedEntry> entries = [] {
        std::vector<KeyedEntry> list;
        // The catalogue drives the loop, so the result has one entry for each of its lines,
        // whether modelled or not.
        for (const CatalogueOp& op : catalogue_ops()) {
            // Starting from the unmodelled entry gives an operation without a match below an
            // address that can still be called. The add-in then gets an answer from that entry
            // instead of failing to find the operation.
            kel_op_address address = op.unmodelled;
            // Each catalogue line scans the whole modelled list, so the work grows with the
            // product of the two sizes. That is paid once, because the result is static.
            for (const HostOp& m : implemented_ops()) {
                // The names come from separate lists, so their characters are compared rather than
                // their pointers. The scan runs on after a match; if the modelled list held a name
                // twice, the later address would stand.
                if (std::strcmp(m.name, op.name) == 0) address = m.address;
            }
            // The key is computed here, once per operation, and both texts become strings owned by
            // the entry.
            list.push_back({op.name, op_key(op.name), address});
        }
        // The catalogue's order by name is not enough, because the suffix takes part in the
        // comparison. By name, KelMenuDelete comes before KelMenuDeleteWithStatus. By key,
        // "KelMenuDeleteWithStatus_v" comes before "KelMenuDelete_v", since 'W' (87) is below '_'
        // (95). strcmp compares bytes as unsigned values and ignores the locale, and OpTable::find
        // has to use the same comparison.
        std::sort(list.begin(), list.end(),
                  [](const KeyedEntry& a, const KeyedEntry& b) { return std::strcmp(a.key.c_str(), b.key.c_str()) < 0; });
        // The entries are copied into the container they stay in. Pointers into the local vector
        // would dangle as soon as the lambda returned.
        return std::deque<KeyedEntry>(list.begin(), list.end());
    }();
    return entries;
}

}  // namespace

// The omit set holds plain names such as "KelSelect"; a key such as "KelSelect_v", or a name the
// catalogue lacks, omits nothing. An omitted operation has no entry at all, so find gives null for
// it, whereas an operation that is merely not modelled is still found and answers through its own
// entry.
OpTable::OpTable(const std::set<std::string>& omit) {
    const auto& all = all_entries();
    // The full size is an upper bound on what is pushed, so the loop never reallocates. With
    // omissions, a little room stays unused.
    entries_.reserve(all.size());
    // Entries are visited in key order and either skipped or appended, so the table stays sorted
    // without a second sort. For keys A, B, C with B omitted, the result is A, C.
    for (const KeyedEntry& e : all) {
        // The emptiness test only saves the lookups in the usual case of nothing omitted; count on
        // an empty set would give 0 anyway.
        if (!omit.empty() && omit.count(e.name) != 0) continue;
        // The key text is borrowed from the static list, so it outlives this table. The array of
        // entries belongs to the table, so a pointer obtained from data() is good only while the
        // table exists.
        entries_.push_back({e.address, e.key.c_str()});
    }
}

// Takes a key as op_key makes it. A plain name such as "KelSelect" gives null even when
// "KelSelect_v" is in the table, and so does the key of an omitted operation.
kel_op_address OpTable::find(const std::string& key) const {
    // lower_bound halves the range at each step and stops at the first entry whose key is not
    // below the one sought. It relies on the order set in all_entries; with entries in any other
    // order it could miss a key that is present.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, [](const kel_op_entry& e, const std::string& k) {
        // The comparison reads the sought key only up to its first null byte, while the equality
        // test below uses its whole length. A key with a null byte inside it can therefore land on
        // an entry but never match it.
        return std::strcmp(e.name, k.c_str()) < 0;
    });
    // The end test comes first because there is no entry to read there; that happens for a key
    // beyond the last one and for an empty table. The equality test is needed as well, since
    // lower_bound gives the next greater entry when the key is absent. In a table of "a_v" and
    // "c_v", a search for "b_v" stops at "c_v" and has to answer null.
    return it != entries_.end() && key == it->name ? it->address : nullptr;
}

}  // namespace kel::host
