// What the host hands out from a model: element paths and values the caller releases, selections
// owned by a value, and handles of surfaces, points and axes that stay valid for the run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kelmar/host.h"

namespace kel::host {

struct HeldPath {
    std::vector<int32_t> ids;  // element ids, outermost first
};

// A selected model item: the item and the model it belongs to; for a pick in a drawing view, the
// view and the components from the view's model down to the item's model.
struct Selection {
    KelModelitem item{};
    KelView view = nullptr;
    KelMdl root = nullptr;
    std::vector<int32_t> components;
};

struct HeldValue {
    KelValueData data{};
    std::unique_ptr<Selection> selection;  // a selection value owns its selection
    std::string text;                      // a string value's text, terminated
    std::u16string wide;                   // a wide string value's text, terminated
};

// Numbers standing for (model, item id) of one kind; the same item gets the same handle.
class ItemHandles {
public:
    enum class Kind { surface, point, axis };
    struct Ref {
        Kind kind = Kind::surface;
        KelMdl model = nullptr;
        int32_t id = 0;
    };

    void* handle(Kind kind, KelMdl model, int32_t id) {
        auto key = std::make_tuple(static_cast<int>(kind), model, id);
        auto it = by_item_.find(key);
        if (it != by_item_.end()) return it->second;
        // A number, not an address: the host compares it and never follows it.
        void* h = reinterpret_cast<void*>((static_cast<uintptr_t>(0x100000 + refs_.size()) << 4) | 0x8);
        by_item_.emplace(key, h);
        refs_.emplace(h, Ref{kind, model, id});
        return h;
    }
    // The item of a handle of this kind, or none.
    std::optional<Ref> find(Kind kind, const void* h) const {
        auto it = refs_.find(h);
        if (it == refs_.end() || it->second.kind != kind) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::tuple<int, KelMdl, int32_t>, void*> by_item_;
    std::map<const void*, Ref> refs_;
};

}  // namespace kel::host
