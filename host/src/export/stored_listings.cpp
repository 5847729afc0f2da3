/*
 * Rebuilds a drawing's listings from the slots of its HOLETABLE class. The slot names are scanned
 * for the numbers that occur, the count in use is settled from them, and then each record is
 * parsed, tied to its view, model and tables, and given its settings. A record that cannot be used
 * is still returned with its problem filled, so callers have to test that before using the other
 * fields.
 */
#include "host/src/export/stored_listings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <iterator>
#include <map>
#include <set>

#include "host/src/core/text_util.h"
#include "host/src/export/chart_tables.h"

namespace kel::host {

namespace {

using kelmar::ListingInfo;

// Unlike std::isspace, this does not depend on the locale and takes negative char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    return at;
}

// One signed decimal integer at `at`, within 32 bits; `at` moves past it.
bool read_integer(std::string_view text, std::size_t& at, int32_t& out) {
    // No blank is needed between numbers: "1-2" reads as 1 and then -2, while "12.5" gives 12 and
    // the next read fails at the point.
    std::size_t i = skip_spaces(text, at);
    if (i < text.size() && text[i] == '+') ++i;  // from_chars takes '-' only
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
    // A number outside 32 bits, such as 2147483648, fails like a missing one; at and out keep
    // their values.
    if (ec != std::errc()) return false;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

bool read_real(std::string_view text, std::size_t& at, double& out) {
    std::size_t i = skip_spaces(text, at);
    if (i < text.size() && text[i] == '+') ++i;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
    // from_chars also accepts inf and nan, which are refused here. By then out may hold the
    // refused value, so it counts only when the result is true.
    if (ec != std::errc() || !std::isfinite(out)) return false;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

// The number of a slot named "L<n><suffix>", n without sign or leading zeros; 0 for another name.
int32_t listing_number_of(const std::u16string& slot, std::u16string_view suffix) {
    // The 2 is for the L and at least one digit; the test also keeps the subtractions below from
    // wrapping.
    if (slot.size() < 2 + suffix.size() || slot[0] != u'L') return 0;
    if (slot.compare(slot.size() - suffix.size(), suffix.size(), suffix.data(), suffix.size()) != 0) return 0;
    std::u16string_view digits(slot.data() + 1, slot.size() - 1 - suffix.size());
    // Ten digits fit the 64-bit sum and cover the 32-bit range. Refusing a leading zero means that
    // "L01P" cannot stand for the same listing as "L1P".
    if (digits.empty() || digits.size() > 10 || digits[0] == u'0') return 0;
    int64_t n = 0;
    for (char16_t c : digits) {
        // This also keeps the suffixes apart: "L1SP" ends in P too, but leaves "1S" and is
        // refused.
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c - u'0');
    }
    return n > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(n);
}

const Slot* slot_named(const ExtClass& cls, const std::u16string& name) {
    for (const Slot& s : cls.slots) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::u16string slot_name(int32_t n, const char* suffix) { return to_utf16("L" + std::to_string(n) + suffix); }

// The empty text marks an unknown type, which read_record turns into a problem.
std::string kind_of(int32_t item_type) {
    switch (item_type) {
        case listed_holes: return "holes";
        case listed_datum_points: return "datum points";
        case listed_datum_axes: return "axes";
        default: return "";
    }
}

// "%d %d %f %d %d %d": all six fields, or the defaults stay.
void read_settings(const ExtClass& cls, ListingInfo& l) {
    const Slot* sn = slot_named(cls, slot_name(l.number, "SN"));
    if (sn != nullptr && sn->type == 3) {
        std::string text = to_utf8(sn->text_value);
        std::size_t at = 0;
        // Locals, so that a text breaking off after four numbers leaves the listing unchanged. The
        // first number is read only to get past it.
        int32_t first = 0, decimals = 0, max_rows = 0, naming = 0, sort_order = 0;
        double height = 0;
        if (read_integer(text, at, first) && read_integer(text, at, decimals) && read_real(text, at, height) &&
            read_integer(text, at, max_rows) && read_integer(text, at, naming) && read_integer(text, at, sort_order)) {
            l.settings_stored = true;
            l.decimals = decimals;
            l.label_height = height;
            l.max_rows = max_rows;
            l.naming = naming;
            l.sort_order = sort_order;
        }
    }
    // Names each end at a blank; what follows the last blank is no name. The add-in keeps 31
    // characters of a name.
    const Slot* sp = slot_named(cls, slot_name(l.number, "SP"));
    if (sp == nullptr || sp->type != 3) return;
    std::u16string name;
    for (char16_t c : sp->text_value) {
        if (c == u' ') {
            // A leading blank, or two in a row, adds an empty name.
            l.param_names.push_back(to_utf8(name));
            name.clear();
        } else if (name.size() < 31) {
            name += c;
        }
    }
}

// The add-in's extras class, slot "SET<n>": "<keep names> <count equal>". Anything else counts nothing,
// as the add-in reads it.
void read_extras(const Model& drawing, ListingInfo& l) {
    const ExtClass* extras = const_cast<Model&>(drawing).find_class(u"LISTING_EXTRAS");
    if (extras == nullptr) return;
    const Slot* set = slot_named(*extras, to_utf16("SET" + std::to_string(l.number)));
    if (set == nullptr || set->type != 3) return;
    int32_t fields[2] = {};
    // Both numbers must read and the second must be exactly 1: "0 1" turns this on, "0 2" and "1"
    // do not.
    l.count_equal = read_integers(to_utf8(set->text_value), fields, 2) == 2 && fields[1] == 1;
}

// Checks run from the record itself to what it refers to; the first failure sets the problem and
// returns, leaving the later fields unfilled. The number must come from an existing P slot, as it
// does in stored_listings, because p is used without a null test.
void read_record(Database& db, const Model& drawing, const ExtClass& cls, int32_t in_use, ListingInfo& l) {
    const Slot* p = slot_named(cls, slot_name(l.number, "P"));
    if (l.number > in_use) {
        l.problem = "beyond the listings in use (1 to " + std::to_string(in_use) + ")";
        return;
    }
    if (p->type != 3) {
        l.problem = "the record is not a text";
        return;
    }
    const std::string text = to_utf8(p->text_value);
    int32_t fields[8] = {};
    // The first of the eight numbers is required but not kept, and text after the eighth is
    // ignored.
    if (read_integers(text, fields, 8) < 8) {
        std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
        l.problem = "the record " + in_quotes(shown) + " has fewer than 8 numbers";
        return;
    }
    l.view_id = fields[1];
    l.csys_id = fields[2];
    l.item_type = fields[3];
    l.first_table = fields[4];
    l.last_table = fields[5];
    l.first_label = fields[6];
    l.last_label = fields[7];
    l.kind = kind_of(l.item_type);
    if (l.kind.empty()) {
        l.problem = "unknown item type " + std::to_string(l.item_type);
        return;
    }
    const View* view = drawing.view_by_id(l.view_id);
    if (view == nullptr) {
        l.problem = "its view " + std::to_string(l.view_id) + " is gone";
        return;
    }
    if (view->named) l.view_name = view->name;  // an empty name is none
    // A missing model or coordinate system is not a problem: the name stays empty, and the report
    // says so.
    if (const Model* m = listing_model(db, drawing, l)) {
        if (const Csys* c = m->solid.coordinate_system(l.csys_id)) l.csys_name = to_utf8(c->name);
    }
    // Settings, extras and the table list must be filled before chart_tables runs below, since it
    // builds the headings from param_names and count_equal and walks the tables.
    read_settings(cls, l);
    read_extras(drawing, l);

    for (const Table& t : drawing.content.tables) {
        // The range may have gaps; if its first id is above its last, no table fits and the list
        // stays empty.
        if (t.id >= l.first_table && t.id <= l.last_table && t.rows() >= 1) l.tables.push_back({t.id, t.rows()});
    }
    // The CSV rows and the report follow this order.
    std::sort(l.tables.begin(), l.tables.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    // A table whose headings cannot be told adds no items, and that trouble does not go into
    // l.problem, so the listing still counts as read.
    l.items = chart_tables(drawing, l).items;
    if (l.item_type == listed_holes && l.first_label <= l.last_label) {
        const auto& notes = drawing.content.notes;
        for (auto it = notes.lower_bound(l.first_label); it != notes.end() && it->first <= l.last_label; ++it) {
            // Notes of table cells can have ids within the label range and are left out.
            if (it->second.cell_table == kNoTable) ++l.labels;
        }
    }
    // Listing 2 on a view named "A/B" gets "listing-2-A_B.csv". The listing number keeps names
    // apart when two views reduce to the same text.
    std::string view_part = l.view_name.empty() ? "view-" + std::to_string(l.view_id) : file_name_part(l.view_name);
    l.csv_name = "listing-" + std::to_string(l.number) + "-" + view_part + ".csv";
}

}  // namespace

// Takes the stored count if it is in range and no stored number follows closely after it,
// otherwise the highest number found. With count 2, numbers 1, 2 and 3 and a look-ahead of at
// least 1, the result is 3.
int32_t listing_numbers_in_use(const ExtClass& cls, const std::set<int32_t>& stored) {
    const Slot* nl = slot_named(cls, u"NL");
    // No count reads as 0, as the add-in's read leaves it.
    const int32_t count = nl != nullptr && nl->type == 1 ? nl->int_value : 0;
    // The two bounds are equal when no number lies above count and within the look-ahead. Numbers
    // farther out do not overrule the count; read_record then reports them as beyond the listings
    // in use.
    if (count >= 0 && count < max_listing_numbers &&
        stored.upper_bound(count) == stored.upper_bound(count + listing_count_look_ahead))
        return count;
    // Numbers above max_listing_numbers are ignored; begin() means that none is small enough.
    auto highest = stored.upper_bound(max_listing_numbers);
    return highest == stored.begin() ? 0 : *std::prev(highest);
}

// Returns how many were read before the first failure: "1 2 x" with count 3 gives 2, and the third
// entry keeps what it held.
std::size_t read_integers(std::string_view text, int32_t* out, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (!read_integer(text, at, out[k])) return k;
    }
    return count;
}

// The result is pure ASCII without dots or path separators, at most 64 characters long: "Ø 5"
// becomes "__5".
std::string file_name_part(std::string_view utf8) {
    std::u16string wide = to_utf16(utf8);
    std::string out;
    for (std::size_t i = 0; i < wide.size() && out.size() < 64; ++i) {
        char16_t c = wide[i];
        bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                    c == u'_';
        out += keep ? static_cast<char>(c) : '_';
        // The two halves of a character beyond 16 bits are one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
    }
    return out;
}

// Null when the view is gone and also when it shows no model.
const Model* listing_model(Database& db, const Model& drawing, const ListingInfo& listing) {
    const View* view = drawing.view_by_id(listing.view_id);
    if (view == nullptr || view->shown_model.empty()) return nullptr;
    return db.model_named(view->shown_model);
}

std::vector<ListingInfo> stored_listings(Database& db, const Model& drawing) {
    std::vector<ListingInfo> out;
    const ExtClass* cls = const_cast<Model&>(drawing).find_class(u"HOLETABLE");
    if (cls == nullptr) return out;
    // Records by their slots, not by counting up to a stored count, which may be anything.
    std::map<int32_t, ListingInfo> found;
    std::set<int32_t> stored;
    for (const Slot& s : cls->slots) {
        int32_t n = listing_number_of(s.name, u"P");
        if (n > 0) found[n].number = n;
        // SN and SP slots count toward the numbers in use, but only a P slot makes a listing.
        for (const char16_t* suffix : {u"P", u"SN", u"SP"})
            if (int32_t k = listing_number_of(s.name, suffix); k > 0) stored.insert(k);
    }
    // Needs the complete set of numbers, so it follows the slot loop.
    const int32_t in_use = listing_numbers_in_use(*cls, stored);
    // The map yields rising listing numbers whatever the slot order. This matters to
    // table_reference_models, which takes the first listing whose range holds a table.
    for (auto& [n, l] : found) {
        read_record(db, drawing, *cls, in_use, l);
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace kel::host
