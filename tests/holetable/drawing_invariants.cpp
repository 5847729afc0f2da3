/*
 * Compares a drawing before and after a command and returns a sentence for each broken rule. The
 * JSON is first narrowed to its current drawing model, from which the ids of tables and notes and
 * the listings' stored records are read. The checks then run both ways: from each stored listing
 * to the tables and labels it names, and from the drawing's tables and notes back to the listings.
 * The earlier drawing decides what counts as new, as already missing or as the drafter's own.
 */
#include "tests/holetable/drawing_invariants.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

namespace drawing_invariants {

using nlohmann::json;

namespace {

// A range read back from a drawing is outside input: one too long to walk is a problem of its own.
constexpr long kLongestRange = 100000;

// Matches the class name in any letter case. The cast to unsigned char is needed because toupper
// is undefined for negative char values.
bool is_holetable(const std::string& name) {
    const std::string want = "HOLETABLE";
    if (name.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != want[i]) return false;
    return true;
}

// Slots of every matching class land in one map, so of two slots with the same name the later one
// wins.
std::map<std::string, json> holetable_slots(const json& drawing) {
    std::map<std::string, json> out;
    for (const json& cls : drawing.value("extdata", json::array())) {
        if (!cls.value("class", json()).is_string() || !is_holetable(cls["class"].get<std::string>())) continue;
        for (const json& slot : cls.value("slots", json::array())) out[slot.value("name", "")] = slot;
    }
    return out;
}

struct Content {
    std::set<int> tables;
    std::set<int> cell_notes;
    std::set<int> notes;  // every note, cells included
};

// Cell texts are notes too, so their ids are collected apart: a note counts as a label only if it
// is in notes and not in cell_notes. Null cells hold no note and are skipped.
Content content_of(const json& drawing) {
    Content c;
    for (const json& t : drawing.value("tables", json::array())) {
        c.tables.insert(t["id"].get<int>());
        for (const json& row : t.value("cells", json::array()))
            for (const json& id : row)
                if (!id.is_null()) c.cell_notes.insert(id.get<int>());
    }
    for (const json& n : drawing.value("notes", json::array())) c.notes.insert(n["id"].get<int>());
    return c;
}

std::string listing_text(const StoredListing& l) {
    return "listing " + std::to_string(l.number) + " (tables " + std::to_string(l.first_table) + "-" +
           std::to_string(l.last_table) + ", labels " + std::to_string(l.first_label) + "-" +
           std::to_string(l.last_label) + ")";
}

bool same_record(const StoredListing& a, const StoredListing& b) {
    return a.number == b.number && a.view == b.view && a.csys == b.csys && a.item_type == b.item_type &&
           a.first_table == b.first_table && a.last_table == b.last_table && a.first_label == b.first_label &&
           a.last_label == b.last_label;
}

}  // namespace

// When no current model is named, the first drawing in the list is taken. A model without a type
// counts as a part and is passed over.
json current_drawing(const json& state) {
    const json current = state.value("current", json());
    for (const json& m : state.value("models", json::array())) {
        if (m.value("type", "part") != "drawing") continue;
        if (current.is_null() || m.value("name", "") == current) return m;
    }
    return json();
}

std::vector<StoredListing> stored_listings(const json& drawing) {
    std::vector<StoredListing> out;
    if (drawing.is_null()) return out;
    const auto slots = holetable_slots(drawing);
    auto nl = slots.find("NL");
    if (nl == slots.end() || !nl->second.value("value", json()).is_number_integer()) return out;
    std::set<int> views;
    for (const json& v : drawing.value("views", json::array())) views.insert(v["id"].get<int>());
    const long count = nl->second["value"].get<long>();
    // A missing or unreadable record skips only its own number: with NL at 2 and no L1P, L2P is
    // still read. The cap keeps a damaged count from running the loop for very long.
    for (long i = 1; i <= count && i <= kLongestRange; ++i) {
        auto rec = slots.find("L" + std::to_string(i) + "P");
        if (rec == slots.end() || !rec->second.value("value", json()).is_string()) continue;
        StoredListing l;
        l.number = static_cast<int>(i);
        int zero = 0;
        // sscanf returns how many numbers it converted, so a short or empty record gives something
        // other than 8 and is dropped. The leading number is read only to step past it.
        if (std::sscanf(rec->second["value"].get<std::string>().c_str(), "%d %d %d %d %d %d %d %d", &zero, &l.view,
                        &l.csys, &l.item_type, &l.first_table, &l.last_table, &l.first_label, &l.last_label) != 8)
            continue;
        if (views.count(l.view) == 0) continue;
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> problems(const std::string& before_text, const std::string& after_text,
                                  bool labels_rebuilt_later) {
    const json before = current_drawing(json::parse(before_text));
    const json after = current_drawing(json::parse(after_text));
    // A command that changed nothing is not blamed for faults the drawing already had.
    if (before == after) return {};
    const Content was = content_of(before);
    const Content now = content_of(after);
    const std::vector<StoredListing> listings_before = stored_listings(before);
    const std::vector<StoredListing> listings = stored_listings(after);

    std::vector<std::string> out;
    std::set<int> owned_tables, owned_labels;
    for (const StoredListing& l : listings) {
        // A listing the command did not touch keeps whatever the user had removed before it.
        bool untouched = false;
        // The whole record is compared, number included, so a listing counts as untouched only if
        // its own view, type and ranges all stayed the same.
        for (const StoredListing& b : listings_before) untouched = untouched || same_record(b, l);
        // The width is tested before the loop below walks the ids. Tables 1 to 100001 differ by
        // 100000 and still pass; one more is reported.
        if (l.first_table > l.last_table || long(l.last_table) - l.first_table > kLongestRange) {
            out.push_back(listing_text(l) + ": not a range of tables");
            continue;
        }
        for (int id = l.first_table; id <= l.last_table; ++id) {
            owned_tables.insert(id);
            if (now.tables.count(id) == 0 && !(untouched && was.tables.count(id) == 0))
                out.push_back(listing_text(l) + ": table " + std::to_string(id) + " is missing");
        }
        // Only type 911 has its labels checked. A first label above the last means an empty range,
        // which is allowed here though the same order is a problem for tables.
        if (l.item_type != 911 || l.first_label > l.last_label) continue;
        if (long(l.last_label) - l.first_label > kLongestRange) {
            out.push_back(listing_text(l) + ": not a range of labels");
            continue;
        }
        for (int id = l.first_label; id <= l.last_label; ++id) {
            owned_labels.insert(id);
            const bool label = now.notes.count(id) != 0 && now.cell_notes.count(id) == 0;
            const bool was_label = was.notes.count(id) != 0 && was.cell_notes.count(id) == 0;
            // A missing label is excused only under an unchanged record, and then only if it was
            // already missing or the caller expects a later rebuild. A changed record must have
            // all its labels.
            if (!label && !(untouched && (!was_label || labels_rebuilt_later)))
                out.push_back(listing_text(l) + ": label note " + std::to_string(id) + " is missing");
        }
    }
    // A listing is forgotten, or a table leaves its record, only with the table itself: one failed
    // answer of the host must not cost the drafter a listing whose table is still on the sheet.
    for (const StoredListing& b : listings_before) {
        if (b.first_table > b.last_table || long(b.last_table) - b.first_table > kLongestRange) continue;
        const StoredListing* a = nullptr;
        // Matched by number alone, since an update may change the ranges of the same listing.
        for (const StoredListing& l : listings)
            if (l.number == b.number) a = &l;
        for (int id = b.first_table; id <= b.last_table; ++id) {
            // Only tables present in both drawings matter. If a record shrinks from tables 1-2 to
            // 1-1, that is fine when table 2 was deleted and a problem when it remains.
            if (was.tables.count(id) == 0 || now.tables.count(id) == 0) continue;
            if (a == nullptr)
                out.push_back(listing_text(b) + " is forgotten while its table " + std::to_string(id) +
                              " is still there");
            else if (id < a->first_table || id > a->last_table)
                out.push_back(listing_text(b) + ": table " + std::to_string(id) +
                              " left its record while still there");
        }
    }
    // Tables that were already there without a listing are left alone; only new ones need an
    // owner.
    for (int id : now.tables)
        if (was.tables.count(id) == 0 && owned_tables.count(id) == 0)
            out.push_back("table " + std::to_string(id) + " was made but belongs to no listing");
    // A label belongs to exactly one listing: every note the command made that is no cell, and every
    // note that was a listing's label before, lies in one stored range now; a drafter's own notes,
    // in no range before, are theirs.
    std::set<int> labels_before;
    for (const StoredListing& l : listings_before) {
        if (l.item_type != 911 || l.first_label > l.last_label || long(l.last_label) - l.first_label > kLongestRange)
            continue;
        for (int id = l.first_label; id <= l.last_label; ++id) labels_before.insert(id);
    }
    for (int id : now.notes) {
        if (now.cell_notes.count(id) != 0) continue;
        // An older note that was no listing's label is the drafter's and is not judged.
        if (was.notes.count(id) != 0 && labels_before.count(id) == 0) continue;
        int ranges = 0;
        for (const StoredListing& l : listings)
            if (l.item_type == 911 && l.first_label <= id && id <= l.last_label) ++ranges;
        // Ranges are counted rather than merged so that overlaps show: with ranges 5-7 and 7-9,
        // note 7 is counted twice, while a label left behind by its listing is counted zero times.
        if (ranges != 1)
            out.push_back("note " + std::to_string(id) + (was.notes.count(id) != 0 ? " was a label" : " was made") +
                          " and is in " + std::to_string(ranges) + " listings' label ranges");
    }
    return out;
}

}  // namespace drawing_invariants
