// Drawings whose stored listings were damaged, or whose tables and labels were edited by hand: Update
// and Delete finish at once, touch nothing that is not the listing's, and leave every other listing
// whole, still rebuilt and removed as it should be.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "holetable/storage.h"
#include "tests/holetable/listing_drawing.h"
#include "tests/holetable/run_addin.h"

namespace {

using namespace listing_drawing;

// The plate's holes, a datum feature, two top views of the plate, and what the drafter drew by hand
// before any listing: a title block (a table of two columns, a shape no listing has) and two notes.
json plate_drawing() {
    const json features = {hole(10, 4.0, 0, 0), hole(12, 4.0, 10, 0), hole(14, 6.0, 20, 0),
                           {{"id", 300},
                            {"type", 931},
                            {"points", {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}},
                                        {{"id", 302}, {"name", "PNT1"}, {"at", {4, 5, 6}}}}}}};
    auto note = [](int id, const std::string& text, const json& extra = json::object()) {
        json n = {{"id", id}, {"lines", {{{{"text", text}}}}}, {"position", {5, 5, 0}}, {"shown", true}};
        for (const auto& [k, v] : extra.items()) n[k] = v;
        return n;
    };
    const json extra = {
        {"views",
         {{{"id", 1}, {"name", "TOP"}, {"model", "PLATE"}, {"origin", {100, 100}}},
          {{"id", 2}, {"name", "FRONT"}, {"model", "PLATE"}, {"orientation", "front"}, {"origin", {100, 300}}},
          {{"id", 4}, {"name", "TOP2"}, {"model", "PLATE"}, {"origin", {300, 300}}}}},
        {"tables",
         {{{"id", 1},
           {"corner", {400, 50, 0}},
           {"widths", {10, 10}},
           {"heights", {1, 1}},
           {"cells", {{1, 2}, {3, nullptr}}},
           {"displayed", true}}}},
        {"notes",
         {note(1, "REV"), note(2, "DATE"), note(3, "A"), note(4, "DO NOT SCALE"),
          note(5, "SEE DETAIL", {{"view", 1}})}},
        {"next_table_id", 2},
        {"next_note_id", 6}};
    return scenario(features, "0 3 -1.000000 2 1 -1", json::array(), extra);
}

// Listing 1: the three holes in TOP over tables 2 and 3 (two rows a table); listing 2: the datum
// points in TOP, table 4; listing 3: the holes again in TOP2, tables 5 and 6.
const json& created() {
    static const json drawing = [] {
        json steps = concat({create("Holes", "TOP", "CS0", {{20, 400}, {80, 400}}),
                             create("Datum Points", "TOP", "CS0", {{140, 400}}),
                             create("Holes", "TOP2", "CS0", {{200, 400}, {260, 400}})});
        json sc = plate_drawing();
        sc["script"] = leave(steps);
        auto s = addin::run(sc.dump());
        EXPECT_RAN_OK(s);
        return json::parse(s.drawing_json());
    }();
    return drawing;
}

json& drawing_model(json& state) {
    for (auto& m : state["models"])
        if (m["type"] == "drawing") return m;
    throw std::runtime_error("no drawing");
}

json& slot_of(json& state, const std::string& name) {
    for (auto& cls : drawing_model(state)["extdata"])
        for (auto& sl : cls["slots"])
            if (sl["name"] == name) return sl;
    throw std::runtime_error("no slot " + name);
}

// The eight numbers of listing n's record; zeros when it is not stored.
std::vector<long> record_fields(const json& state, int n) {
    json copy = state;
    std::vector<long> f;
    for (auto& cls : drawing_model(copy).value("extdata", json::array()))
        for (auto& sl : cls["slots"])
            if (sl["name"] == "L" + std::to_string(n) + "P" && sl["value"].is_string()) {
                std::istringstream in(sl["value"].get<std::string>());
                for (long v; in >> v;) f.push_back(v);
            }
    f.resize(8);
    return f;
}

// Listing n's record with some of its eight fields replaced.
std::function<void(json&)> record(int n, std::map<int, long> fields) {
    return [n, fields](json& state) {
        std::vector<long> f = record_fields(state, n);
        for (const auto& [i, v] : fields) f[static_cast<std::size_t>(i)] = v;
        std::string text;
        for (long v : f) text += (text.empty() ? "" : " ") + std::to_string(v);
        slot_of(state, "L" + std::to_string(n) + "P")["value"] = text;
    };
}
std::function<void(json&)> slot_value(const std::string& name, json value, int type = 3) {
    return [name, value, type](json& state) {
        json& sl = slot_of(state, name);
        sl["type"] = type;
        sl["value"] = value;
    };
}
long field(int n, int i) { return record_fields(created(), n)[static_cast<std::size_t>(i)]; }
// The note of a cell of the created drawing.
long cell_note(long table, int row, int column) {
    json d = created();
    for (const auto& t : drawing_model(d)["tables"])
        if (t["id"] == table) return t["cells"][row - 1][column - 1].get<long>();
    throw std::runtime_error("no table " + std::to_string(table));
}

// "At once", counted in work rather than in time, so that neither a loaded machine nor a slow build
// can decide it: a command on this drawing makes a few hundred host calls. A damaged record may have
// it look at every id a sound range can hold (the bounds below), a few calls each, but never walk a
// range without bound.
constexpr int64_t kCommandCallBudget = 4 * (kMaxStoredTables + kMaxStoredLabels) + 2000;

void expect_finished_at_once(const kelmar::Session& s, const json& steps) {
    EXPECT_LE(s.host_calls(), kCommandCallBudget) << steps.dump();
}

// Runs a script on a drawing; the command finishes at once.
kelmar::Session run_on(const json& state, const json& steps, const json& options = json::object()) {
    json sc = {{"script", leave(steps)}};
    if (!options.empty()) sc["options"] = options;
    auto s = addin::run(sc.dump(), state.dump());
    expect_finished_at_once(s, steps);
    EXPECT_RAN_OK(s);
    return s;
}
json update() { return command("Update", json::array()); }

// The drawing as Update leaves it undamaged: what every damaged drawing's other listings are held to.
const json& clean_update() {
    static const json drawing = json::parse(run_on(created(), update()).drawing_json());
    return drawing;
}
json remove(int table) { return command("Delete", json{{{"select", "dwg_table"}, {"table", table}}, {{"answer", "y"}}}); }

// The hand-made table and the notes of its cells.
constexpr long kHandMadeTable = 1;
const std::set<long> kHandMadeTableNotes = {1, 2, 3};

// What the drafter drew: the hand-made table with its cells, and every note of no listing's but those
// a damaged record claims: as its labels, or as the notes of the hand-made table it claims.
json hand_made(const json& state, const std::set<long>& claimed = {}) {
    json d = state;
    json& m = drawing_model(d);
    json out = {{"tables", json::array()}, {"notes", json::array()}};
    const bool table_claimed = claimed.count(*kHandMadeTableNotes.begin()) != 0;
    for (const auto& t : m.value("tables", json::array()))
        if (t["id"] == kHandMadeTable && !table_claimed) out["tables"].push_back(t);
    for (const auto& n : m.value("notes", json::array()))
        if (n["id"].get<int>() <= 5 && claimed.count(n["id"].get<long>()) == 0) out["notes"].push_back(n);
    return out;
}

// Listing n as the drafter sees it: its stored settings, its view, csys and kind, its tables' texts
// and its labels (text, place and view), or null when it is not stored.
json listing_of(const json& state, int n) {
    json d = state;
    json& m = drawing_model(d);
    json out;
    for (const auto& cls : m.value("extdata", json::array()))
        for (const auto& sl : cls["slots"]) {
            const std::string name = sl["name"];
            const std::string prefix = "L" + std::to_string(n);
            if (name == prefix + "SN" || name == prefix + "SP") out[name] = sl["value"];
        }
    if (out.is_null()) return out;
    std::vector<long> f = record_fields(d, n);
    out["record"] = {f[1], f[2], f[3]};
    std::map<long, json> notes;
    for (const auto& note : m.value("notes", json::array())) notes[note["id"].get<long>()] = note;
    for (const auto& t : m.value("tables", json::array())) {
        const long id = t["id"];
        if (id < f[4] || id > f[5]) continue;
        json rows = json::array();
        for (const auto& row : t["cells"]) {
            json cells = json::array();
            for (const auto& c : row) cells.push_back(c.is_null() ? "" : note_text(notes[c.get<long>()]));
            rows.push_back(cells);
        }
        out["tables"].push_back(rows);
    }
    for (long id = f[6]; id <= f[7] && id > 0; ++id) {
        if (!notes.count(id)) continue;
        const json& note = notes[id];
        out["labels"].push_back({note_text(note), note["position"], note.value("view", 0)});
    }
    return out;
}

const int kListings[] = {1, 2, 3};

// After the damage, Update and then Delete of every other listing: what is not the damaged
// listing's is as it is after the same commands on the drawing undamaged.
//
// A record that names exactly another listing's tables leaves two records that each may be the
// damaged one: neither takes the tables, so the twin is left as it is, neither rebuilt nor removed.
void expect_others_whole(const json& damaged, int victim, const json& options = json::object(), int twin = 0,
                         const std::set<long>& claimed = {}) {
    auto updated = run_on(damaged, update(), options);
    const json after = json::parse(updated.drawing_json());
    EXPECT_EQ(hand_made(after, claimed), hand_made(created(), claimed));
    if (twin != 0) {
        EXPECT_EQ(listing_of(after, twin), listing_of(damaged, twin)) << "twin " << twin;
    }
    for (int n : kListings) {
        if (n == victim || n == twin) continue;
        SCOPED_TRACE("listing " + std::to_string(n));
        EXPECT_EQ(listing_of(after, n), listing_of(clean_update(), n));
    }
    // The others still rebuild, and still go whole when deleted.
    const json rebuilt = json::parse(run_on(after, update()).drawing_json());
    for (int n : kListings) {
        if (n == victim || n == twin) continue;
        SCOPED_TRACE("listing " + std::to_string(n) + " deleted afterwards");
        const long table = record_fields(after, n)[4];
        if (table == 0) {
            ADD_FAILURE() << "listing " << n << " is lost";
            continue;
        }
        const json again = json::parse(run_on(after, concat({update(), remove(static_cast<int>(table))})).drawing_json());
        EXPECT_TRUE(listing_of(again, n).is_null());
        std::set<long> kept_tables, kept_notes;
        json d = again;
        for (const auto& t : drawing_model(d).value("tables", json::array())) kept_tables.insert(t["id"].get<long>());
        for (const auto& note : drawing_model(d).value("notes", json::array())) kept_notes.insert(note["id"].get<long>());
        const std::vector<long> f = record_fields(rebuilt, n);
        for (long id = f[4]; id <= f[5]; ++id) EXPECT_FALSE(kept_tables.count(id)) << "table " << id;
        for (long id = f[6]; id <= f[7] && id > 0; ++id) EXPECT_FALSE(kept_notes.count(id)) << "label " << id;
        EXPECT_EQ(hand_made(again, claimed), hand_made(created(), claimed));
        for (int other : kListings)
            if (other != n && other != victim && other != twin) {
                EXPECT_FALSE(listing_of(again, other).is_null());
            }
    }
}

struct Damage {
    const char* what;
    int victim;  // the listing whose stored record or tables are damaged
    std::function<void(json&)> damage;
    int twin = 0;  // the listing whose tables the damaged record names exactly
    // Drafter's notes that the damaged record names as its labels (no title or heading cell, no other
    // listing's label, within bounds), or the hand-made table that its range alone holds, with its
    // cells: the record decides, and they are rebuilt and removed as the listing's.
    std::set<long> claimed = {};
    // The listing whose label range the damaged record holds exactly: deleting the damaged listing
    // takes those labels too, and the next Update places them again.
    int label_twin = 0;
};

std::vector<Damage> damaged_records() {
    const long l1_first_label = field(1, 6), l1_last_label = field(1, 7), l3_last_label = field(3, 7);
    return {
        {"table range reversed", 1, record(1, {{4, 3}, {5, 2}})},
        {"table range enormous", 1, record(1, {{4, 1}, {5, 10000}})},
        {"table range to the last 32-bit id", 1, record(1, {{4, 1}, {5, 2147483647}})},
        {"table range over the hand-made table", 1, record(1, {{4, 1}}), 0, kHandMadeTableNotes},
        {"table range over other listings' tables", 3, record(3, {{4, 2}})},
        {"table range of another listing exactly", 1, record(1, {{4, 4}, {5, 4}}), 2},
        {"table range of another listing exactly, the datum listing's", 2, record(2, {{4, 2}, {5, 3}}), 1},
        {"label range reversed", 1, record(1, {{6, l1_last_label}, {7, l1_first_label}})},
        {"label range enormous", 1, record(1, {{6, 1}, {7, 100000}})},
        {"label range enormous upward", 3, record(3, {{7, 100000}})},
        // No heading cell lies above the last listing's labels: only the bound keeps the walk short.
        {"label range to the last 32-bit id", 3, record(3, {{7, 2147483647}})},
        {"label range of heading cells alone", 3, record(3, {{6, cell_note(2, 2, 1)}, {7, cell_note(2, 2, 4)}})},
        {"table and label ranges beyond any listing", 1, record(1, {{5, 20000}, {7, 200000}})},
        {"label range over the hand-made notes", 1, record(1, {{6, 1}})},
        {"label range of a hand-made note alone", 1, record(1, {{6, 4}, {7, 5}}), 0, {4, 5}},
        {"label range over other listings' tables and labels", 3, record(3, {{6, l1_first_label}})},
        {"label range of another listing exactly", 3, record(3, {{6, l1_first_label}, {7, l1_last_label}}), 0, {}, 1},
        {"labels given to a datum listing", 2, record(2, {{6, l1_first_label}, {7, l3_last_label}})},
        {"item type unknown", 1, record(1, {{3, 999}})},
        {"item type changed to datum points", 1, record(1, {{3, 931}})},
        {"coordinate system of no such id", 1, record(1, {{2, 12}})},
        {"view of another listing", 1, record(1, {{1, 4}})},
        {"view of no such id", 1, record(1, {{1, 99}})},
        {"record that does not parse", 1, slot_value("L1P", "0 1 5 911 2")},
        {"record of numbers beyond 32 bits", 1, slot_value("L1P", "0 1 5 911 2 99999999999 30 32")},
        {"record stored as an integer", 1, slot_value("L1P", 7, 1)},
        {"record text that is not UTF-16", 1, slot_value("L1P", json{{"utf16", {48, 32, 0xD800, 32, 49}}})},
        {"settings out of every range", 1, slot_value("L1SN", "0 99 1e30 -7 5 9")},
        {"settings that do not parse", 1, slot_value("L1SN", "zero three")},
        {"settings stored as a double", 1, slot_value("L1SN", 2.5, 2)},
        {"parameter names that change the tables' columns", 1, slot_value("L1SP", "DEPTH ")},
        {"parameter names too long and too many", 1,
         slot_value("L1SP", std::string(200, 'W') + " A B C D E F G H ")},
    };
}

TEST(CorruptedDrawingTest, DamagedRecordsHarmNothingElse) {
    for (const auto& c : damaged_records()) {
        SCOPED_TRACE(c.what);
        json damaged = created();
        c.damage(damaged);
        expect_others_whole(damaged, c.victim, json::object(), c.twin, c.claimed);
        // Deleting through a table the damaged record names removes nothing of anyone else's.
        for (long table : {1L, 2L, 4L, 5L}) {
            SCOPED_TRACE("delete through table " + std::to_string(table));
            json steps = command("Delete", json{{{"select", "dwg_table"}, {"table", table}}, {{"answer", "y"}}});
            json sc = {{"script", leave(steps)}};
            auto s = addin::run(sc.dump(), damaged.dump());
            expect_finished_at_once(s, steps);
            // A table that belongs to no listing asks nothing: the answer is then left over.
            const bool asked = !addin::lines_starting(s, "message \"USER Really delete listing?").empty();
            EXPECT_EQ(s.outcome(), asked ? kelmar::Outcome::ok : kelmar::Outcome::script_failed) << s.error();
            const json after = json::parse(s.drawing_json());
            EXPECT_EQ(hand_made(after, c.claimed), hand_made(created(), c.claimed));
            for (int n : kListings) {
                if (n == c.victim) continue;
                const json before = listing_of(damaged, n);
                const json now = listing_of(after, n);
                // Two records name the picked table alike: Delete takes the first of them, by number,
                // whole. The other keeps all but the tables that went with it.
                if (n == c.twin && !now.is_null()) {
                    json kept = now, was = before;
                    kept.erase("tables");
                    was.erase("tables");
                    EXPECT_EQ(kept, was) << "twin " << n;
                    continue;
                }
                if (n == c.label_twin && !now.is_null() && listing_of(after, c.victim).is_null()) {
                    json unlabelled = before;
                    unlabelled.erase("labels");
                    EXPECT_EQ(now, unlabelled) << "listing " << n;
                    const json rebuilt = json::parse(run_on(after, update()).drawing_json());
                    EXPECT_EQ(listing_of(rebuilt, n)["labels"], listing_of(clean_update(), n)["labels"]);
                    continue;
                }
                // The others are untouched.
                if (!now.is_null()) {
                    EXPECT_EQ(now, before) << "listing " << n;
                    continue;
                }
                // The listing picked is gone whole.
                const std::vector<long> f = record_fields(damaged, n);
                json d = after;
                for (const auto& t : drawing_model(d).value("tables", json::array()))
                    EXPECT_FALSE(t["id"] >= f[4] && t["id"] <= f[5]) << "table " << t["id"];
                for (const auto& note : drawing_model(d).value("notes", json::array()))
                    EXPECT_FALSE(note["id"] >= f[6] && note["id"] <= f[7]) << "label " << note["id"];
            }
        }
    }
}

// Every command finds the listings as Create decides which numbers are taken: a damaged count hides
// none of them from Update, Delete or the one-view rule.
TEST(CorruptedDrawingTest, ListingCountsOutOfRange) {
    struct Case {
        const char* what;
        json value;
        int type;
    } cases[] = {
        {"negative", -5, 1},
        {"beyond any drawing", 2147483647, 1},
        {"at what the readers reach", 10000, 1},
        {"below the listings stored", 1, 1},
        {"stored as a text", "3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json damaged = created();
        slot_value("NL", c.value, c.type)(damaged);
        const json after = json::parse(run_on(damaged, update()).drawing_json());
        for (int n : kListings) EXPECT_EQ(listing_of(after, n), listing_of(clean_update(), n)) << "listing " << n;
        auto refused = run_on(damaged, command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                {{"select", "csys"}, {"view", "TOP2"}, {"csys", "CS0"}},
                                                                {{"select", "csys"}, {"cancel", true}}}));
        EXPECT_EQ(addin::lines_starting(refused, "message \"USER One view may not host").size(), 2u);
        const json deleted = json::parse(run_on(damaged, remove(5)).drawing_json());
        EXPECT_TRUE(listing_of(deleted, 3).is_null());
        for (int n : {1, 2}) EXPECT_EQ(listing_of(deleted, n), listing_of(damaged, n)) << "listing " << n;
    }
}

// A new listing in a drawing whose count is damaged gets a number of its own, above every listing
// stored and within what the readers reach: it never writes over the defaults or another listing,
// and every listing stays found by Update and Delete.
TEST(CorruptedDrawingTest, CreateAfterADamagedCountTakesAFreeNumber) {
    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        json nl;  // the count after the Create, null when it stores nothing
    } cases[] = {
        {"negative", slot_value("NL", -5, 1), 4},
        {"stored as a text", slot_value("NL", "3", 3), 4},
        {"below the listings stored", slot_value("NL", 1, 1), 4},
        {"past what the readers reach", slot_value("NL", 2147483647, 1), 4},
        {"at what the readers reach", slot_value("NL", 10000, 1), 4},
        {"with listing 10000 stored",
         [](json& state) {
             slot_value("NL", 10000, 1)(state);
             for (auto& cls : drawing_model(state)["extdata"])
                 cls["slots"].push_back({{"name", "L10000SN"}, {"id", 90}, {"type", 3}, {"value", "0 3 -1.000000 -1 1 -1"}});
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json damaged = created();
        c.damage(damaged);
        json before = damaged;
        // No number left: the user is told so at once, and nothing is asked, drawn or stored.
        auto s = run_on(damaged, c.nl.is_null() ? command("Create", json::array())
                                                : create("Datum Points", "TOP", "CS0", {{300, 400}}));
        const json after = json::parse(s.drawing_json());
        EXPECT_EQ(slot(s, "DSN"), slot_of(before, "DSN")["value"]);
        for (int n : kListings) EXPECT_EQ(listing_of(after, n), listing_of(before, n)) << "listing " << n;
        const auto refusal = addin::lines_starting(s, "message \"USER No listing number is left");
        EXPECT_EQ(refusal.size(), c.nl.is_null() ? 1u : 0u);
        if (c.nl.is_null()) {
            EXPECT_TRUE(addin::lines_starting(s, "menu \"List Type\"").empty());
            json a = after, b = before;
            EXPECT_TRUE(drawing_model(a)["tables"] == drawing_model(b)["tables"]);
            EXPECT_TRUE(drawing_model(a)["notes"] == drawing_model(b)["notes"]);
            EXPECT_TRUE(drawing_model(a)["extdata"][0]["slots"] == drawing_model(b)["extdata"][0]["slots"]);
            continue;
        }
        EXPECT_EQ(slot(s, "NL"), c.nl);
        EXPECT_FALSE(slot(s, "L4P").is_null());
        // Every listing is found again: the one-view rule refuses a further hole listing in TOP and in
        // TOP2, and Delete removes the new listing through its table.
        const long table = record_fields(after, 4)[4];
        auto again = run_on(after, concat({command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                    {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                    {{"select", "csys"}, {"view", "TOP2"}, {"csys", "CS0"}},
                                                                    {{"select", "csys"}, {"cancel", true}}}),
                                           remove(static_cast<int>(table))}));
        EXPECT_EQ(addin::lines_starting(again, "message \"USER One view may not host").size(), 2u);
        EXPECT_TRUE(listing_of(json::parse(again.drawing_json()), 4).is_null());
    }
}

// A damaged label range inside another listing's: either may be the damaged one, and both are trusted
// where no table cell lies inside, so that no label of either stays behind for good.
TEST(CorruptedDrawingTest, LabelRangesThatMeetLeaveNoLabelBehind) {
    const long l1_first = field(1, 6), l1_last = field(1, 7);
    json damaged = created();
    record(3, {{6, l1_first + 1}, {7, l1_first + 1}})(damaged);
    auto labels_outside_ranges = [](const json& state) {
        json d = state;
        std::set<long> cells;
        for (const auto& t : drawing_model(d)["tables"])
            for (const auto& row : t["cells"])
                for (const auto& c : row)
                    if (c.is_number_integer()) cells.insert(c.get<long>());
        std::vector<long> out;
        for (const auto& note : drawing_model(d)["notes"]) {
            const long id = note["id"];
            bool in_range = id <= 5;  // the drafter's own
            for (int n : kListings) {
                const std::vector<long> f = record_fields(d, n);
                in_range = in_range || (f[3] == 911 && f[6] <= id && id <= f[7]);
            }
            if (cells.count(id) == 0 && !in_range) out.push_back(id);
        }
        return out;
    };
    const json updated = json::parse(run_on(damaged, update()).drawing_json());
    EXPECT_EQ(listing_of(updated, 1), listing_of(clean_update(), 1));
    EXPECT_EQ(listing_of(updated, 3)["tables"], listing_of(clean_update(), 3)["tables"]);
    // Listing 3's own labels were in no range before the damage was done.
    const std::vector<long> orphans_before = labels_outside_ranges(damaged);
    EXPECT_EQ(labels_outside_ranges(updated), orphans_before);
    // Deleting the healthy listing takes every label of its range.
    const json deleted = json::parse(run_on(damaged, remove(2)).drawing_json());
    json d = deleted;
    for (const auto& note : drawing_model(d)["notes"])
        EXPECT_FALSE(note["id"] >= l1_first && note["id"] <= l1_last) << "label " << note["id"];
}

// A damaged label range that meets another listing's and holds item cells of a table: it is not
// trusted, so Delete of its listing takes no cell of the other listing's table with the labels.
TEST(CorruptedDrawingTest, LabelRangesThatMeetAroundATablesCellsAreNotTrusted) {
    // The last cell written before listing 3's labels: an item cell of its table 6, below any heading.
    long last_cell = 0;
    json d = created();
    for (const auto& t : drawing_model(d)["tables"])
        if (t["id"] == 6)
            for (const auto& row : t["cells"])
                for (const auto& c : row)
                    if (c.is_number_integer()) last_cell = std::max(last_cell, c.get<long>());
    ASSERT_EQ(last_cell + 1, field(3, 6)) << "listing 3's labels follow its table's cells";
    json damaged = created();
    record(1, {{6, last_cell}, {7, field(3, 6)}})(damaged);
    const json deleted = json::parse(run_on(damaged, remove(2)).drawing_json());
    EXPECT_TRUE(listing_of(deleted, 1).is_null());
    EXPECT_EQ(listing_of(deleted, 3), listing_of(created(), 3)) << "listing 3 keeps every cell and label";
}

// Label fields no Create writes, as an emptied listing of another writer may have stored them: the
// listing stays, its tables are rebuilt and removed as any listing's, and its labels are left alone.
TEST(CorruptedDrawingTest, LabelFieldsNoCreateWritesLeaveTheListing) {
    for (const auto& labels : {std::pair<long, long>{31, 200000}, std::pair<long, long>{-3, 36}}) {
        SCOPED_TRACE(std::to_string(labels.first) + " " + std::to_string(labels.second));
        json damaged = created();
        record(1, {{6, labels.first}, {7, labels.second}})(damaged);
        auto refused = run_on(damaged, command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                {{"select", "csys"}, {"cancel", true}}}));
        EXPECT_EQ(addin::lines_starting(refused, "message \"USER One view may not host").size(), 1u);
        const json after = json::parse(run_on(damaged, update()).drawing_json());
        EXPECT_EQ(hand_made(after), hand_made(created()));
        EXPECT_EQ(listing_of(after, 1)["tables"], listing_of(clean_update(), 1)["tables"]);
        for (int n : {2, 3}) EXPECT_EQ(listing_of(after, n), listing_of(clean_update(), n)) << "listing " << n;
        const json deleted = json::parse(run_on(damaged, remove(2)).drawing_json());
        EXPECT_TRUE(listing_of(deleted, 1).is_null());
        EXPECT_EQ(hand_made(deleted), hand_made(created()));
        for (int n : {2, 3}) EXPECT_EQ(listing_of(deleted, n), listing_of(damaged, n)) << "listing " << n;
    }
}

// Tables and labels edited by hand are the listing's still: Update rebuilds it as it would the
// untouched drawing.
TEST(CorruptedDrawingTest, HandEditsStillRebuild) {
    const long l1_label = field(1, 6);
    auto drop_note = [](json& m, long id) {
        auto& notes = m["notes"];
        for (auto it = notes.begin(); it != notes.end(); ++it)
            if ((*it)["id"] == id) {
                notes.erase(it);
                return;
            }
    };
    // The drafter types into a cell: the host gives the cell a new note.
    auto type_into = [](json& state, int table, int row, int column, const std::string& text) {
        json& m = drawing_model(state);
        const long id = m["next_note_id"].get<long>();
        m["next_note_id"] = id + 1;
        m["notes"].push_back({{"id", id}, {"lines", {{{{"text", text}}}}}, {"position", {0, 0, 0}}, {"shown", true}});
        for (auto& t : m["tables"])
            if (t["id"] == table) t["cells"][row - 1][column - 1] = id;
    };
    struct Typed {
        int table, row, column;
        const char* text;
    };
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::vector<Typed> stays = {};  // typed cells an Update leaves as they are
    } cases[] = {
        {"text typed into the corner cell and an empty title cell",
         [&](json& state) {
             type_into(state, 2, 1, 1, "REV B");
             type_into(state, 3, 1, 4, "CHECKED");
         },
         {{2, 1, 1, "REV B"}, {3, 1, 4, "CHECKED"}}},
        {"text typed into item cells", [&](json& state) {
             type_into(state, 2, 3, 2, "12.5");
             type_into(state, 3, 3, 1, "X9");
         }},
        {"a row added to the last table, text typed into it",
         [&](json& state) {
             for (auto& t : drawing_model(state)["tables"])
                 if (t["id"] == 3) {
                     t["cells"].push_back({nullptr, nullptr, nullptr, nullptr});
                     t["heights"].push_back(1.0);
                 }
             type_into(state, 3, 4, 1, "EXTRA");
         }},
        {"a row removed",
         [&](json& state) {
             json& m = drawing_model(state);
             for (auto& t : m["tables"])
                 if (t["id"] == 2) {
                     for (const auto& c : t["cells"].back())
                         if (!c.is_null()) drop_note(m, c.get<long>());
                     t["cells"].erase(t["cells"].size() - 1);
                     t["heights"].erase(t["heights"].size() - 1);
                 }
         }},
        {"cells emptied: an item's and the view name",
         [&](json& state) {
             json& m = drawing_model(state);
             for (auto& t : m["tables"])
                 if (t["id"] == 2)
                     for (json* cell : {&t["cells"][0][2], &t["cells"][2][1], &t["cells"][3][3]}) {
                         drop_note(m, cell->get<long>());
                         *cell = nullptr;
                     }
         }},
        {"a label deleted", [&](json& state) { drop_note(drawing_model(state), l1_label); }},
        {"a label moved",
         [&](json& state) {
             for (auto& n : drawing_model(state)["notes"])
                 if (n["id"] == l1_label) n["position"] = {7, 7, 0};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json edited = created();
        c.edit(edited);
        const json after = json::parse(run_on(edited, update()).drawing_json());
        EXPECT_EQ(hand_made(after), hand_made(created()));
        for (int n : kListings) {
            json expected = listing_of(clean_update(), n);
            for (const Typed& t : c.stays)
                if (n == 1) expected["tables"][t.table - 2][t.row - 1][t.column - 1] = t.text;
            EXPECT_EQ(listing_of(after, n), expected) << "listing " << n;
        }
        expect_others_whole(edited, 1);
        // The listing is still found: a second hole listing in its view is refused, and Delete removes
        // it through either of its tables.
        auto refused = run_on(edited, command("Create", json{{{"menu", "List Type"}, {"pick", "Holes"}},
                                                                {{"select", "csys"}, {"view", "TOP"}, {"csys", "CS0"}},
                                                                {{"select", "csys"}, {"cancel", true}}}));
        EXPECT_EQ(addin::lines_starting(refused, "message \"USER One view may not host").size(), 1u);
        for (int table : {2, 3}) {
            const json deleted = json::parse(run_on(edited, remove(table)).drawing_json());
            EXPECT_TRUE(listing_of(deleted, 1).is_null()) << "through table " << table;
            json d = deleted;
            for (const auto& t : drawing_model(d)["tables"]) EXPECT_TRUE(t["id"] != 2 && t["id"] != 3) << t["id"];
            std::set<long> notes;
            for (const auto& note : drawing_model(d)["notes"]) notes.insert(note["id"].get<long>());
            for (long id = field(1, 6); id <= field(1, 7); ++id) EXPECT_EQ(notes.count(id), 0u) << "label " << id;
        }
    }
}

// A table of a listing deleted by hand: the rest of the listing takes its items, and nothing else
// moves.
TEST(CorruptedDrawingTest, ATableDeletedByHand) {
    const json edited = json::parse(run_on(created(), json{{{"edit", "delete_table"}, {"table", 2}}}).drawing_json());
    auto s = run_on(edited, update());
    EXPECT_EQ(names_by_table(tables(s)),
              (std::vector<std::vector<std::string>>{{}, {"A1", "A2", "B1"}, {"PNT0", "PNT1"}, {"A1", "A2"}, {"B1"}}));
    expect_others_whole(edited, 1);
}

// A host that hands texts back without their terminator reads the same listings.
TEST(CorruptedDrawingTest, TextsWithoutTerminator) {
    const json after =
        json::parse(run_on(created(), update(), json{{"extdata_text_terminated", false}}).drawing_json());
    for (int n : kListings) EXPECT_EQ(listing_of(after, n), listing_of(clean_update(), n)) << "listing " << n;
}

}  // namespace
