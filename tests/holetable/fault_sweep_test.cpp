// Each host call of a command's story fails in turn, as the host fails that operation. Whatever failed,
// the add-in must return to the host, hand back the host's memory, use the host rightly, and leave a
// drawing that the commands allow.
//
// The short form fails every call of the short stories and every few calls of the long ones;
// HOLETABLE_FAULT_SWEEP=all fails every call of every story (scripts/fault_sweep.sh runs it under the
// sanitizers).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cmath>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "holetable/kept_names.h"
#include "host/src/core/fault_sweep.h"
#include "tests/common/build_paths.h"
#include "tests/holetable/drawing_invariants.h"
#include "tests/holetable/host_variant.h"
#include "tests/holetable/listing_drawing.h"

namespace {

using namespace listing_drawing;

// Maximum 2 rows, label height 2.5, with a DEPTH column.
constexpr const char* kDefaults = "0 3 2.500000 2 1 -1";

json plate_features() {
    json f = json::array();
    for (int k = 0; k < 5; ++k) {
        json params = k % 2 == 0 ? json{{"DEPTH", 5.0 + k}} : json::object();
        f.push_back(hole(10 + 2 * k, 4.0 + k, 10.0 * k, 5.0 * k, params));
    }
    f.push_back({{"id", 300},
                 {"type", 931},
                 {"points",
                  {{{"id", 301}, {"name", "PNT0"}, {"at", {1, 2, 3}}},
                   {{"id", 302}, {"name", "PNT1"}, {"at", {5, 1, 0}}},
                   {{"id", 303}, {"name", "PNT2"}, {"at", {2, 8, 0}}}}}});
    f.push_back({{"id", 310},
                 {"type", 926},
                 {"axes",
                  {{{"id", 311}, {"name", "A_1"}, {"ends", {{0, 0, 0}, {0, 0, 10}}}},
                   {{"id", 312}, {"name", "A_2"}, {"ends", {{5, 5, 0}, {5, 5, 10}}}}}}});
    return f;
}

// Beside the plate's holes, one equal to the first (4 mm, the same DEPTH) and one to the second (5 mm,
// no DEPTH): a counted chart has rows of two.
json counted_plate_features() {
    json f = plate_features();
    f.push_back(hole(30, 4.0, 50, 0, {{"DEPTH", 5.0}}));
    f.push_back(hole(32, 5.0, 60, 5));
    return f;
}

json plate_scenario(const json& steps, bool keep = false, bool counted = false) {
    json s = scenario(counted ? counted_plate_features() : plate_features(), kDefaults, leave(steps),
                      {{"sheet_factor", 2.0}});
    for (json& m : s["models"])
        if (m["type"] == "drawing")
            m["extdata"][0]["slots"].push_back({{"name", "DSP"}, {"id", 2}, {"type", 3}, {"value", "DEPTH "}});
    return with_extras(s, keep, counted);
}

json corners(int n) {
    json out = json::array();
    for (int t = 0; t < n; ++t) out.push_back({20 + 60 * t, 400});
    return out;
}

json pick(const std::string& menu, const std::string& button) { return {{"menu", menu}, {"pick", button}}; }

json setup_steps() {
    return command("Set Up", {pick("List Setup", "Num Decimals"), {{"answer", 2}},
                              pick("List Setup", "Label Size"), {{"answer", 2.5}},
                              pick("List Setup", "Max Rows"), {{"answer", 3}},
                              pick("List Setup", "Param Column"), pick("List Cols", "Add"), {{"answer", "depth"}},
                              pick("List Cols", "Add"), {{"answer", "x"}}, pick("List Cols", "Delete"),
                              {{"choose", "X"}}, pick("List Cols", "List"), pick("List Cols", "List Cols"),
                              pick("List Setup", "Hole Naming"), pick("Hole Naming", "Numerical"),
                              pick("List Setup", "Sort Setup"), pick("Sort Setup", "X"),
                              pick("Sort Setup", "Sort Setup"), pick("List Setup", "List Setup")});
}

json create_holes() { return create("Holes", "TOP", "CS0", corners(3)); }
json create_points() { return create("Datum Points", "TOP", "CS0", corners(2)); }
json create_axes() { return create("Datum Axes", "TOP", "CS0", corners(4)); }

json edit(const std::string& what, json fields) {
    fields["edit"] = what;
    fields["model"] = "PLATE";
    return fields;
}

// One working folder for every run of the process (the add-in writes "param.txt" by its bare name),
// removed when the process ends.
std::string scratch_dir() {
    namespace fs = std::filesystem;
    struct Scratch {
        fs::path dir = fs::temp_directory_path() / ("holetable_sweep_" + std::to_string(getpid()));
        Scratch() { fs::create_directories(dir); }
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.dir.string();
}

kelmar::Session session_of(json scenario, const std::string& start) {
    scenario["options"]["working_dir"] = scratch_dir();
    host_variant::apply(scenario);
    auto s = kelmar::Session::from_json(scenario.dump());
    if (!start.empty()) s.load_drawing_json(start);
    return s;
}


std::string create_both(bool keep, bool counted) {
    auto s = session_of(plate_scenario(concat({create_holes(), create_points()}), keep, counted), "");
    s.run(build_paths::holetable_addin());
    EXPECT_EQ(s.outcome(), kelmar::Outcome::ok) << s.error();
    return s.drawing_json();
}

// A drawing made by Create: a hole listing over three tables and a datum point listing, both in TOP;
// one for each setting of Keep names.
const std::string& created_drawing(bool keep, bool counted) {
    static std::map<std::pair<bool, bool>, std::string> drawings;
    const auto found = drawings.find({keep, counted});
    if (found != drawings.end()) return found->second;
    return drawings[{keep, counted}] = create_both(keep, counted);
}

// The kept names of each listing in a drawing file that has them, as they read.
std::map<int, KeptNames> kept_names_in(const std::string& state) {
    std::map<int, KeptNames> out;
    const json d = drawing_invariants::current_drawing(json::parse(state));
    std::map<int, int> types;
    for (const auto& l : drawing_invariants::stored_listings(d)) types[l.number] = l.item_type;
    for (const auto& cls : d.value("extdata", json::array())) {
        if (cls["class"] != "LISTING_EXTRAS") continue;
        for (const auto& sl : cls["slots"]) {
            const std::string name = sl["name"];
            if (name.rfind("NAMES", 0) != 0 || !sl["value"].is_string()) continue;
            const int n = std::stoi(name.substr(5));
            KeptNames k;
            if (types.count(n) && kept_names_parse(sl["value"].get<std::string>(), types[n], kNamingAlphanumeric, &k))
                out[n] = k;
        }
    }
    return out;
}

// No failed answer loses kept names: every listing that kept names before and is still stored keeps
// them, readable, each item that is in both under the name it had.
std::vector<std::string> kept_names_problems(const std::string& before, const std::string& after) {
    std::vector<std::string> out;
    const auto was = kept_names_in(before);
    const auto now = kept_names_in(after);
    const json d = drawing_invariants::current_drawing(json::parse(after));
    for (const auto& l : drawing_invariants::stored_listings(d)) {
        const auto old = was.find(l.number);
        if (old == was.end()) continue;
        const auto kept = now.find(l.number);
        if (kept == now.end()) {
            out.push_back("listing " + std::to_string(l.number) + " lost its kept names");
            continue;
        }
        std::map<std::pair<int32_t, int32_t>, const KeptItem*> items;
        for (const KeptItem& i : kept->second.items) items[{i.feature, i.geom}] = &i;
        // A resized hole takes a name of its new diameter.
        for (const KeptItem& i : old->second.items) {
            const auto it = items.find({i.feature, i.geom});
            if (it != items.end() && it->second->name != i.name && std::fabs(it->second->diameter - i.diameter) < 1e-6)
                out.push_back("listing " + std::to_string(l.number) + ": " + i.name + " renamed " + it->second->name);
        }
    }
    return out;
}

struct Story {
    const char* name;
    json (*steps)();
    bool from_created;  // starts from created_drawing()
    int stride;         // of the short form
    bool rebuilds = false;  // an Update: a listing whose record stays may lose its labels till the next
    const char* writes = nullptr;  // the chart file of listing 1 an Export writes in the working folder
    bool keep = false;  // the drawing's listings keep their names
    bool counted = false;  // hole charts count equal holes, on a plate that has some
};

void PrintTo(const Story& story, std::ostream* os) { *os << story.name; }

bool contains(const kelmar::Session& s, const std::string& prefix) {
    for (const auto& line : s.transcript())
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// What the drawing a run leaves shows wrong, beside what the kit's sweep judges of every add-in.
std::vector<std::string> drawing_problems(const kelmar::Session& s, const std::string& before, bool rebuilds) {
    std::vector<std::string> out;
    // A label the host refused to delete stays where it was, in no listing's range any more: the
    // add-in asked, and nothing else can take it away.
    bool refused_delete = contains(s, "fault keldtl_delete ");
    for (const auto& p : drawing_invariants::problems(before, s.drawing_json(), rebuilds)) {
        if (refused_delete && p.find("was a label and is in 0 listings'") != std::string::npos) {
            refused_delete = false;
            continue;
        }
        out.push_back(p);
    }
    return out;
}

// A chart file a run left in the working folder holds the chart of listing 1 as kelmar --csv writes it,
// byte for byte; after the run without a fault it must be there.
std::string written_file_problem(const kelmar::Session& s, const char* name, bool required) {
    std::ifstream in(std::filesystem::path(scratch_dir()) / name, std::ios::binary);
    if (!in) return required ? std::string("no file ") + name : "";
    std::stringstream bytes;
    bytes << in.rdbuf();
    for (const auto& [file, chart] : s.csv_files())
        if (file.rfind("listing-1-", 0) == 0)
            return bytes.str() == chart ? "" : std::string(name) + " is not the chart of listing 1";
    return std::string(name) + " written, but listing 1 has no chart";
}

bool full_sweep() {
    const char* v = std::getenv("HOLETABLE_FAULT_SWEEP");
    return v != nullptr && std::string(v) == "all";
}

class FaultSweep : public testing::TestWithParam<Story> {};

TEST_P(FaultSweep, EveryFailedCallLeavesAnAllowedDrawing) {
    const Story& story = GetParam();
    const json scenario = plate_scenario(story.steps(), story.keep, story.counted);
    const std::string start = story.from_created ? created_drawing(story.keep, story.counted) : "";
    const std::string before = session_of(scenario, start).drawing_json();

    // The kit's sweep, each run played here, with the drawing judged too, and the file an Export
    // writes: each run starts without it.
    const auto file = [&] { return std::filesystem::path(scratch_dir()) / story.writes; };
    auto play = [&](int64_t call) {
        if (story.writes != nullptr) std::filesystem::remove(file());
        auto s = session_of(scenario, start);
        if (call > 0) s.set_fault_at_call(call);
        s.run(build_paths::holetable_addin());
        kelmar::SweepRun run = kelmar::sweep_run_of(s, call);
        run.more_problems = drawing_problems(s, before, call > 0 && story.rebuilds);
        for (const std::string& p : kept_names_problems(before, s.drawing_json())) run.more_problems.push_back(p);
        if (story.writes != nullptr) {
            if (std::string p = written_file_problem(s, story.writes, call == 0); !p.empty()) run.more_problems.push_back(p);
        }
        return run;
    };
    const kelmar::SweepReport report =
        kelmar::fault_sweep(play, "UsrHoleTable", full_sweep() ? 1 : story.stride);
    if (story.writes != nullptr) std::filesystem::remove(file());
    ASSERT_GT(report.host_calls, 0);
    const std::string text = kelmar::sweep_report_text(report, story.name);
    std::cout << text.substr(0, text.find('\n') + 1);
    EXPECT_TRUE(report.found.empty()) << text;
}

json update_after_edits() {
    json edits = {edit("remove_hole", {{"feature", 12}}), edit("remove_hole", {{"feature", 16}}),
                  edit("move_hole", {{"feature", 10}, {"by", {1, 1, 0}}}), edit("set_diameter", {{"feature", 14}, {"diameter", 4.0}}),
                  edit("add_hole", {{"feature", hole(100, 3.0, 70, 20)}})};
    return concat({edits, command("Update", json::array())});
}

json delete_hole_listing() { return command("Delete", {{{"select", "dwg_table"}, {"table", 2}}, {{"answer", "y"}}}); }

const Story kStories[] = {
    {"SetUp", setup_steps, false, 1},
    {"CreateHolesOverThreeTables", create_holes, false, 7},
    {"CreateDatumPoints", create_points, false, 5},
    {"CreateDatumAxes", create_axes, false, 5},
    {"UpdateAfterEdits", update_after_edits, true, 7, true},
    {"DeleteHoleListing", delete_hole_listing, true, 1},
    // A file written in full: each run starts without it, and what it writes is the chart.
    {"ExportHoleListing",
     [] { return command("Export", {{{"select", "dwg_table"}, {"table", 2}}, {{"answer", "chart.csv"}}}); }, true, 3,
     false, "chart.csv"},
    // The same on listings that keep their names, whose record and change file are at stake too.
    {"CreateKeptHoles", create_holes, false, 7, false, nullptr, true},
    {"UpdateKeptNamesAfterEdits", update_after_edits, true, 7, true, nullptr, true},
    {"DeleteKeptHoleListing", delete_hole_listing, true, 1, false, nullptr, true},
    // Counted charts: the plate's equal holes share rows, and the parameter values are asked for.
    {"CreateCountedHoles", create_holes, false, 7, false, nullptr, false, true},
    {"UpdateCountedAfterEdits",
     [] {
         json edits = {edit("remove_hole", {{"feature", 12}}), edit("set_diameter", {{"feature", 14}, {"diameter", 4.0}}),
                       edit("add_hole", {{"feature", hole(100, 5.0, 70, 20)}})};
         return concat({edits, command("Update", json::array())});
     },
     true, 7, true, nullptr, false, true},
    {"DeleteCountedHoles",
     [] { return command("Delete", {{{"select", "dwg_table"}, {"table", 2}}, {{"answer", "y"}}}); }, true, 1, false,
     nullptr, false, true},
    {"ExportCountedHoles",
     [] { return command("Export", {{{"select", "dwg_table"}, {"table", 2}}, {{"answer", "chart.csv"}}}); }, true, 3,
     false, "chart.csv", false, true},
};

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweep, testing::ValuesIn(kStories),
                         [](const testing::TestParamInfo<Story>& info) { return std::string(info.param.name); });

}  // namespace
