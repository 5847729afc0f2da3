// Libraries that carry chosen version markers, as a host names one at start-up. Which markers this one
// exports is chosen when it is built.
#define MARKER(version) \
    extern "C" __attribute__((visibility("default"))) int i_am_##version() { return 1; }

#if defined(MARKERS_OWN_VERSION)
// The runtime's own version.
MARKER(242026503)
#elif defined(MARKERS_ACROSS_THE_YEAR)
// Week 52 of 2025, and a candidate the walk must never probe: the 990 that follows week 00.
MARKER(242025520)
MARKER(242025990)
#else
// No marker at all.
extern "C" __attribute__((visibility("default"))) int kelmar_library_without_markers() { return 0; }
#endif
