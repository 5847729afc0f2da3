// The memory settings: process globals, read from the environment on request, with their report; the
// memory initialisation; and the list of released blocks kept for overwrite checks.
#include <cerrno>
#include <cstdlib>

#include <kelmar/log.hpp>
#include <kelmar/xarray_core.hpp>

#include "runtime/diagnostics.h"
#include "runtime/platform/heap.h"
#include "runtime/support/memory_layout.h"
#include "runtime/support/xarray_switches.h"

namespace mem {

// Holds the settings that steer the memory manager and the list of released blocks kept for
// checking. The defaults here apply until mem_settings_read replaces them from the environment,
// which mem_init does before it runs the caller's callback. keep_released_block adds blocks to the
// list; mem_released_flush counts those changed since, frees them and empties the list.
mem_settings_t g_settings{0, 0, MEM_CLUMP_SIZE_DEFAULT, 0, 0};
bool g_initialised = false;

namespace {
struct Kept {
    unsigned char* block;
    std::size_t bytes;
};
Kept* g_kept = nullptr;
std::size_t g_kept_count = 0;
std::size_t g_kept_room = 0;

// Only the exact text TRUE turns a switch on; "true" or "1" leaves it off.
bool env_true(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "TRUE") == 0;
}

int32_t env_clump_size() {
    const char* value = std::getenv("CLUMP_SIZE");
    if (value == nullptr || *value == '\0') return MEM_CLUMP_SIZE_DEFAULT;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success. Text such as 64k stops at
    // the k and gives the default, as does a number out of range.
    errno = 0;
    long parsed = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < MEM_CLUMP_SIZE_MIN || parsed > MEM_CLUMP_SIZE_MAX) {
        return MEM_CLUMP_SIZE_DEFAULT;
    }
    return static_cast<int32_t>(parsed);
}

void report_settings() {
    log_printf("************** Memory debug settings ************\n");
    log_printf("Standard mem clumps are %s.\n", g_settings.clumps_disabled != 0 ? "disabled" : "enabled");
    if (g_settings.auto_clumps != 0) log_printf("Automatic clumps are enabled.\n");
    if (xar_get_ignore_ext() != 0) log_printf("Xarrays will have no extensions.\n");
    if (xar_get_ignore_reloc_cnt() != 0) log_printf("Xarrays will have no reloc adjustment feature.\n");
    if (g_settings.always_move != 0) log_printf("Reallocations will always move memory.\n");
    log_printf("************** End Memory debug settings ********\n");
}
}  // namespace

void keep_released_block(unsigned char* block, std::size_t bytes) {
    if (g_kept_count == g_kept_room) {
        // Room goes 64, 128, 256 and so on, so adding many blocks needs few resizes.
        std::size_t room = g_kept_room == 0 ? 64 : g_kept_room * 2;
        auto* grown = static_cast<Kept*>(platform_heap_resize(g_kept, room * sizeof(Kept)));
        if (grown == nullptr) out_of_memory();
        g_kept = grown;
        g_kept_room = room;
    }
    g_kept[g_kept_count++] = Kept{block, bytes};
}

}  // namespace mem

mem_settings_t* mem_settings(void) { return &mem::g_settings; }

// keep_released is not read from the environment; it keeps the value it had.
void mem_settings_read(void) {
    using mem::g_settings;
    xar_set_ignore_ext(mem::env_true("IGNORE_XAR_EXT") ? 1 : 0);
    xar_set_ignore_reloc_cnt(mem::env_true("IGNORE_XAR_RELOC_CNT") ? 1 : 0);
    g_settings.clump_size = mem::env_clump_size();
    g_settings.clumps_disabled = mem::env_true("CLUMP_MODE_OFF") ? 1 : 0;
    g_settings.auto_clumps = mem::env_true("AUTO_CLUMPS_ON") ? 1 : 0;
    g_settings.always_move = mem::env_true("FORCE_MEM_REALLOCATION") ? 1 : 0;
    if (diag::switches().level != 0) {
        log_printf("Relocation will %s memory.\n", g_settings.always_move != 0 ? "always move" : "not always");
    }
    // Disabled clumps or a changed clump size do not bring up the report by themselves.
    if (g_settings.auto_clumps != 0 || xar_get_ignore_ext() != 0 || xar_get_ignore_reloc_cnt() != 0 ||
        g_settings.always_move != 0) {
        mem::report_settings();
    }
}

void mem_init(void (*callback)(void)) {
    mem::g_initialised = true;
    mem_settings_read();
    // Runs after the environment is read, so the callback can override those values through
    // mem_settings.
    if (callback != nullptr) callback();
}

int32_t mem_released_flush(void) {
    int32_t overwritten = 0;
    for (std::size_t i = 0; i < mem::g_kept_count; ++i) {
        const mem::Kept& kept = mem::g_kept[i];
        for (std::size_t b = 0; b < kept.bytes; ++b) {
            // Relies on the whole block having been filled with 0xFF before it was kept. A block
            // counts once however many bytes differ, and a stray write of 0xFF goes unnoticed.
            if (kept.block[b] != 0xFF) {
                ++overwritten;
                break;
            }
        }
        platform_heap_free(kept.block);
    }
    platform_heap_free(mem::g_kept);
    // Back to the starting state, so that blocks can be kept again after a flush.
    mem::g_kept = nullptr;
    mem::g_kept_count = 0;
    mem::g_kept_room = 0;
    return overwritten;
}
