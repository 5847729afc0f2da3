// The host's model database: models, the drawing with its views, external data per model. It saves
// to and loads from JSON, the drawing file, with nothing lost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

struct View {
    int32_t id = 0;
    std::string name;
    std::string shown_model;  // the model the view shows, empty for none
    nlohmann::json extra = nlohmann::json::object();  // fields kept for the parts not modelled here
    uintptr_t handle = 0;
};

struct Model {
    std::string name;
    std::string type;  // "part", "assembly" or "drawing"
    std::vector<View> views;  // drawings only
    int32_t next_view_id = 1;
    std::vector<ExtClass> classes;  // in registration order
    nlohmann::json extra = nlohmann::json::object();
    uintptr_t handle = 0;

    // The value last handed out by KelExtdataSlotRead; the next external data operation on this
    // model releases it.
    std::unique_ptr<unsigned char[]> read_value;

    ExtClass* find_class(const std::u16string& name);
    View* view_by_id(int32_t id);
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

private:
    uintptr_t new_handle(unsigned tag);
    void add_model(const nlohmann::json& m, const std::string& default_type);

    std::vector<std::unique_ptr<Model>> models_;
    std::string current_;
    uintptr_t next_handle_ = 1;
};

// Wide text in JSON: a string when it is valid UTF-16, else {"utf16": [units]}.
nlohmann::json wide_to_json(const std::u16string& text);
std::u16string wide_from_json(const nlohmann::json& value, const std::string& where);

}  // namespace kel::host
