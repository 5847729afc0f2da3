// A drawing made by hand as a drawing file would hold it: a plate with one hole, a datum point and
// a datum axis; the view TOP of it; tables of given cell texts, label notes and "HOLETABLE" slots.
// Views of the result are read from it without running an add-in.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session.h"

namespace stored {

using json = nlohmann::json;

struct TableSpec {
    std::array<double, 2> corner{};
    std::vector<double> widths;
    std::vector<std::vector<std::string>> rows;  // cell texts, "" for an empty cell
};

struct LabelSpec {
    std::string text;
    double x = 0, y = 0;
    double height = -1;
};

struct Drawing {
    std::vector<TableSpec> tables;
    std::vector<LabelSpec> labels;
    json slots = json::array();  // {"name", "type", "value"}
    std::string view_name = "TOP";
};

// Notes are numbered from 1: the cells of the tables row by row, then the labels.
inline json state(const Drawing& d) {
    json notes = json::array(), tables = json::array();
    int note = 0;
    auto add_note = [&](const std::string& text, double x, double y, double height, bool label) {
        json n = {{"id", ++note},
                  {"lines", {{{{"text", text}, {"height", height}}}}},
                  {"position", {x, y, 0.0}},
                  {"shown", true}};
        if (label) n["view"] = 1;
        notes.push_back(n);
        return note;
    };
    int table_id = 0;
    for (const TableSpec& t : d.tables) {
        json cells = json::array(), heights = json::array();
        for (const auto& row : t.rows) {
            json ids = json::array();
            for (const auto& text : row) {
                ids.push_back(text.empty() ? json(nullptr) : json(add_note(text, 0, 0, -1, false)));
            }
            cells.push_back(ids);
            heights.push_back(1.0);
        }
        tables.push_back({{"id", ++table_id},
                          {"corner", {t.corner[0], t.corner[1], 0.0}},
                          {"widths", t.widths},
                          {"heights", heights},
                          {"cells", cells},
                          {"displayed", true}});
    }
    for (const LabelSpec& l : d.labels) add_note(l.text, l.x, l.y, l.height, true);
    json slots = json::array();
    int slot_id = 0;
    for (json s : d.slots) {
        s["id"] = ++slot_id;
        slots.push_back(s);
    }
    json plate = {
        {"name", "PLATE"},
        {"type", "part"},
        {"surfaces", {{{"id", 40}, {"normal", {0, 0, 1}}}}},
        {"features",
         {{{"id", 10}, {"type", 911}, {"diameter", 4}, {"placement", 40}, {"params", {{"DEPTH", 5}}},
           {"axes", {{{"ends", {{10, 10, 0}, {10, 10, -5}}}}}}},
          {{"id", 20}, {"type", 931}, {"points", {{{"id", 21}, {"name", "PNT0"}, {"at", {5, 5, 0}}}}}},
          {{"id", 30}, {"type", 926}, {"axes", {{{"id", 31}, {"name", "A_1"}, {"ends", {{0, 20, 0}, {20, 20, 0}}}}}}}}},
        {"csys", {{{"id", 5}, {"name", "CS0"}}}}};
    json view = {{"id", 1}, {"model", "PLATE"}, {"origin", {100, 100}}};
    if (!d.view_name.empty()) view["name"] = d.view_name;
    json drawing = {{"name", "DRW"},   {"type", "drawing"}, {"views", {view}}, {"tables", tables},
                    {"notes", notes},  {"extdata", {{{"class", "HOLETABLE"}, {"slots", slots}}}}};
    return {{"models", {plate, drawing}}, {"current", "DRW"}};
}

inline kelmar::Session session(const Drawing& d) { return kelmar::Session::from_json(state(d).dump()); }

inline json text_slot(const std::string& name, const std::string& value) {
    return {{"name", name}, {"type", 3}, {"value", value}};
}
inline json count_slot(int n) { return {{"name", "NL"}, {"type", 1}, {"value", n}}; }

// A hole listing of table 1 with its settings: DEPTH as a parameter column.
inline json hole_listing_slots(const std::string& record, int count = 1) {
    return {count_slot(count), text_slot("L1SN", "0 3 -1.000000 -1 1 -1"), text_slot("L1SP", "DEPTH "),
            text_slot("L1P", record)};
}

// The chart of a hole listing in table 1, as the add-in writes it, and its label.
inline Drawing hole_chart() {
    Drawing d;
    d.tables.push_back({{20, 200},
                        {10, 10, 10, 10, 30},
                        {{"", "Hole Chart", "TOP", "", ""},
                         {"Hole No.", "X", "Y", "\x01n\x02", "DEPTH"},
                         {"A1", "10.000", "10.000", "4.000", "&DEPTH:FID_10"}}});
    d.labels.push_back({"A1", 112, 112});
    d.slots = hole_listing_slots("0 1 5 911 1 1 13 13");
    return d;
}

// The elements of an SVG text, by their tag: each with its attributes and its content (entities
// replaced, inner tags left out).
struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::string content;

    double number(const std::string& name) const { return std::stod(attributes.at(name)); }
    bool has(const std::string& name) const { return attributes.count(name) != 0; }
};

inline std::string unescaped(std::string text) {
    text = std::regex_replace(text, std::regex("<[^>]*>"), "");
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::string(from).size(), to);
        }
    }
    return text;
}

inline std::vector<Element> elements(const std::string& svg, const std::string& tag) {
    std::vector<Element> out;
    const std::regex open("<" + tag + "((?:\\s+[\\w:-]+=\"[^\"]*\")*)\\s*(/?)>");
    const std::regex attribute("([\\w:-]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), open); it != std::sregex_iterator(); ++it) {
        Element e;
        e.tag = tag;
        const std::string attrs = (*it)[1];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); a != std::sregex_iterator(); ++a) {
            e.attributes[(*a)[1]] = unescaped((*a)[2]);
        }
        if ((*it)[2].length() == 0) {
            std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
            std::size_t end = svg.find("</" + tag + ">", start);
            if (end != std::string::npos) e.content = unescaped(svg.substr(start, end - start));
        }
        out.push_back(e);
    }
    return out;
}

inline std::vector<Element> with(const std::vector<Element>& all, const std::string& name, const std::string& value) {
    std::vector<Element> out;
    for (const auto& e : all)
        if (e.has(name) && e.attributes.at(name) == value) out.push_back(e);
    return out;
}

}  // namespace stored
