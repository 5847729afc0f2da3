// The current language and what follows from its index alone.
#include <kelmar/language.hpp>

namespace {
int32_t g_current = -1;
bool g_determined = false;
bool g_japanese = false;  // the single-character operations work in EUC process codes
}  // namespace

// Any index, even -1, counts as determined, so lang_current no longer turns to the environment
// until lang_forget_current.
int32_t lang_set_current(int32_t index) {
    int32_t previous = g_current;
    g_current = index;
    g_determined = true;
    g_japanese = index == kLangJapanese;
    return previous;
}

int32_t lang_current() {
    if (!g_determined) lang_init_from_env();
    return g_current;
}

void lang_forget_current() {
    g_current = -1;
    g_determined = false;
    g_japanese = false;
}

bool lang_euc_japanese() {
    // Called for its effect: it settles g_japanese when no language has been set yet.
    lang_current();
    return g_japanese;
}

int32_t lang_code_page(int32_t index) {
    // If the current language is itself -1, the switch ends in its default, 0.
    if (index == -1) index = lang_current();
    switch (index) {
        case kLangJapanese: return 932;
        case kLangKorean: return 949;
        case kLangChineseTraditional: return 950;
        case kLangChineseSimplified: return 936;
        default: return 0;
    }
}

// Takes the index as given: unlike lang_code_page, it does not replace -1 with the current
// language.
bool lang_is_multibyte(int32_t index) {
    return index == kLangJapanese || index == kLangCustomMultibyte || index == kLangKorean ||
           index == kLangChineseTraditional || index == kLangChineseSimplified;
}
