/*
 * Checks one pick step of a script and copies it into a Step. parse_pick handles a point or a
 * drawing table itself and passes a coordinate system to parse_csys. Problems come back as text,
 * empty when the step is good; the Step may be partly filled when there is one.
 */
#include "host/src/ui/pick_steps.h"

#include <cmath>

namespace kel::host {

using nlohmann::json;

namespace {

// Refuses unknown keys but does not notice absent ones, so the caller tests the required keys
// itself.
bool keys_in(const json& s, std::initializer_list<const char*> known) {
    for (auto it = s.begin(); it != s.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) return false;
    }
    return true;
}

bool name_or_id(const json& v) { return (v.is_string() && !v.get<std::string>().empty()) || v.is_number_integer(); }

std::string parse_csys(const json& s, Step& step) {
    if (s.contains("cancel")) {
        // Exactly two keys, "select" and "cancel": a cancelled selection cannot also name a view.
        if (s.size() != 2 || s["cancel"] != true) return "a cancelled selection is {\"select\": \"csys\", \"cancel\": true}";
        step.cancelled = true;
        return {};
    }
    if (!keys_in(s, {"select", "view", "csys", "path"}) || !s.contains("view") || !s.contains("csys")) {
        return "select csys takes \"view\" and \"csys\", and may take \"path\"";
    }
    if (!name_or_id(s["view"])) return "\"view\" is a view's name or id";
    if (!name_or_id(s["csys"])) return "\"csys\" is a coordinate system's name or id";
    if (s.contains("path")) {
        if (!s["path"].is_array()) return "\"path\" is a list of components, by model name or id";
        for (const json& c : s["path"]) {
            if (!name_or_id(c)) return "\"path\" is a list of components, by model name or id";
        }
        step.path = s["path"];
    }
    step.view = s["view"];
    step.item = s["csys"];
    return {};
}

}  // namespace

// The caller must have found "pick_point" or "select" in the object: without the first, "select"
// is read below with no test for its presence.
std::string parse_pick(const json& s, Step& step) {
    if (s.contains("pick_point")) {
        const json& p = s["pick_point"];
        if (s.size() != 1) return "pick_point stands alone";
        step.kind = Step::Kind::point;
        if (p.is_null()) {
            step.cancelled = true;
            return {};
        }
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            return "pick_point takes [x, y] or null";
        }
        step.x = p[0].get<double>();
        step.y = p[1].get<double>();
        if (!std::isfinite(step.x) || !std::isfinite(step.y)) return "pick_point takes finite numbers";
        return {};
    }
    step.kind = Step::Kind::select;
    if (!s["select"].is_string()) return "\"select\" is \"csys\" or \"dwg_table\"";
    step.option = s["select"].get<std::string>();
    if (step.option == "csys") return parse_csys(s, step);
    if (step.option == "dwg_table") {
        if (s.size() != 2 || !s.contains("table") || !(s["table"].is_null() || s["table"].is_number_integer())) {
            return "select dwg_table takes \"table\": an id, or null to pick nothing";
        }
        // A null table is a cancelled pick; `item` then holds null, not an id.
        step.cancelled = s["table"].is_null();
        step.item = s["table"];
        return {};
    }
    return "\"select\" is \"csys\" or \"dwg_table\"";
}

}  // namespace kel::host
