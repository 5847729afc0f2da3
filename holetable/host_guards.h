// Host memory the add-in receives and must hand back: released when the guard goes, on every path.
#pragma once

#include <kelmar/bindings.hpp>
#include <kelmar/host.h>

// Holds one handle, null until a host call fills it through its address. Copying is deleted
// because two guards would free the same handle twice.
class ElempathGuard {
public:
    ElempathGuard() = default;
    ~ElempathGuard() {
        if (path != nullptr) KelElempathFree(&path);
    }
    ElempathGuard(const ElempathGuard&) = delete;
    ElempathGuard& operator=(const ElempathGuard&) = delete;

    KelElempath path = nullptr;
};

// As above for a value, which is freed by handle, not by address.
class ValueGuard {
public:
    ValueGuard() = default;
    ~ValueGuard() {
        if (value != nullptr) KelValueFree(value);
    }
    ValueGuard(const ValueGuard&) = delete;
    ValueGuard& operator=(const ValueGuard&) = delete;

    KelValue value = nullptr;
};

// The same for geometry data; pointers into it end with the guard.
class GeomitemdataGuard {
public:
    GeomitemdataGuard() = default;
    ~GeomitemdataGuard() {
        if (data != nullptr) KelGeomitemdataFree(&data);
    }
    GeomitemdataGuard(const GeomitemdataGuard&) = delete;
    GeomitemdataGuard& operator=(const GeomitemdataGuard&) = delete;

    KelGeomitemdata* data = nullptr;
};
