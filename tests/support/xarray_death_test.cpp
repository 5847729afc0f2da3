// Every serious stop of the xarrays: the exact log line "%s:  %s\n", then the fatal stop's line and exit
// code 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <kelmar/xarray.hpp>

#include "tests/common/death.h"

namespace {

using testutil::exact;

// Provokes the serious stops of the xarray calls and compares, for every case, all that the
// process writes and its exit code. Each test hands expect_stops a table of StopCase rows, and
// each row's act runs in a child process of its own, so broken guards, leaked blocks and the stop
// itself never reach the next row. The expected log is one report line followed by the fatal
// stop's line; stop_line builds it from the reporting name and the text. Reports that lack the
// colon form are written out in full.
std::string stop_line(const std::string& name, const std::string& text) {
    return name + ":  " + text + "\nSerious internal error; cannot continue.\n";
}

struct StopCase {
    const char* what;
    // Has to end in the stop: an act that returns fails its case.
    std::function<void()> act;
    std::string log;  // everything the process writes
};

void expect_stops(const std::vector<StopCase>& cases) {
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        // log_to_stderr stands inside the statement so that it runs in the child, and before act,
        // because EXPECT_EXIT matches only what the child writes to stderr.
        EXPECT_EXIT((testutil::log_to_stderr(), c.act()), testing::ExitedWithCode(2), exact(c.log));
    }
}

void* eight_byte_xarray(int32_t count) { return XAR_ALLOC(count, 8, 1); }

// The handle points at the first object and the header lies before it, so index -1 is the header's
// last byte, a guard that must hold 'H'.
void break_header_guard(void* xa) { static_cast<unsigned char*>(xa)[-1] = 0; }
// The offset 8 is one object of 8 bytes, so this fits only an xarray made with count 0 and size 8;
// with count 2 it would change the second object instead. The XOR flips all bits, so the byte
// differs from the guard whatever its value is.
void break_trailer_guard(void* xa) {
    // A fresh XAR_ALLOC(0, 8, 1) holds one object; the trailer guard follows it.
    static_cast<unsigned char*>(xa)[8] ^= 0xFF;
}

TEST(XarrayDeathTest, AllocRefusesInvalidRequests) {
    const std::string invalid = stop_line("XAR_ALLOC", "invalid request");
    // The byte limit is 2047984: size 8 allows 255998 objects, so 255999 is refused, and size
    // 65535 allows 31, so 32 is refused. The latter also shows that 65535 is still a valid size,
    // as a bad size is reported as an invalid request.
    const std::string too_big = stop_line("XAR_ALLOC", "too big array");
    expect_stops({
        {"negative count", [] { XAR_ALLOC(-1, 8, 1); }, invalid},
        {"count 3, size 8, extension 0", [] { XAR_ALLOC(3, 8, 0); }, invalid},
        {"size 0", [] { XAR_ALLOC(3, 0, 1); }, invalid},
        {"negative extension", [] { XAR_ALLOC(0, 8, -1); }, invalid},
        {"size 65536 does not fit the header", [] { XAR_ALLOC(0, 65536, 1); }, invalid},
        {"size 100000", [] { XAR_ALLOC(1, 100000, 1); }, invalid},
        {"count above 2047984 / 8", [] { XAR_ALLOC(2047984 / 8 + 1, 8, 1); }, too_big},
        {"count above 2047984 / 65535", [] { XAR_ALLOC(32, 65535, 1); }, too_big},
    });
}

// The name in the log is that of the operation whose check fails, not always of the one called: an
// append is reported as XAR_EXTEND.
TEST(XarrayDeathTest, InvalidArrays) {
    expect_stops({
        {"extend a null handle", [] { XAR_EXTEND(nullptr, 1); }, stop_line("XAR_EXTEND", "invalid array")},
        {"extend an absent xarray", [] { void* xa = nullptr; XAR_EXTEND(&xa, 1); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"append to an absent xarray", [] { void* xa = nullptr; double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"append past a broken header guard", [] { void* xa = eight_byte_xarray(0); break_header_guard(xa);
                                                   double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"append past a broken trailer guard", [] { void* xa = eight_byte_xarray(0); break_trailer_guard(xa);
                                                    // The fresh xarray has room for this one object, so
                                                    // the append needs no relocation; the trailer guard
                                                    // has to be checked even when the object would fit.
                                                    double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        // The same through the typed call, whose inline way must leave every invalid xarray to the
        // out-of-line one.
        {"typed append through a null handle", [] { double v = 1; XAR_APPEND(static_cast<double**>(nullptr), 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"typed append to an absent xarray", [] { double* xa = nullptr; double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"typed append past a broken header guard",
         [] { auto* xa = static_cast<double*>(eight_byte_xarray(0)); break_header_guard(xa);
              double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"typed append past a broken trailer guard",
         [] { auto* xa = static_cast<double*>(eight_byte_xarray(0)); break_trailer_guard(xa);
              double v = 1; XAR_APPEND(&xa, 1, &v); },
         stop_line("XAR_EXTEND", "invalid array")},
        {"overwritten trailer guard", [] { void* xa = eight_byte_xarray(0); break_trailer_guard(xa); XAR_COUNT(&xa); },
         stop_line("XAR_COUNT", "invalid array")},
        {"shrink an absent xarray", [] { void* xa = nullptr; XAR_SHRINK(&xa, 0); },
         stop_line("XAR_SHRINK", "invalid array")},
        {"resize an absent xarray to 1", [] { void* xa = nullptr; XAR_RESIZE(&xa, 1); },
         stop_line("XAR_RESIZE", "invalid array")},
        {"resize past a broken guard", [] { void* xa = eight_byte_xarray(0); break_header_guard(xa); XAR_RESIZE(&xa, 0); },
         stop_line("XAR_RESIZE", "invalid array")},
        {"last", [] { void* xa = eight_byte_xarray(0); break_trailer_guard(xa); XAR_LAST(&xa); },
         stop_line("XAR_LAST", "invalid array")},
        {"free", [] { void* xa = eight_byte_xarray(0); break_header_guard(xa); XAR_FREE(&xa); },
         stop_line("XAR_FREE", "invalid array")},
        {"params of an absent xarray", [] { void* xa = nullptr; XAR_PARAMS(&xa, nullptr, nullptr, nullptr, nullptr); },
         stop_line("XAR_PARAMS", "invalid array")},
        {"params past a broken guard", [] { void* xa = eight_byte_xarray(0); break_header_guard(xa);
                                            XAR_PARAMS(&xa, nullptr, nullptr, nullptr, nullptr); },
         stop_line("XAR_PARAMS", "invalid array")},
    });
}

TEST(XarrayDeathTest, InvalidRequests) {
    // Resizing 2 objects to -1 would be a shrink by 3, and it is XAR_SHRINK that reports it. For
    // XAR_REPLICATE on 2 objects the last index is 1, so starting from 2 is refused; an absent
    // xarray is an invalid request here, not an invalid array.
    expect_stops({
        {"extend by -1", [] { void* xa = eight_byte_xarray(0); XAR_EXTEND(&xa, -1); },
         stop_line("XAR_EXTEND", "invalid request")},
        {"append -1", [] { void* xa = eight_byte_xarray(0); XAR_APPEND(&xa, -1, nullptr); },
         stop_line("XAR_EXTEND", "invalid request")},
        {"typed append -1", [] { auto* xa = static_cast<double*>(eight_byte_xarray(0)); double v = 1;
                                 XAR_APPEND(&xa, -1, &v); },
         stop_line("XAR_EXTEND", "invalid request")},
        {"shrink by -1", [] { void* xa = eight_byte_xarray(2); XAR_SHRINK(&xa, -1); },
         stop_line("XAR_SHRINK", "invalid request")},
        {"shrink below 0", [] { void* xa = eight_byte_xarray(2); XAR_SHRINK(&xa, 3); },
         stop_line("XAR_SHRINK", "invalid request")},
        {"resize to a negative count", [] { void* xa = eight_byte_xarray(2); XAR_RESIZE(&xa, -1); },
         stop_line("XAR_SHRINK", "invalid request")},
        {"replicate from the count", [] { void* xa = eight_byte_xarray(2); XAR_REPLICATE(&xa, 2, 0); },
         stop_line("XAR_REPLICATE", "invalid request")},
        {"replicate to past the count", [] { void* xa = eight_byte_xarray(2); XAR_REPLICATE(&xa, 0, 3); },
         stop_line("XAR_REPLICATE", "invalid request")},
        {"replicate in an absent xarray", [] { void* xa = nullptr; XAR_REPLICATE(&xa, 0, 0); },
         stop_line("XAR_REPLICATE", "invalid request")},
    });
}

// The allocation of exactly 2047984 / 8 = 255998 objects must succeed, or the log would name
// XAR_ALLOC; one more object is then too many. With size 4 the limit is 511996, so the resize asks
// for 511997.
TEST(XarrayDeathTest, GrowingPastTheMaximumCountIsTheMemoryErrorReport) {
    // The report names " XAR_PRE_RELOC" with its leading blank; the operation has no block to go on
    // with and ends in the fatal stop.
    expect_stops({
        {"extend past 2047984 / 8", [] { void* xa = eight_byte_xarray(2047984 / 8); XAR_EXTEND(&xa, 1); },
         stop_line(" XAR_PRE_RELOC", "too big array")},
        {"resize past 2047984 / 4", [] { void* xa = XAR_ALLOC(0, 4, 1); XAR_RESIZE(&xa, 2047984 / 4 + 1); },
         stop_line(" XAR_PRE_RELOC", "too big array")},
    });
}

TEST(XarrayDeathTest, DerivedOperationsStop) {
    expect_stops({
        {"concat of other object sizes", [] { void* a = XAR_ALLOC(1, 8, 1); void* b = XAR_ALLOC(1, 4, 1);
                                              // The text gives the target's object size first,
                                              // then the source's: 8 - 4 here and 8 - 16 for the
                                              // inject below.
                                              xar_concat(&a, b); },
         stop_line("xar_concat", "different object size numbers 8 - 4 !!!")},
        {"inject of other object sizes", [] { void* a = XAR_ALLOC(1, 8, 1); void* b = XAR_ALLOC(1, 16, 1);
                                              xar_inject(&a, b, 0); },
         stop_line("xar_inject", "different object size numbers 8 - 16 !!!")},
        {"inject after an index of an empty xarray", [] { void* a = nullptr; void* b = XAR_ALLOC(1, 8, 1);
                                                          // Only index 0 is possible in an absent target;
                                                          // there the inject makes a copy of the source
                                                          // instead of stopping.
                                                          xar_inject(&a, b, 1); },
         stop_line("xar_inject", "attempt to insert after index 1 in empty xarray.")},
        {"insert past the count", [] { void* a = XAR_ALLOC(2, 8, 1); xar_insert(&a, 3, 1, nullptr); },
         "arr_insert wrong call. \nSerious internal error; cannot continue.\n"},
        {"insert from the moving part", [] { auto* a = static_cast<double*>(XAR_ALLOC(3, 8, 1));
                                             // Inserting at 1 moves elements 1 and 2 up, so a
                                             // source at &a[2] would no longer be where the
                                             // pointer says.
                                             xar_insert(&a, 1, 1, &a[2]); },
         "arr_insert bad data pointer. \nSerious internal error; cannot continue.\n"},
        {"remove past the count", [] { void* a = XAR_ALLOC(2, 8, 1); xar_remove(&a, 1, 2); },
         "arr_delete wrong call. \nSerious internal error; cannot continue.\n"},
        {"arr_insert with a negative count", [] { int32_t e[4]{}; int32_t n = -1; arr_insert(e, 4, &n, 0, 1, nullptr); },
         "arr_insert wrong call. \nSerious internal error; cannot continue.\n"},
        {"arr_delete into its own elements", [] { int32_t e[4]{}; int32_t n = 4; arr_delete(e, 4, &n, 1, 1, &e[2]); },
         "arr_delete  bad data pointer. \nSerious internal error; cannot continue.\n"},
    });
}

}  // namespace
