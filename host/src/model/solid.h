// The solid of a part or an assembly: features with their element values, parameters, axes and
// datum points; planar surfaces; coordinate systems; and, for an assembly, its components.
//
// The scenario's text is kept as it was given (a pattern stays one feature with its count) and
// written back unchanged; the host answers from the expanded items, looked up by id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/src/core/geometry.h"

namespace kel::host {

// A raw element value of a feature: a value type code (KEL_VALUE_*) and the value in that form. A
// selection names a surface of the same model by id.
struct ElementValue {
    int32_t type = 0;
    int32_t integer = 0;  // int, boolean, selection (the surface id)
    double real = 0.0;
    std::string text;     // string, wide string (UTF-8 here)
};

using ElementPath = std::vector<int32_t>;

struct Axis {
    int32_t id = 0;
    std::u16string name;
    Vec3 end1{}, end2{};
    bool inactive = false;
};

struct DatumPoint {
    int32_t id = 0;
    std::u16string name;
    Vec3 at{};
};

struct Feature {
    int32_t id = 0;
    int32_t type = 0;
    int32_t status = 0;  // 0 active; anything else suppressed or inactive
    std::u16string name;
    std::map<ElementPath, ElementValue> elements;
    std::map<std::u16string, nlohmann::json> params;  // by exact name
    std::vector<Axis> axes;
    std::vector<DatumPoint> points;
};

struct Surface {
    int32_t id = 0;
    Vec3 origin{};
    Vec3 normal{};  // as given: the host does not normalise it
};

struct Csys {
    int32_t id = 0;
    std::u16string name;
    Vec3 origin{}, x{}, y{}, z{};  // as given: rotated, scaled or degenerate frames alike
    int32_t feature = 0;           // the owning feature, 0 for none
};

struct Component {
    int32_t id = 0;
    std::string model;
    Matrix4 transform = identity4();  // component coordinates to the assembly's
};

// Where an item id of the model's id space lives.
struct ItemPlace {
    enum class Kind { feature, axis, point, csys };
    Kind kind = Kind::feature;
    std::size_t feature = 0;  // index in features (axes, points: their owner)
    std::size_t index = 0;    // index in the owner's axes or points, or in csys
};

struct Solid {
    std::vector<Feature> features;  // expanded, in the model's order
    std::vector<Surface> surfaces;
    std::vector<Csys> csys;
    std::vector<Component> components;
    // Features, axes, datum points and coordinate systems share one id space per model; surfaces
    // and components each have their own.
    std::unordered_map<int32_t, ItemPlace> items;
    std::unordered_map<int32_t, std::size_t> surface_index;
    std::unordered_map<int32_t, std::size_t> component_index;
    // The fields as the scenario gave them, written back unchanged.
    nlohmann::json source = nlohmann::json::object();

    // The solid fields of a model ("surfaces", "csys", "features", "components"); throws
    // std::runtime_error naming the field and, for a reference to something missing or a second
    // use of an id, the item. `where` names the model.
    static Solid from_json(const nlohmann::json& fields, bool assembly, const std::string& where);
    bool empty() const { return source.empty(); }

    const Feature* feature(int32_t id) const;
    const Axis* axis(int32_t id) const;
    const DatumPoint* point(int32_t id) const;
    const Csys* coordinate_system(int32_t id) const;
    const Surface* surface(int32_t id) const;
    const Component* component(int32_t id) const;
};

// The element paths a hole feature answers, as "a/b" keys of the scenario's "elements".
inline const ElementPath hole_type_path{1671, 1672};
inline const ElementPath placement_path{1340, 1341};
inline const ElementPath diameter_path{1671, 82};
inline constexpr int32_t default_hole_type = 16;
inline constexpr int32_t surface_item_type = 5;

}  // namespace kel::host
