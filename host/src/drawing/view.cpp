/*
 * Places a view's model on the sheet: one method fills orientation, scale and origin from a JSON
 * object, the other applies them to a model point. A field the JSON lacks keeps the value the view
 * already had. Each one given is also kept as written in the placement object.
 */
#include "host/src/drawing/view.h"

#include "host/src/core/json_fields.h"

namespace kel::host {

using nlohmann::json;

void View::read_placement(const json& v, const std::string& where) {
    if (v.contains("orientation")) {
        const json& o = v["orientation"];
        std::string ow = where + ".orientation";
        if (o.is_string()) {
            std::string name = o.get<std::string>();
            if (name == "top") {
                orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            } else if (name == "front") {
                // Model Z runs up the sheet and Y away from the viewer: at scale 1 and origin 0,
                // (1, 2, 3) comes to (1, 3, -2).
                orientation = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
            } else if (name == "right") {
                orientation = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
            } else {
                bad(ow, "\"top\", \"front\", \"right\" or 3 rows of 3 numbers are expected");
            }
        } else {
            if (!o.is_array() || o.size() != 3) {
                bad(ow, "\"top\", \"front\", \"right\" or 3 rows of 3 numbers are expected");
            }
            for (std::size_t r = 0; r < 3; ++r) orientation[r] = doubles_field<3>(o[r], ow);
        }
        placement["orientation"] = o;
    }
    if (v.contains("scale")) {
        scale = double_from_json(v["scale"], where + ".scale");
        placement["scale"] = v["scale"];
    }
    if (v.contains("origin")) {
        origin = doubles_field<2>(v["origin"], where + ".origin");
        placement["origin"] = v["origin"];
    }
}

Vec3 View::to_sheet(const Vec3& p) const {
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = scale * (p[0] * orientation[0][i] + p[1] * orientation[1][i] + p[2] * orientation[2][i]);
    }
    // Added after scaling, so the origin is in sheet units; the depth in out[2] is scaled but gets
    // no offset.
    out[0] += origin[0];
    out[1] += origin[1];
    return out;
}

}  // namespace kel::host
