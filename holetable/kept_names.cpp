/*
 * Keeps item names stable between writes of a listing. kept_names_of builds a first record from
 * names already given, kept_names_format turns a record into text, and kept_names_parse checks
 * such text and rebuilds the record. kept_names_apply then matches the listing's present items to
 * the record by feature and geometry id, writes names into the items in place, and returns the
 * next record with a list of changes, which change_report words for the user. Throughout, a
 * group's position in the vector is its identity and its highest number never falls, so groups
 * must not be removed or reordered.
 */
#include "kept_names.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

#include "csys_transform.h"
#include "naming.h"
#include "storage.h"

namespace {

constexpr int32_t kKeptVersion = 1;

using Identity = std::pair<int32_t, int32_t>;

// The difference must be strictly below the tolerance; a NaN on either side matches nothing.
bool same_diameter(double a, double b) { return std::fabs(a - b) < kListingTolerance; }

// Seventeen significant digits bring a double back exactly when read again: 0.1 is written as
// 0.10000000000000001. Fewer could make an unchanged hole differ from its record.
std::string number_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string hole_name(int32_t naming, int32_t group, int32_t number) {
    char text[48];
    if (naming == kNamingNumerical)
        std::snprintf(text, sizeof text, "%d", number);
    else
        alphanumeric_name_text(text, sizeof text, group, number);
    return text;
}

// Reads the next blank-separated field; numbers as strtol and strtod read them, whole fields only.
// Reads the line in place: the line outlives it.
class Fields {
public:
    // Only a pointer into the string is kept, so the string must stay alive and unchanged while
    // fields are read.
    explicit Fields(const std::string& line) : p_(line.c_str()) {}
    bool integer(int32_t* out) {
        if (*p_ != ' ') return false;
        ++p_;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p_, &end, 10);
        // Refuses an empty field, one with a tail such as 12x, and a number outside int32_t. Both
        // range tests are needed: ERANGE catches overflow of long, the limits catch values that
        // fit only a 64-bit long.
        if (end == p_ || errno == ERANGE || v < INT32_MIN || v > INT32_MAX || (*end != ' ' && *end != '\0'))
            return false;
        *out = static_cast<int32_t>(v);
        p_ = end;
        return true;
    }
    bool real(double* out) {
        if (*p_ != ' ') return false;
        ++p_;
        char* end = nullptr;
        const double v = std::strtod(p_, &end);
        if (end == p_ || (*end != ' ' && *end != '\0')) return false;
        *out = v;
        p_ = end;
        return true;
    }
    // The rest after one blank.
    bool rest(std::string* out) {
        // Takes blanks along with the text, which is why the name has to be the last field of an
        // item line.
        if (*p_ != ' ') return false;
        *out = p_ + 1;
        return true;
    }
    bool at_end() const { return *p_ == '\0'; }

private:
    const char* p_;
};

// The items' names as the record gives them; a hole's from its group and number.
bool item_line(const std::string& line, KeptItem* item) {
    Fields f(line);
    return f.integer(&item->feature) && f.integer(&item->geom) && f.integer(&item->group) &&
           f.integer(&item->number) && f.real(&item->diameter) && f.real(&item->position[0]) &&
           f.real(&item->position[1]) && f.real(&item->position[2]) && f.rest(&item->name);
}

Identity identity_of(const ListedItem& item) { return {item.feature.id, item.geom_item.id}; }

// Works on a copy so that the last unit can be forced to zero: the conversion then ends even if
// the name fills its whole array.
std::string narrow_name(const KelName name) {
    KelName copy;
    std::memcpy(copy, name, sizeof copy);
    copy[KEL_NAME_SIZE - 1] = 0;
    // Four bytes for each wide unit and one for the terminator.
    char narrow[4 * KEL_NAME_SIZE + 1];
    wide_to_narrow(narrow, sizeof narrow, copy);
    // A line ends the item: a name is kept on it.
    for (char* c = narrow; *c != '\0'; ++c)
        if (*c == '\n' || *c == '\r') *c = ' ';
    return narrow;
}

void set_item_name(ListedItem* item, const std::string& name) { narrow_to_wide(item->name, KEL_NAME_SIZE, name.c_str()); }

KeptItem kept_item(const ListedItem& item, int32_t group, int32_t number) {
    KeptItem k;
    k.feature = item.feature.id;
    k.geom = item.geom_item.id;
    k.group = group;
    k.number = number;
    k.diameter = item.diameter;
    for (int i = 0; i < 3; ++i) k.position[i] = item.position[i];
    k.name = narrow_name(item.name);
    return k;
}

// A null array or a failed size call counts as empty, so the loops over items never touch the
// pointer.
int32_t item_count(const HoleListing* listing) {
    int32_t count = 0;
    if (listing->items == nullptr || KelArraySizeGet(listing->items, &count) != KEL_TK_NO_ERROR) return 0;
    return count;
}

}  // namespace

// Groups are written before items because the parser checks each hole against groups it has
// already read.
std::string kept_names_format(const KeptNames& r) {
    std::string out = "KEPT " + std::to_string(kKeptVersion) + " " + std::to_string(r.item_type) + " " +
                      std::to_string(r.naming) + "\n";
    for (const KeptGroup& g : r.groups) out += "G " + number_text(g.diameter) + " " + std::to_string(g.highest) + "\n";
    for (const KeptItem& i : r.items) {
        out += "I " + std::to_string(i.feature) + " " + std::to_string(i.geom) + " " + std::to_string(i.group) + " " +
               std::to_string(i.number) + " " + number_text(i.diameter) + " " + number_text(i.position[0]) + " " +
               number_text(i.position[1]) + " " + number_text(i.position[2]) + " " + i.name + "\n";
    }
    return out;
}

// Builds into a local record and moves it to *out only at the end, so a refused text leaves *out
// as it was.
int kept_names_parse(const std::string& text, int32_t item_type, int32_t naming, KeptNames* out) {
    KeptNames r;
    r.item_type = item_type;
    r.naming = naming;
    std::set<Identity> identities;
    std::set<std::pair<int32_t, int32_t>> names;
    std::size_t at = 0;
    bool header = false;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Every line ends with its newline: a record cut short is damaged.
        if (end == std::string::npos) return 0;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!header) {
            // A first line that does not start with KEPT becomes an empty string, on which the
            // first integer read fails.
            const std::string fields = line.size() > 4 && line.compare(0, 4, "KEPT") == 0 ? line.substr(4) : std::string();
            Fields f(fields);
            int32_t version = 0, type = 0, stored_naming = 0;
            if (!(f.integer(&version) && f.integer(&type) && f.integer(&stored_naming) && f.at_end())) return 0;
            if (version != kKeptVersion || type != item_type) return 0;
            // Naming matters only for holes. A datum record written under another naming is
            // accepted and takes on the naming passed in.
            if (item_type == kListHoles && stored_naming != naming) return 0;
            header = true;
        } else if (line.compare(0, 1, "G") == 0) {
            KeptGroup g;
            // Needs a named string: Fields would be left pointing into a temporary.
            const std::string fields = line.substr(1);
            Fields f(fields);
            if (!(f.real(&g.diameter) && f.integer(&g.highest) && f.at_end())) return 0;
            // Groups come before items, and only hole listings have them.
            if (item_type != kListHoles || !r.items.empty() || g.highest < 0 ||
                r.groups.size() >= static_cast<std::size_t>(kMaxStoredLabels))
                return 0;
            r.groups.push_back(g);
        } else if (line.compare(0, 1, "I") == 0) {
            KeptItem i;
            if (!item_line(line.substr(1), &i)) return 0;
            if (r.items.size() >= static_cast<std::size_t>(kMaxStoredLabels)) return 0;
            // Two lines for one item would leave it unclear which name it keeps.
            if (!identities.insert({i.feature, i.geom}).second) return 0;
            if (item_type == kListHoles) {
                // The number must be one the group has given. With a highest of 3, numbers 1 to 3
                // pass and 4 is refused, since the group would later hand out 4 as new.
                if (i.group < 0 || static_cast<std::size_t>(i.group) >= r.groups.size() || i.number < 1 ||
                    i.number > r.groups[static_cast<std::size_t>(i.group)].highest)
                    return 0;
                if (naming == kNamingNumerical && i.group != 0) return 0;
                if (!names.insert({i.group, i.number}).second) return 0;
                // The name is rebuilt from group and number, so a changed name text in the record
                // has no effect on a hole.
                i.name = hole_name(naming, i.group, i.number);
            } else if (i.group != 0 || i.number != 0) {
                return 0;
            }
            if (i.name.size() >= 4 * KEL_NAME_SIZE) return 0;
            r.items.push_back(std::move(i));
        } else {
            return 0;
        }
    }
    // Reached with no header only when the text is empty.
    if (!header) return 0;
    *out = std::move(r);
    return 1;
}

// Works backwards from names to groups and numbers. One name that does not read gives 0 and leaves
// *out untouched, as the record is again built locally.
int kept_names_of(const HoleListing* listing, KeptNames* out) {
    KeptNames r;
    r.item_type = listing->item_type;
    r.naming = listing->settings != nullptr ? listing->settings->naming : kDefaultSettings.naming;
    const int32_t count = item_count(listing);
    const auto* items = static_cast<const ListedItem*>(listing->items);
    for (int32_t k = 0; k < count; ++k) {
        int32_t group = 0;
        int32_t number = 0;
        if (r.item_type == kListHoles) {
            const std::string name = narrow_name(items[k].name);
            if (r.naming == kNamingNumerical) {
                char* end = nullptr;
                errno = 0;
                const long v = std::strtol(name.c_str(), &end, 10);
                if (end == name.c_str() || *end != '\0' || errno == ERANGE || v < 1 || v > INT32_MAX) return 0;
                number = static_cast<int32_t>(v);
            } else if (!alphanumeric_name_parse(name.c_str(), &group, &number)) {
                return 0;
            }
            if (group >= kMaxStoredLabels) return 0;
            // Items may reach groups in any order. If the first name belongs to group 2, three
            // groups are made, and 0 and 1 wait with highest 0.
            if (static_cast<std::size_t>(group) >= r.groups.size()) r.groups.resize(static_cast<std::size_t>(group) + 1, KeptGroup{NAN, 0});
            KeptGroup& g = r.groups[static_cast<std::size_t>(group)];
            // The first item of a group sets its diameter. This test must precede the update of
            // highest, which ends the waiting state.
            if (g.highest == 0) g.diameter = items[k].diameter;
            if (number > g.highest) g.highest = number;
        }
        r.items.push_back(kept_item(items[k], group, number));
    }
    // A group no item opened (which ordinary naming never leaves) matches no diameter.
    for (KeptGroup& g : r.groups)
        if (g.highest == 0) g.diameter = 0.0;
    *out = std::move(r);
    return 1;
}

// Starts from a copy of the recorded groups, then goes through the items in table order, so new
// numbers follow that order. Names are written into the listing; the record passed in is not
// changed.
KeptNames kept_names_apply(const KeptNames& record, HoleListing* listing, std::vector<ItemChange>* changes) {
    KeptNames next;
    next.item_type = record.item_type;
    next.naming = record.naming;
    next.groups = record.groups;
    const bool holes = record.item_type == kListHoles;
    // Numerical naming always uses group 0, but a listing recorded without items has no groups;
    // without this one the index below would be out of range.
    if (holes && record.naming == kNamingNumerical && next.groups.empty()) next.groups.push_back(KeptGroup{0.0, 0});

    std::map<Identity, std::size_t> recorded;
    for (std::size_t i = 0; i < record.items.size(); ++i) recorded[{record.items[i].feature, record.items[i].geom}] = i;
    std::set<std::size_t> seen;

    const int32_t count = item_count(listing);
    auto* items = static_cast<ListedItem*>(listing->items);
    for (int32_t k = 0; k < count; ++k) {
        ListedItem& item = items[k];
        auto found = recorded.find(identity_of(item));
        const KeptItem* old = nullptr;
        // A recorded entry serves one item only. A second item with the same ids is treated as
        // new, so no name is shared.
        if (found != recorded.end() && seen.insert(found->second).second) old = &record.items[found->second];

        ItemChange change{};
        change.new_diameter = item.diameter;
        for (int i = 0; i < 3; ++i) change.new_position[i] = item.position[i];
        if (old != nullptr) {
            change.old_diameter = old->diameter;
            for (int i = 0; i < 3; ++i) change.old_position[i] = old->position[i];
        }
        int32_t group = 0;
        int32_t number = 0;
        const bool resized = holes && old != nullptr && !same_diameter(old->diameter, item.diameter);
        // A numerical name says nothing about diameter, so a resized hole keeps its number there.
        // With lettered naming it must move to the group of its new diameter.
        if (holes && old != nullptr && (!resized || record.naming == kNamingNumerical)) {
            group = old->group;
            number = old->number;
        } else if (holes) {
            // The next number of the group opened for this diameter, or a group never used before.
            if (record.naming != kNamingNumerical) {
                group = -1;
                // Searches the growing list, so two new holes of one new diameter share the group
                // the first opens. Groups with highest 0 are skipped: their diameter was never set
                // by a hole.
                for (std::size_t g = 0; g < next.groups.size() && group < 0; ++g)
                    if (next.groups[g].highest > 0 && same_diameter(next.groups[g].diameter, item.diameter))
                        group = static_cast<int32_t>(g);
                if (group < 0) {
                    group = static_cast<int32_t>(next.groups.size());
                    next.groups.push_back(KeptGroup{item.diameter, 0});
                }
            }
            // Taken after the push above, which may move the vector's elements. Say groups 0 and 1
            // hold 0.25 with highest 3 and 0.5 with highest 2: a hole resized from 0.25 to 0.5
            // becomes group 1, number 3, while a new 0.75 hole opens group 2 with number 1.
            KeptGroup& g = next.groups[static_cast<std::size_t>(group)];
            // A group that gave every number it has takes no more: the item keeps the ordinary name.
            if (g.highest < INT32_MAX) number = ++g.highest;
        }
        if (holes && number > 0) set_item_name(&item, hole_name(record.naming, group, number));
        // A datum item is named by the model; one whose name the host did not give keeps the last.
        if (!holes && old != nullptr && item.name[0] == 0) set_item_name(&item, old->name);
        // Recorded only after naming, so the next record holds the name the item now bears.
        next.items.push_back(kept_item(item, group, number));

        change.name = next.items.back().name;
        if (old == nullptr) {
            change.kind = ItemChange::Kind::added;
            changes->push_back(change);
            continue;
        }
        change.old_name = old->name;
        if (resized) {
            change.kind = ItemChange::Kind::resized;
            changes->push_back(change);
        }
        // Added for every matched item, even one that stayed put or was already listed as resized.
        // change_report drops it when both positions print alike.
        change.kind = ItemChange::Kind::moved;
        changes->push_back(change);
    }
    // Recorded items that no listed item claimed are gone. They leave the next record, but their
    // groups keep the highest number, so the names are not given again.
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        if (seen.count(i) != 0) continue;
        const KeptItem& old = record.items[i];
        ItemChange change{};
        change.kind = ItemChange::Kind::removed;
        change.name = old.name;
        change.old_diameter = old.diameter;
        for (int c = 0; c < 3; ++c) change.old_position[c] = old.position[c];
        changes->push_back(change);
    }
    return next;
}

namespace {

std::string fixed(double v, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), v);
    return text;
}

// The coordinates a chart of the kind shows: X and Y, and Z for datum points.
std::string coordinates(const double p[3], int32_t item_type, int32_t decimals) {
    std::string out = "X " + fixed(p[0], decimals) + " Y " + fixed(p[1], decimals);
    if (item_type == kListDatumPoints) out += " Z " + fixed(p[2], decimals);
    return out;
}

}  // namespace

// Collects the change lines first, because whether a heading is needed depends on whether any line
// remains after unseen moves are dropped.
std::vector<std::string> change_report(int32_t n, int32_t item_type, int32_t decimals, bool record_read,
                                       const std::vector<ItemChange>& changes) {
    std::vector<std::string> lines;
    const bool holes = item_type == kListHoles;
    for (const ItemChange& c : changes) {
        switch (c.kind) {
            case ItemChange::Kind::added:
                lines.push_back("added    " + c.name + (holes ? "  dia " + fixed(c.new_diameter, decimals) : "") + "  at " +
                                coordinates(c.new_position, item_type, decimals));
                break;
            case ItemChange::Kind::removed:
                lines.push_back("removed  " + c.name + (holes ? "  dia " + fixed(c.old_diameter, decimals) : "") +
                                "  at " + coordinates(c.old_position, item_type, decimals));
                break;
            case ItemChange::Kind::resized:
                lines.push_back("resized  " + c.old_name + " -> " + c.name + "  dia " + fixed(c.old_diameter, decimals) +
                                " -> " + fixed(c.new_diameter, decimals));
                break;
            case ItemChange::Kind::moved: {
                // Compares the printed texts, not the numbers. At three decimals a move from
                // 1.0001 to 1.0002 prints 1.000 twice and is left out, while 1.0004 to 1.0006
                // prints 1.000 and 1.001 and is reported. Z counts only for datum points.
                const std::string from = coordinates(c.old_position, item_type, decimals);
                const std::string to = coordinates(c.new_position, item_type, decimals);
                // A move the chart cannot show is none.
                if (from != to) lines.push_back("moved    " + c.name + "  from " + from + " to " + to);
                break;
            }
        }
    }
    // An unread record is reported even without changes, since the user has to learn that names
    // may differ.
    if (record_read && lines.empty()) return lines;
    std::vector<std::string> out;
    out.push_back("Changes to listing " + std::to_string(n) + " since it was last written");
    if (!record_read)
        out.push_back("The names kept for listing " + std::to_string(n) +
                      " could not be read: its items are named as a new listing's.");
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}
