// Hole labels: a note with each hole's name beside the hole in the listing's view.
#pragma once

#include <cstdint>

#include <kelmar/host.h>

#include "listing.h"

// The label_note of an item without a label; any id the host gives, 0 included, is a note.
constexpr int32_t kNoLabel = -1;

// One label per item 0 to count - 1, in item order; each note's id goes into the item's label_note,
// which is kNoLabel where the host refused the note or the view cannot place it. A stored height
// too small to show (below 1e-9, as a tiny one reads back) gives the drawing's default. 1 always.
int place_hole_labels(KelMdl drawing, KelView view, HoleListing* listing, int32_t count);
// Builds the note and shows it: 1 with the id stored, 0 when the host refuses it (note untouched).
int create_hole_label(KelMdl drawing, KelView view, const kel_wchar* text, const double position[3], double height,
                      int32_t* note);
// Takes the note off the display and deletes it; 1 always.
int remove_hole_label(KelMdl drawing, int32_t note);
