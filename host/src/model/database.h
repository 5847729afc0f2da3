// The host's model database: models with their solids, the drawing with its views, external data
// per model. It saves to and loads from JSON, the drawing file, with nothing lost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/src/core/geometry.h"
#include "host/src/drawing/content.h"
#include "host/src/drawing/view.h"
#include "host/src/model/solid.h"
#include "kelmar/host.h"

namespace kel::host {

struct Slot {
    std::u16string name;
    int32_t id = 0;
    int32_t type = 0;  // 0 until written; then 1 int32, 2 double, 3 wide text
    int32_t int_value = 0;
    double double_value = 0.0;
    std::u16string text_value;
};

struct ExtClass {
    std::u16string name;
    int32_t next_slot_id = 1;
    std::vector<Slot> slots;  // in creation order

    Slot* find(const std::u16string& slot);
};

struct Model {
    std::string name;
    std::string type;  // "part", "assembly" or "drawing"
    Solid solid;       // parts and assemblies
    std::vector<View> views;  // drawings only
    int32_t next_view_id = 1;
    DrawingContent content;   // drawings only: tables, notes, the sheet factor
    std::vector<ExtClass> classes;  // in registration order
    nlohmann::json extra = nlohmann::json::object();
    uintptr_t handle = 0;

    // The value last handed out by KelExtdataSlotRead; the next external data operation on this
    // model releases it.
    std::unique_ptr<unsigned char[]> read_value;

    ExtClass* find_class(const std::u16string& name);
    View* view_by_id(int32_t id);
    const View* view_by_id(int32_t id) const { return const_cast<Model*>(this)->view_by_id(id); }
    View* view_by_handle(const void* handle);
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&&) = default;
    Database& operator=(Database&&) = default;

    // Builds the database from the state part of a scenario or a drawing file; throws
    // std::runtime_error with a message naming the field on a bad state.
    static Database from_json(const nlohmann::json& state);
    // The whole state as the drawing file holds it.
    nlohmann::ordered_json to_json() const;

    Model* model_of(KelMdl handle);
    Model* model_named(const std::string& name);
    Model* current();
    KelMdl handle_of(const Model& model) const { return reinterpret_cast<KelMdl>(model.handle); }

    // Deletes a view of the current drawing, named by its name or, for a number, its id; false when
    // no view or more than one matches.
    bool delete_view(const nlohmann::json& which, std::string& problem);

    const std::vector<std::unique_ptr<Model>>& models() const { return models_; }

    // The model an item lies in when it is reached from `top` through components, by their ids
    // from the outermost, and the transform from its coordinates into top's; null for an id that
    // is not a component at its place.
    const Model* component_model(const Model& top, const std::vector<int32_t>& path, Matrix4& to_top) const;

private:
    uintptr_t new_handle(unsigned tag);
    void add_model(const nlohmann::json& m, const std::string& default_type);
    // References between models: views to the models they show, components to their models.
    void check_references() const;
    const Model* find(const std::string& name) const;

    std::vector<std::unique_ptr<Model>> models_;
    std::string current_;
    uintptr_t next_handle_ = 1;
};

}  // namespace kel::host
