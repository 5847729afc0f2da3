#include "stored_listings.h"

#include <algorithm>
#include <cstdint>

#include <kelmar/bindings.hpp>

#include "commands.h"
#include "listing_table.h"
#include "storage.h"

int32_t listing_numbers_in_use(KelMdl drawing) {
    int32_t count = 0;
    listing_count_get(drawing, &count);
    if (count >= 0 && count < kMaxListingNumbers && !listing_stored_within(drawing, count + 1, count + kCountLookAhead))
        return count;
    return highest_listing_stored(drawing, kMaxListingNumbers);
}

std::vector<StoredListing> stored_listings_read(KelMdl drawing) {
    std::vector<StoredListing> out;
    const int32_t count = listing_numbers_in_use(drawing);
    for (int32_t n = 1; n <= count; ++n) {
        StoredListing l{};
        l.number = n;
        if (listing_record_read(drawing, n, &l.view, &l.csys_id, &l.item_type, &l.first_table, &l.last_table,
                                &l.first_label, &l.last_label))
            out.push_back(l);
    }
    return out;
}

namespace {

// No drawing lists more tables than this: a host that answers ids without end is not followed further.
constexpr std::size_t kMaxDrawingTables = 1000000;

enum class TableState { gone, present, unknown };

// A table as the drawing shows it: its size, and the notes of its title and heading rows.
struct TableLook {
    TableState state = TableState::gone;
    int32_t rows = 0;
    int32_t columns = -1;
    std::vector<int32_t> heading_notes;
};

// What the survey asks the host once and keeps: the drawing's list of tables, asked only when a count
// leaves a doubt, and the columns of each listing, asked only when ranges overlap.
class DrawingFacts {
public:
    explicit DrawingFacts(KelMdl drawing) : drawing_(drawing) {}

    // The drawing's own list of tables, walked to its end or to the first id it repeats; a host that
    // cannot give it lists none.
    const std::set<int32_t>& listed() {
        if (!listed_walked_) {
            listed_walked_ = true;
            for (int32_t id = keldrw_get_first_table_id(drawing_);
                 id >= 0 && listed_.size() < kMaxDrawingTables && listed_.insert(id).second;
                 id = keldrw_get_next_table_id(drawing_, id)) {
            }
        }
        return listed_;
    }

    TableLook look_at(int32_t id) {
        TableLook t;
        t.rows = keldrw_count_table_rows(drawing_, id);
        if (t.rows < 1) {
            // No row counted: gone, unless the drawing still lists it and the count failed.
            t.state = listed().count(id) != 0 ? TableState::unknown : TableState::gone;
            return t;
        }
        t.state = TableState::present;
        t.columns = keldrw_count_table_cols(drawing_, id);
        for (int32_t r = 1; r <= std::min(t.rows, 2); ++r) {
            for (int32_t c = 1; c <= t.columns; ++c) {
                const int32_t note = keldrw_get_table_cell_note_id(drawing_, id, r, c);
                if (note >= 0) t.heading_notes.push_back(note);
            }
        }
        return t;
    }

private:
    KelMdl drawing_;
    bool listed_walked_ = false;
    std::set<int32_t> listed_;
};

bool has_labels(const StoredListing& l) {
    return l.item_type == kListHoles && !label_range_empty(l.first_label, l.last_label);
}

bool holds_table(const StoredListing& l, int32_t id) { return l.first_table <= id && id <= l.last_table; }

int64_t table_span(const StoredListing& l) { return int64_t{l.last_table} - l.first_table; }

// The columns a listing's tables have: fixed by its kind, one more per parameter of its settings.
int32_t listing_columns(KelMdl drawing, const StoredListing& l) {
    ListingSettings settings{};
    HoleListing listing{};
    ListingArrays arrays(listing, settings);
    listing_settings_read(drawing, l.number, &settings);
    return fixed_columns(l.item_type) + parameter_count(&settings);
}

// Numbers of the listings whose table range another record's meets: one of the two is damaged. In
// order of first table, a range meets an earlier one when it starts within the farthest reach so far,
// and a later one when the next starts within its own.
std::set<int32_t> shared_ranges(const std::vector<StoredListing>& listings) {
    std::vector<const StoredListing*> order;
    for (const StoredListing& l : listings) order.push_back(&l);
    std::sort(order.begin(), order.end(),
              [](const StoredListing* a, const StoredListing* b) { return a->first_table < b->first_table; });
    std::set<int32_t> out;
    int64_t reach = INT64_MIN;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i]->first_table <= reach) out.insert(order[i]->number);
        if (i + 1 < order.size() && order[i + 1]->first_table <= order[i]->last_table) out.insert(order[i]->number);
        reach = std::max<int64_t>(reach, order[i]->last_table);
    }
    return out;
}

// The listing a table that is still in the drawing belongs to. In a range that no other record's
// meets, it is that listing's, whatever the drafter did to it. Where ranges meet, one of them is
// damaged: the tightest range whose columns the table has takes it, and of two equally tight ones
// either may be the damaged one, so neither does.
const StoredListing* table_owner_of(KelMdl drawing, const ListingSurvey& survey, const std::set<int32_t>& shared,
                                    std::map<int32_t, int32_t>& columns, int32_t id, const TableLook& t,
                                    bool* tie) {
    std::vector<const StoredListing*> holders;
    for (const StoredListing& l : survey.listings)
        if (holds_table(l, id)) holders.push_back(&l);
    if (holders.size() == 1 && shared.count(holders.front()->number) == 0) return holders.front();
    const StoredListing* owner = nullptr;
    bool tied = false;
    for (const StoredListing* l : holders) {
        auto c = columns.find(l->number);
        if (c == columns.end()) c = columns.emplace(l->number, listing_columns(drawing, *l)).first;
        if (t.state != TableState::present || t.columns != c->second) continue;
        if (owner == nullptr || table_span(*l) < table_span(*owner)) {
            owner = l;
            tied = false;
        } else if (table_span(*l) == table_span(*owner)) {
            tied = true;
        }
    }
    *tie = tied;
    return tied ? nullptr : owner;
}

bool meets(const StoredListing& a, const StoredListing& b) {
    return a.first_label <= b.last_label && b.first_label <= a.last_label;
}

bool any_within(const std::vector<int32_t>& sorted, const StoredListing& l) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), l.first_label);
    return it != sorted.end() && *it <= l.last_label;
}

// Every cell note of every table the drawing has, in id order.
std::vector<int32_t> every_cell_note(KelMdl drawing, DrawingFacts& facts, const std::map<int32_t, TableLook>& looks) {
    std::set<int32_t> tables(facts.listed());
    for (const auto& [id, t] : looks)
        if (t.state == TableState::present) tables.insert(id);
    std::vector<int32_t> notes;
    for (int32_t id : tables) {
        auto known = looks.find(id);
        const int32_t rows = known != looks.end() ? known->second.rows : keldrw_count_table_rows(drawing, id);
        const int32_t columns = known != looks.end() ? known->second.columns : keldrw_count_table_cols(drawing, id);
        for (int32_t r = 1; r <= rows; ++r)
            for (int32_t c = 1; c <= columns; ++c) {
                const int32_t note = keldrw_get_table_cell_note_id(drawing, id, r, c);
                if (note >= 0) notes.push_back(note);
            }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}  // namespace

ListingSurvey listings_survey(KelMdl drawing) {
    ListingSurvey survey;
    survey.listings = stored_listings_read(drawing);
    DrawingFacts facts(drawing);
    std::map<int32_t, TableLook> looks;
    std::vector<int32_t> headings;
    for (const StoredListing& l : survey.listings) {
        for (int64_t id = l.first_table; id <= l.last_table; ++id) {
            const auto table = static_cast<int32_t>(id);
            auto it = looks.find(table);
            if (it == looks.end()) {
                it = looks.emplace(table, facts.look_at(table)).first;
                headings.insert(headings.end(), it->second.heading_notes.begin(), it->second.heading_notes.end());
            }
            if (it->second.state != TableState::gone) survey.with_present_tables.insert(l.number);
            if (it->second.state == TableState::unknown) survey.unsure.insert(l.number);
        }
    }
    std::sort(headings.begin(), headings.end());

    std::map<int32_t, int32_t> columns;
    const std::set<int32_t> shared = shared_ranges(survey.listings);
    for (const auto& [id, t] : looks) {
        if (t.state == TableState::gone) continue;
        if (t.state == TableState::present) {
            survey.table_rows[id] = t.rows;
            survey.table_columns[id] = t.columns;
        }
        bool tie = false;
        if (const StoredListing* owner = table_owner_of(drawing, survey, shared, columns, id, t, &tie))
            survey.table_owner[id] = owner->number;
        if (tie) survey.tied_tables.insert(id);
    }

    // A label range that meets another is damaged, and either may be the one: both are trusted where no
    // table cell lies inside, so that neither listing's labels stay behind for good.
    std::vector<int32_t> cells;
    bool cells_read = false;
    for (const StoredListing& l : survey.listings) {
        if (!has_labels(l) || !label_range_sound(l.first_label, l.last_label) || any_within(headings, l)) continue;
        const bool meets_another = std::any_of(survey.listings.begin(), survey.listings.end(), [&](const StoredListing& o) {
            return o.number != l.number && has_labels(o) && meets(l, o);
        });
        if (meets_another) {
            if (!cells_read) cells = every_cell_note(drawing, facts, looks);
            cells_read = true;
            if (any_within(cells, l)) continue;
        }
        survey.sound_labels.insert(l.number);
    }
    return survey;
}

bool table_of_listing(const ListingSurvey& survey, const StoredListing& self, int32_t table) {
    auto it = survey.table_owner.find(table);
    return it != survey.table_owner.end() && it->second == self.number;
}

std::vector<int32_t> own_tables(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out;
    for (auto it = survey.table_owner.lower_bound(self.first_table);
         it != survey.table_owner.end() && it->first <= self.last_table; ++it)
        if (it->second == self.number) out.push_back(it->first);
    return out;
}

std::vector<int32_t> tied_tables(const ListingSurvey& survey, const StoredListing& self) {
    return {survey.tied_tables.lower_bound(self.first_table), survey.tied_tables.upper_bound(self.last_table)};
}

bool tables_present(const ListingSurvey& survey, const StoredListing& self) {
    return survey.with_present_tables.count(self.number) != 0;
}

std::vector<int32_t> own_labels(const ListingSurvey& survey, const StoredListing& self) {
    std::vector<int32_t> out;
    if (survey.sound_labels.count(self.number) == 0) return out;
    for (int64_t id = self.first_label; id <= self.last_label; ++id) out.push_back(static_cast<int32_t>(id));
    return out;
}
