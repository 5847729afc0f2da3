// What a drawing may look like after a command, whatever failed on the way: every listing the add-in
// can find has its tables and labels, and nothing the command made is left without a listing.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace drawing_invariants {

// A listing as the add-in finds it: numbers 1 to "NL" whose "L%dP" record reads as eight numbers and
// whose view is still in the drawing.
struct StoredListing {
    int number = 0;
    int view = 0;
    int csys = 0;
    int item_type = 0;
    int first_table = 0, last_table = 0;
    int first_label = 0, last_label = 0;
};

// The current drawing model of a drawing file (null when there is none).
nlohmann::json current_drawing(const nlohmann::json& state);

std::vector<StoredListing> stored_listings(const nlohmann::json& drawing);

// What is wrong with the drawing after a command against the drawing before it (both as the drawing
// file holds them); empty when the drawing is one the commands allow. After an Update whose record
// the host did not store, the listing's old labels may be gone: `labels_rebuilt_later` allows that,
// since the next Update places them again.
std::vector<std::string> problems(const std::string& before, const std::string& after,
                                  bool labels_rebuilt_later = false);

}  // namespace drawing_invariants
