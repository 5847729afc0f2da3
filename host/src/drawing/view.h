// A drawing view: its id, name and handle, the model it shows, and where it shows it: the
// orientation (images of model X, Y, Z in sheet coordinates: x right, y up, z toward the viewer),
// the scale and the origin on the sheet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "host/src/core/geometry.h"

namespace kel::host {

struct View {
    int32_t id = 0;
    std::string name;
    bool named = false;  // a view may have no name
    std::string shown_model;  // the model the view shows, empty for none
    std::array<Vec3, 3> orientation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    double scale = 1.0;
    std::array<double, 2> origin{};
    nlohmann::json placement = nlohmann::json::object();  // "orientation", "scale", "origin" as given
    nlohmann::json extra = nlohmann::json::object();      // fields kept for the parts not modelled here
    uintptr_t handle = 0;

    // Reads "orientation", "scale" and "origin" of a view object (throws std::runtime_error naming
    // the field).
    void read_placement(const nlohmann::json& view, const std::string& where);
    // A model point on the sheet: x, y on the sheet, z the depth (positive toward the viewer).
    Vec3 to_sheet(const Vec3& model_point) const;
};

}  // namespace kel::host
