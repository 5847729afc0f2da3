// Counts every hole listing's chart while it lives, by the add-in's HOLETABLE_COUNT_EQUAL switch: the
// listings of a drawing whose settings do not ask for it are counted as those of one whose do.
#pragma once

#include <cstdlib>

class CountEqualSwitch {
public:
    explicit CountEqualSwitch(bool on = true) : on_(on) {
        if (on_) set("1");
    }
    ~CountEqualSwitch() {
        if (on_) set(nullptr);
    }
    CountEqualSwitch(const CountEqualSwitch&) = delete;
    CountEqualSwitch& operator=(const CountEqualSwitch&) = delete;

private:
    static void set(const char* value) {
#ifdef _WIN32
        _putenv_s("HOLETABLE_COUNT_EQUAL", value != nullptr ? value : "");
#else
        if (value != nullptr) setenv("HOLETABLE_COUNT_EQUAL", value, 1);
        else unsetenv("HOLETABLE_COUNT_EQUAL");
#endif
    }
    bool on_;
};
