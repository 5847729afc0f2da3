// A plate and its drawing for the commands' stories, and the tables and labels a run left in it.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session.h"
#include "tests/holetable/host_variant.h"

namespace listing_drawing {

using json = nlohmann::json;

// The id of the first table, and of the first note, that the host makes in an empty drawing: 0 for a
// host that numbers from 0.
inline int first_id() { return host_variant::options().value("ids_from_zero", false) ? 0 : 1; }

// A hole of the plate: axis from (x, y, 0) down to (x, y, -5) on the top face (surface 40, +Z), or on
// the bottom face (surface 41, -Z).
inline json hole(int id, double diameter, double x, double y, json params = json::object(), int placement = 40) {
    return {{"id", id},
            {"type", 911},
            {"diameter", diameter},
            {"placement", placement},
            {"params", params},
            {"axes", {{{"ends", {{x, y, 0.0}, {x, y, -5.0}}}}}}};
}

// `count` holes of one diameter along X from (x0, y), `pitch` apart, as one pattern feature.
inline json hole_row(int id, double diameter, double x0, double y, int count, double pitch) {
    json h = hole(id, diameter, x0, y);
    h["pattern"] = {{"count", count}, {"pitch", {pitch, 0.0, 0.0}}};
    return h;
}

// The plate PLATE (CS0 facing the viewer in the top view, CS_SIDE lying in the sheet there), an
// assembly ASM holding it as component 7, and the drawing: TOP and FRONT of the plate, ASM_TOP of the
// assembly. `dsn` is the drawing's stored default settings.
inline json scenario(json features, const std::string& dsn, const json& steps,
                     const json& drawing_extra = json::object()) {
    // A braced single feature arrives as the feature itself.
    if (features.is_object()) features = json::array({features});
    json plate = {{"name", "PLATE"},
                  {"type", "part"},
                  {"surfaces", {{{"id", 40}, {"normal", {0, 0, 1}}}, {{"id", 41}, {"normal", {0, 0, -1}}}}},
                  {"csys",
                   {{{"id", 5}, {"name", "CS0"}},
                    {{"id", 6}, {"name", "CS_SIDE"}, {"x", {0, 1, 0}}, {"y", {0, 0, 1}}, {"z", {1, 0, 0}}}}},
                  {"features", features}};
    json assembly = {{"name", "ASM"}, {"type", "assembly"}, {"components", {{{"id", 7}, {"model", "PLATE"}}}}};
    json drawing = {{"name", "PLATE_DRW"},
                    {"type", "drawing"},
                    {"views",
                     {{{"id", 1}, {"name", "TOP"}, {"model", "PLATE"}, {"origin", {100, 100}}},
                      {{"id", 2}, {"name", "FRONT"}, {"model", "PLATE"}, {"orientation", "front"}, {"origin", {100, 300}}},
                      {{"id", 3}, {"name", "ASM_TOP"}, {"model", "ASM"}, {"origin", {300, 100}}}}},
                    {"extdata",
                     {{{"class", "HOLETABLE"},
                       {"slots", {{{"name", "DSN"}, {"id", 1}, {"type", 3}, {"value", dsn}}}}}}}};
    for (const auto& [k, v] : drawing_extra.items()) drawing[k] = v;
    return {{"models", {plate, assembly, drawing}}, {"current", "PLATE_DRW"}, {"script", steps}};
}

// The drawing's defaults of Keep names and Count equal holes, as Set Up stores them: a drawing that
// asks for neither has no record of them.
inline json with_extras(json sc, bool keep, bool counted) {
    if (!keep && !counted) return sc;
    const std::string value = std::string(keep ? "1" : "0") + (counted ? " 1" : " 0");
    for (auto& m : sc["models"])
        if (m["type"] == "drawing")
            m["extdata"].push_back({{"class", "LISTING_EXTRAS"},
                                    {"slots", {{{"name", "DEFAULTS"}, {"id", 1}, {"type", 3}, {"value", value}}}}});
    return sc;
}

// Steps: the Hole Table menu's command, then what it asks, then leaving the menu.
inline json command(const std::string& button, const json& steps) {
    json out = json::array({{{"menu", "Hole Table"}, {"pick", button}}});
    for (const auto& s : steps) out.push_back(s);
    return out;
}
inline json leave(json steps) {
    steps.push_back({{"menu", "Hole Table"}, {"pick", "Hole Table"}});
    return steps;
}
inline json concat(std::initializer_list<json> parts) {
    json out = json::array();
    for (const auto& p : parts)
        for (const auto& s : p) out.push_back(s);
    return out;
}
// A view by its name, or by its id as a number.
inline json create(const std::string& kind, const json& view, const std::string& csys, const json& corners) {
    json steps = {{{"menu", "List Type"}, {"pick", kind}}, {{"select", "csys"}, {"view", view}, {"csys", csys}}};
    for (const auto& c : corners) steps.push_back({{"pick_point", c}});
    return command("Create", steps);
}

struct Table {
    int id = 0;
    std::vector<double> widths;
    std::vector<std::vector<std::string>> rows;  // cell texts, "" for an empty cell
    bool displayed = false;
};
struct Label {
    int id = 0;
    std::string text;
    double height = 0;
    double x = 0, y = 0;
    int view = 0;
};

// The drawing model of a saved drawing state.
inline json drawing_model(const std::string& state) {
    const json parsed = json::parse(state);
    for (const auto& m : parsed["models"])
        if (m["type"] == "drawing") return m;
    return json::object();
}

inline json drawing_of(const kelmar::Session& s) { return drawing_model(s.drawing_json()); }

// The numbers of listing n's stored record ("L<n>P"); empty when it is not stored as a text.
inline std::vector<long> record_of(const json& drawing, int n) {
    for (const auto& cls : drawing.value("extdata", json::array()))
        for (const auto& sl : cls["slots"])
            if (sl["name"] == "L" + std::to_string(n) + "P" && sl["value"].is_string()) {
                std::istringstream in(sl["value"].get<std::string>());
                std::vector<long> f;
                for (long v; in >> v;) f.push_back(v);
                return f;
            }
    return {};
}

inline std::string note_text(const json& note) { return note["lines"][0][0]["text"].get<std::string>(); }

inline std::vector<Table> tables(const kelmar::Session& s) {
    json d = drawing_of(s);
    std::map<int, json> notes;
    for (const auto& n : d.value("notes", json::array())) notes[n["id"].get<int>()] = n;
    std::vector<Table> out;
    for (const auto& t : d.value("tables", json::array())) {
        Table table;
        table.id = t["id"];
        table.widths = t["widths"].get<std::vector<double>>();
        table.displayed = t.value("displayed", false);
        for (const auto& row : t["cells"]) {
            std::vector<std::string> cells;
            for (const auto& id : row) cells.push_back(id.is_null() ? "" : note_text(notes[id.get<int>()]));
            table.rows.push_back(cells);
        }
        out.push_back(table);
    }
    return out;
}

// Notes that are no table's cell: the hole labels.
inline std::vector<Label> labels(const kelmar::Session& s) {
    json d = drawing_of(s);
    std::map<int, bool> in_cell;
    for (const auto& t : d.value("tables", json::array()))
        for (const auto& row : t["cells"])
            for (const auto& id : row)
                if (!id.is_null()) in_cell[id.get<int>()] = true;
    std::vector<Label> out;
    for (const auto& n : d.value("notes", json::array())) {
        if (in_cell.count(n["id"].get<int>())) continue;
        out.push_back({n["id"], note_text(n), n["lines"][0][0].value("height", -1.0), n["position"][0],
                       n["position"][1], n.value("view", 0)});
    }
    return out;
}

// A slot of the drawing's HOLETABLE class, or null.
inline json slot(const kelmar::Session& s, const std::string& name) {
    json d = drawing_of(s);
    for (const auto& cls : d.value("extdata", json::array()))
        for (const auto& sl : cls["slots"])
            if (sl["name"] == name) return sl["value"];
    return nullptr;
}

// Item rows of each table (rows 3 on), by their first cell.
inline std::vector<std::vector<std::string>> names_by_table(const std::vector<Table>& ts) {
    std::vector<std::vector<std::string>> out;
    for (const auto& t : ts) {
        std::vector<std::string> names;
        for (std::size_t r = 2; r < t.rows.size(); ++r) names.push_back(t.rows[r][0]);
        out.push_back(names);
    }
    return out;
}

}  // namespace listing_drawing
