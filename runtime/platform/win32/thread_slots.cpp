#include "runtime/platform/thread_slots.h"

#include <array>

#include "runtime/platform/win32/win32.h"

#if defined(__MINGW32__)
namespace {

using TlsAllocFn = DWORD(WINAPI*)();

// Written once each, by TlsAlloc callers that run under the threads library's own once-guard.
std::array<DWORD, 8> g_taken{};
std::size_t g_taken_count = 0;

DWORD WINAPI noted_tls_alloc() {
    // Looked up by name: a call through the import would come back here.
    auto* system = reinterpret_cast<TlsAllocFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "TlsAlloc")));
    if (system == nullptr) return TLS_OUT_OF_INDEXES;
    DWORD index = system();
    if (index != TLS_OUT_OF_INDEXES && g_taken_count < g_taken.size()) g_taken[g_taken_count++] = index;
    return index;
}

HMODULE this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&g_taken), &module);
    return module;
}

// Its destructor runs as the DLL is freed, after the threads library's own detach callback.
struct SlotsGiveBack {
    ~SlotsGiveBack() {
        // A program's slots go with its process.
        if (this_module() == GetModuleHandleW(nullptr)) return;
        for (std::size_t i = 0; i < g_taken_count; ++i) TlsFree(g_taken[i]);
        g_taken_count = 0;
    }
} g_give_back;

}  // namespace

// The module's calls to TlsAlloc go through this pointer, the one its import table would hold; being
// defined here, the system's import library is not asked for it.
#if defined(__i386__)
#define KELMAR_TLS_ALLOC_IMPORT "__imp__TlsAlloc@0"
#else
#define KELMAR_TLS_ALLOC_IMPORT "__imp_TlsAlloc"
#endif
extern "C" {
extern TlsAllocFn const kelmar_tls_alloc_import asm(KELMAR_TLS_ALLOC_IMPORT);
TlsAllocFn const kelmar_tls_alloc_import = noted_tls_alloc;
}
#endif

void platform_keep_thread_slots() {}
