/*
 * Lets the generic forward release an array without seeing KelArrayFree's typed binding.
 */
#include <kelmar/bindings.hpp>

kel_word kel::bind::array_free_after(kel_word array_variable) {
    return kel::words::to_word(KelArrayFree(kel::words::from_word<KelArray*>(array_variable)));
}
