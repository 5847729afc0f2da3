// Host memory handed to the add-in by address (element paths, values, geometry data): the host
// keeps every live object by its address, so that an address it did not hand out, or one already
// released, is answered with an error status instead of being followed.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

namespace kel::host {

template <class T>
class Tracked {
public:
    T* add(std::unique_ptr<T> object) {
        T* p = object.get();
        live_.emplace(p, std::move(object));
        return p;
    }
    // The live object at an address, or null; the address is compared, never followed.
    T* find(const void* address) const {
        auto it = live_.find(address);
        return it == live_.end() ? nullptr : it->second.get();
    }
    bool release(const void* address) { return live_.erase(address) != 0; }
    std::size_t live() const { return live_.size(); }
    // Releases every object still live (the end of a run); returns how many there were.
    std::size_t release_all() {
        std::size_t n = live_.size();
        live_.clear();
        return n;
    }

private:
    std::map<const void*, std::unique_ptr<T>> live_;
};

}  // namespace kel::host
