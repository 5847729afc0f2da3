/*
 * Builds a Solid from its JSON description and finds its parts by id afterwards. from_json reads
 * surfaces, features, coordinate systems and components in that order, because a feature may refer
 * to a surface and a coordinate system to a feature that must already be there. Features, axes,
 * points and coordinate systems share one id space, kept in items; surfaces and components have an
 * index each. The indexes hold positions in the vectors, not pointers, so the vectors can grow
 * while loading, but reordering them later would break the lookups. Bad input goes to bad() with
 * the place it was found, and the code relies on that call not returning.
 */
#include "host/src/model/solid.h"

#include <cctype>
#include <limits>
#include <stdexcept>

#include "host/src/core/json_fields.h"
#include "host/src/core/text_util.h"
#include "kelmar/host.h"

namespace kel::host {

using nlohmann::json;

namespace {

// The length counts UTF-16 units and leaves one for the terminator, so that the name fits the
// fixed arrays in which the host hands names out.
std::u16string name_field(const json& value, const std::string& where) {
    std::u16string name = wide_from_json(value, where);
    if (name.size() >= KEL_NAME_SIZE) bad(where, "at most 31 characters");
    return name;
}

// Enough for any drawing a user makes; a bound so that a typo cannot exhaust memory.
constexpr int32_t max_pattern_count = 100000;

// Splits a key such as "12/-3" at the slashes into the ids {12, -3}. An empty part, as in "",
// "1//2" or "1/", is refused.
ElementPath path_key(const std::string& key, const std::string& where) {
    ElementPath path;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = key.find('/', start);
        std::string part = key.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        try {
            std::size_t used = 0;
            long long id = std::stoll(part, &used);
            // std::stoll by itself would accept leading blanks, a plus sign and trailing text.
            // Comparing the used length refuses "12x", and the test of the first character refuses
            // " 12" and "+12".
            if (used != part.size() || part.empty() || !(std::isdigit(static_cast<unsigned char>(part[0])) ||
                                                         part[0] == '-') ||
                id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
                // Thrown to join the errors of std::stoll, invalid_argument and out_of_range,
                // which are both logic_error, so that one handler words the message.
                throw std::invalid_argument(part);
            }
            path.push_back(static_cast<int32_t>(id));
        } catch (const std::logic_error&) {
            bad(where, "the path \"" + key + "\" is not element ids joined by /");
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return path;
}

// The type code decides which field of the result is filled; the others keep their defaults. For a
// selection the integer is a surface id, which the caller must check, since the solid is not known
// here.
ElementValue element_value(const json& v, const std::string& where) {
    if (!v.is_object() || !v.contains("type") || !v.contains("value")) {
        bad(where, "{\"type\": code, \"value\": v} is expected");
    }
    check_keys(v, where, {"type", "value"});
    ElementValue out;
    out.type = int32_field(v["type"], where + ".type");
    const json& value = v["value"];
    switch (out.type) {
        case KEL_VALUE_INT:
        case KEL_VALUE_SELECTION:
            out.integer = int32_field(value, where + ".value");
            break;
        case KEL_VALUE_DOUBLE:
            out.real = double_from_json(value, where + ".value");
            break;
        case KEL_VALUE_STRING:
        case KEL_VALUE_WSTRING:
            out.text = string_field(value, where + ".value");
            break;
        case KEL_VALUE_BOOLEAN:
            // Both true/false and an integer are accepted; true is stored as 1.
            if (value.is_boolean()) {
                out.integer = value.get<bool>() ? 1 : 0;
            } else {
                out.integer = int32_field(value, where + ".value");
            }
            break;
        default:
            bad(where + ".type", "value types 1 (int), 2 (double), 4 (string), 5 (wide string), 6 (selection) or 8 "
                                 "(boolean) are known");
    }
    return out;
}

// A missing key counts as an empty list, so callers can loop without a test. The result is a
// reference, either into fields or to a static array that outlives the call, hence no copy is
// made.
const json& array_of(const json& fields, const char* key, const std::string& where) {
    static const json none = json::array();
    if (!fields.contains(key)) return none;
    const json& a = fields[key];
    if (!a.is_array()) bad(where + "." + key, "an array is expected");
    return a;
}

std::string describe(const Solid& s, const ItemPlace& p) {
    const Feature& f = s.features[p.feature];
    switch (p.kind) {
        case ItemPlace::Kind::feature:
            return "feature " + std::to_string(f.id);
        case ItemPlace::Kind::axis:
            return "axis " + std::to_string(f.axes[p.index].id) + " of feature " + std::to_string(f.id);
        case ItemPlace::Kind::point:
            return "datum point " + std::to_string(f.points[p.index].id) + " of feature " + std::to_string(f.id);
        case ItemPlace::Kind::csys:
            return "coordinate system " + std::to_string(s.csys[p.index].id);
    }
    return "item";
}

// Enters an id into the shared id space. emplace leaves an existing entry alone, so the message
// can name the item that had the id first. The item must already be in its vector, because a later
// clash reads it from there.
void claim(Solid& s, int32_t id, const ItemPlace& place, const std::string& where) {
    auto [it, fresh] = s.items.emplace(id, place);
    if (!fresh) bad(where, "id " + std::to_string(id) + " is already the id of " + describe(s, it->second));
}

// Adds in 64 bits so that an overflow is seen instead of wrapping: 2147483647 moved by 1 is
// refused. Callers pass offsets of zero or more, so the lower limit needs no test.
int32_t shifted(int32_t id, int64_t offset, const std::string& where) {
    int64_t v = int64_t{id} + offset;
    if (v > std::numeric_limits<int32_t>::max()) bad(where, "the pattern runs out of 32-bit ids");
    return static_cast<int32_t>(v);
}

// Reads one entry into base, then adds it to the solid once, or once for each copy of its pattern.
// The surfaces must be loaded before, since placements and selection elements are checked against
// them.
void add_features(Solid& s, const json& f, std::size_t index, const std::string& model_where) {
    std::string where = model_where + ".features[" + std::to_string(index) + "]";
    if (!f.is_object()) bad(where, "an object is expected");
    check_keys(f, where, {"id", "type", "status", "name", "hole_type", "diameter", "placement", "axes", "points",
                          "params", "elements", "pattern"});
    if (!f.contains("id") || !f.contains("type")) bad(where, "\"id\" and \"type\" are needed");
    Feature base;
    base.id = int32_field(f["id"], where + ".id");
    where = model_where + " feature " + std::to_string(base.id);
    base.type = int32_field(f["type"], where + ".type");
    if (f.contains("status")) base.status = int32_field(f["status"], where + ".status");
    if (f.contains("name")) base.name = name_field(f["name"], where + ".name");

    // The element tree: the hole's fields, then the raw values that override or add to them.
    if (f.contains("hole_type") || base.type == KEL_FEAT_HOLE) {
        // A hole without a hole_type gets the default, so its element tree has a value at that
        // path in either case; a diameter or placement is entered just when given.
        ElementValue v;
        v.type = KEL_VALUE_INT;
        v.integer = f.contains("hole_type") ? int32_field(f["hole_type"], where + ".hole_type") : default_hole_type;
        base.elements[hole_type_path] = v;
    }
    if (f.contains("diameter")) {
        ElementValue v;
        v.type = KEL_VALUE_DOUBLE;
        v.real = double_from_json(f["diameter"], where + ".diameter");
        base.elements[diameter_path] = v;
    }
    if (f.contains("placement")) {
        ElementValue v;
        v.type = KEL_VALUE_SELECTION;
        v.integer = int32_field(f["placement"], where + ".placement");
        if (s.surface(v.integer) == nullptr) {
            bad(where + ".placement", "the model has no surface " + std::to_string(v.integer));
        }
        base.elements[placement_path] = v;
    }
    if (f.contains("elements")) {
        const json& e = f["elements"];
        if (!e.is_object()) bad(where + ".elements", "an object of \"a/b\": {\"type\", \"value\"} is expected");
        for (auto it = e.begin(); it != e.end(); ++it) {
            std::string ew = where + ".elements." + it.key();
            ElementValue v = element_value(*it, ew);
            // Raw selections must name a surface of the model, as the placement field must.
            if (v.type == KEL_VALUE_SELECTION && s.surface(v.integer) == nullptr) {
                bad(ew, "the model has no surface " + std::to_string(v.integer));
            }
            // Assignment replaces what hole_type, diameter or placement has put at the same path,
            // so this loop must stay after them.
            base.elements[path_key(it.key(), ew)] = v;
        }
    }
    if (f.contains("params")) {
        const json& p = f["params"];
        if (!p.is_object()) bad(where + ".params", "an object of name: value is expected");
        for (auto it = p.begin(); it != p.end(); ++it) {
            if (!it->is_number() && !it->is_string() && !it->is_boolean()) {
                bad(where + ".params." + it.key(), "a number, a text or true/false is expected");
            }
            std::u16string name = to_utf16(it.key());
            // The limit is the one KelParameterInit sets on the names it is asked for; a longer
            // name could not be reached.
            if (name.empty() || name.size() >= KEL_NAME_SIZE) {
                bad(where + ".params." + it.key(), "names of 1 to 31 characters");
            }
            // The value stays JSON here; KelParameterValueGet picks its type when it is read.
            base.params[name] = *it;
        }
    }
    // Items without an id take the ids after the feature's, in order: axes, then points.
    int32_t next = base.id;
    for (const json& a : array_of(f, "axes", where)) {
        std::string aw = where + ".axes[" + std::to_string(base.axes.size()) + "]";
        if (!a.is_object()) bad(aw, "an object is expected");
        check_keys(a, aw, {"id", "name", "ends", "inactive"});
        Axis axis;
        axis.id = a.contains("id") ? int32_field(a["id"], aw + ".id") : shifted(next, 1, aw);
        // An id that is given also moves the count on. Feature 40 with two axes and a point, none
        // with ids, gets 41, 42 and 43; if the first axis has id 60, the others get 61 and 62.
        next = axis.id;
        if (a.contains("name")) axis.name = name_field(a["name"], aw + ".name");
        if (!a.contains("ends") || !a["ends"].is_array() || a["ends"].size() != 2) {
            bad(aw + ".ends", "two points are expected");
        }
        axis.end1 = doubles_field<3>(a["ends"][0], aw + ".ends");
        axis.end2 = doubles_field<3>(a["ends"][1], aw + ".ends");
        if (a.contains("inactive")) {
            if (!a["inactive"].is_boolean()) bad(aw + ".inactive", "true or false is expected");
            axis.inactive = a["inactive"].get<bool>();
        }
        base.axes.push_back(axis);
    }
    // Points go on counting from the last axis, so the axes must be read first.
    for (const json& p : array_of(f, "points", where)) {
        std::string pw = where + ".points[" + std::to_string(base.points.size()) + "]";
        if (!p.is_object()) bad(pw, "an object is expected");
        check_keys(p, pw, {"id", "name", "at"});
        DatumPoint point;
        point.id = p.contains("id") ? int32_field(p["id"], pw + ".id") : shifted(next, 1, pw);
        next = point.id;
        if (p.contains("name")) point.name = name_field(p["name"], pw + ".name");
        if (!p.contains("at")) bad(pw, "\"at\" is missing");
        point.at = doubles_field<3>(p["at"], pw + ".at");
        base.points.push_back(point);
    }

    // A pattern: copy k is the feature with every id moved by k times the ids one copy takes, and
    // its axes and points moved by k times the pitch.
    int32_t count = 1;
    // Without a pattern the loop below runs once with a zero offset, the same as a pattern of
    // count 1.
    Vec3 pitch{};
    if (f.contains("pattern")) {
        const json& p = f["pattern"];
        std::string pw = where + ".pattern";
        if (!p.is_object() || !p.contains("count") || !p.contains("pitch")) {
            bad(pw, "{\"count\": n, \"pitch\": [x, y, z]} is expected");
        }
        check_keys(p, pw, {"count", "pitch"});
        count = int32_field(p["count"], pw + ".count");
        if (count < 1 || count > max_pattern_count) {
            bad(pw + ".count", "from 1 to " + std::to_string(max_pattern_count));
        }
        pitch = doubles_field<3>(p["pitch"], pw + ".pitch");
    }
    // The ids one copy takes: the feature and its axes and points. Feature 40 with two axes and a
    // point has stride 4, so copy 1 is feature 44 with items 45 to 47. Ids given by hand may lie
    // further apart, and copies can then meet: feature 40 with axis 44 has stride 2, so copy 2
    // would be feature 44, which claim refuses.
    int64_t stride = 1 + static_cast<int64_t>(base.axes.size() + base.points.size());
    for (int32_t k = 0; k < count; ++k) {
        std::string cw = k == 0 ? where : where + " (pattern copy " + std::to_string(k) + ")";
        // Copies differ in ids and positions alone. Names, status, parameters and elements are
        // repeated, so a placement stays on the same surface.
        Feature copy = base;
        int64_t offset = stride * k;
        copy.id = shifted(base.id, offset, cw);
        for (Axis& a : copy.axes) {
            a.id = shifted(a.id, offset, cw);
            for (int i = 0; i < 3; ++i) {
                // The shift is taken from the base by k times the pitch and not added up from copy
                // to copy, so rounding does not build up. With a pitch of 10 along X, copy 3 lies
                // 30 away.
                a.end1[static_cast<std::size_t>(i)] += k * pitch[static_cast<std::size_t>(i)];
                a.end2[static_cast<std::size_t>(i)] += k * pitch[static_cast<std::size_t>(i)];
            }
        }
        for (DatumPoint& p : copy.points) {
            p.id = shifted(p.id, offset, cw);
            for (std::size_t i = 0; i < 3; ++i) p.at[i] += k * pitch[i];
        }
        // Taken before the push, when the size is the position the new feature will have.
        std::size_t fi = s.features.size();
        s.features.push_back(std::move(copy));
        // The copy has been moved from, so its items are read from the vector. The reference holds
        // until the next push_back, which comes in the next round.
        const Feature& placed = s.features.back();
        // The feature claims its id before its items do, so an axis with the id of its own feature
        // is reported as the axis's fault.
        claim(s, placed.id, {ItemPlace::Kind::feature, fi, 0}, cw);
        for (std::size_t i = 0; i < placed.axes.size(); ++i) {
            claim(s, placed.axes[i].id, {ItemPlace::Kind::axis, fi, i}, cw + ".axes[" + std::to_string(i) + "]");
        }
        for (std::size_t i = 0; i < placed.points.size(); ++i) {
            claim(s, placed.points[i].id, {ItemPlace::Kind::point, fi, i}, cw + ".points[" + std::to_string(i) + "]");
        }
    }
}

}  // namespace

// Reads a whole solid; the lists are optional, and a missing one is taken as empty. The assembly
// flag decides just whether components are allowed, and where starts the place given in messages.
Solid Solid::from_json(const json& fields, bool assembly, const std::string& where) {
    Solid s;
    // The lists are kept as they were given, with patterns not expanded into copies.
    for (const char* key : {"surfaces", "csys", "features", "components"}) {
        if (fields.contains(key)) s.source[key] = fields[key];
    }
    if (!assembly && fields.contains("components")) bad(where, "only an assembly has components");

    for (const json& j : array_of(fields, "surfaces", where)) {
        std::string sw = where + ".surfaces[" + std::to_string(s.surfaces.size()) + "]";
        if (!j.is_object() || !j.contains("id") || !j.contains("normal")) {
            bad(sw, "objects with \"id\" and \"normal\" are expected");
        }
        check_keys(j, sw, {"id", "origin", "normal"});
        Surface surface;
        surface.id = int32_field(j["id"], sw + ".id");
        // Once the id is known, messages name the surface by it instead of by its position in the
        // list. Coordinate systems and components do the same below.
        sw = where + " surface " + std::to_string(surface.id);
        surface.normal = doubles_field<3>(j["normal"], sw + ".normal");
        if (j.contains("origin")) surface.origin = doubles_field<3>(j["origin"], sw + ".origin");
        // The size before the push is the position the surface is about to take. The id is
        // compared with those of other surfaces, not with feature ids.
        if (!s.surface_index.emplace(surface.id, s.surfaces.size()).second) bad(sw, "a second surface with that id");
        s.surfaces.push_back(surface);
    }

    std::size_t index = 0;
    // The index counts entries of the list, not features, because one entry with a pattern adds
    // several.
    for (const json& f : array_of(fields, "features", where)) add_features(s, f, index++, where);

    for (const json& j : array_of(fields, "csys", where)) {
        std::string cw = where + ".csys[" + std::to_string(s.csys.size()) + "]";
        if (!j.is_object() || !j.contains("id")) bad(cw, "objects with \"id\" are expected");
        check_keys(j, cw, {"id", "name", "origin", "x", "y", "z", "feature"});
        Csys c;
        c.id = int32_field(j["id"], cw + ".id");
        cw = where + " coordinate system " + std::to_string(c.id);
        if (j.contains("name")) c.name = name_field(j["name"], cw + ".name");
        // Directions left out are those of the model's own axes, so an entry with just an id has
        // the default orientation.
        c.x = j.contains("x") ? doubles_field<3>(j["x"], cw + ".x") : Vec3{1, 0, 0};
        c.y = j.contains("y") ? doubles_field<3>(j["y"], cw + ".y") : Vec3{0, 1, 0};
        c.z = j.contains("z") ? doubles_field<3>(j["z"], cw + ".z") : Vec3{0, 0, 1};
        if (j.contains("origin")) c.origin = doubles_field<3>(j["origin"], cw + ".origin");
        if (j.contains("feature")) {
            c.feature = int32_field(j["feature"], cw + ".feature");
            // Works because the features have claimed their ids by now. A coordinate system
            // without this field belongs to no feature that the entry names.
            if (s.feature(c.feature) == nullptr) {
                bad(cw + ".feature", "the model has no feature " + std::to_string(c.feature));
            }
        }
        s.csys.push_back(c);
        // Comes after the push, hence size() - 1. The id must differ from those of features, axes,
        // points and earlier coordinate systems.
        claim(s, c.id, {ItemPlace::Kind::csys, 0, s.csys.size() - 1}, cw);
    }

    for (const json& j : array_of(fields, "components", where)) {
        std::string cw = where + ".components[" + std::to_string(s.components.size()) + "]";
        if (!j.is_object() || !j.contains("id") || !j.contains("model")) {
            bad(cw, "objects with \"id\" and \"model\" are expected");
        }
        check_keys(j, cw, {"id", "model", "transform"});
        Component c;
        c.id = int32_field(j["id"], cw + ".id");
        cw = where + " component " + std::to_string(c.id);
        // The component's model is kept as text and is not looked up here.
        c.model = string_field(j["model"], cw + ".model");
        if (j.contains("transform")) {
            const json& t = j["transform"];
            if (!t.is_array() || t.size() != 4) bad(cw + ".transform", "4 rows of 4 numbers are expected");
            for (std::size_t r = 0; r < 4; ++r) {
                auto row = doubles_field<4>(t[r], cw + ".transform");
                for (std::size_t i = 0; i < 4; ++i) c.transform[r][i] = row[i];
            }
        }
        // Component ids are unique among themselves; one may equal the id of a feature or a
        // surface.
        if (!s.component_index.emplace(c.id, s.components.size()).second) bad(cw, "a second component with that id");
        s.components.push_back(c);
    }
    return s;
}

// Gives null both for an unknown id and for the id of another kind of item. The pointer leads into
// the vector, so it holds as long as the solid's features are not changed.
const Feature* Solid::feature(int32_t id) const {
    auto it = items.find(id);
    if (it == items.end() || it->second.kind != ItemPlace::Kind::feature) return nullptr;
    return &features[it->second.feature];
}

const Axis* Solid::axis(int32_t id) const {
    auto it = items.find(id);
    if (it == items.end() || it->second.kind != ItemPlace::Kind::axis) return nullptr;
    // Two steps: the position of the feature that owns the axis, then the position of the axis
    // within it.
    return &features[it->second.feature].axes[it->second.index];
}

const DatumPoint* Solid::point(int32_t id) const {
    auto it = items.find(id);
    if (it == items.end() || it->second.kind != ItemPlace::Kind::point) return nullptr;
    // The index counts within the feature's points, apart from its axes, so the test of the kind
    // above must come first.
    return &features[it->second.feature].points[it->second.index];
}

const Csys* Solid::coordinate_system(int32_t id) const {
    auto it = items.find(id);
    if (it == items.end() || it->second.kind != ItemPlace::Kind::csys) return nullptr;
    // Coordinate systems lie in a list of the solid itself, so the index alone finds them.
    return &csys[it->second.index];
}

// Uses the surfaces' own index, which has no kinds to tell apart. It is already filled while the
// features are being read, and add_features relies on that.
const Surface* Solid::surface(int32_t id) const {
    auto it = surface_index.find(id);
    return it == surface_index.end() ? nullptr : &surfaces[it->second];
}

// Finds a component by the id it has in this assembly; in a solid without components the result is
// null.
const Component* Solid::component(int32_t id) const {
    auto it = component_index.find(id);
    return it == component_index.end() ? nullptr : &components[it->second];
}

}  // namespace kel::host
