// The listings a drawing stores in its "HOLETABLE" data, read back by the host for its views of the
// result. What a drawing holds is outside input: every text is parsed within bounds, a record that
// does not read is reported with the reason and skipped, and no id range of a record is walked (the
// drawing's own tables and notes are looked up instead), so a damaged record costs no more than a
// sound one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/session.h"
#include "host/src/model/database.h"

namespace kel::host {

inline constexpr int32_t listed_holes = 911;
inline constexpr int32_t listed_datum_points = 931;
inline constexpr int32_t listed_datum_axes = 926;

// The listings of a drawing, by number.
std::vector<kelmar::ListingInfo> stored_listings(Database& db, const Model& drawing);

// The model a listing's view shows, or null.
const Model* listing_model(Database& db, const Model& drawing, const kelmar::ListingInfo& listing);

// Reads up to `count` decimal integers separated by white space, each within 32 bits, as the add-in
// writes them; answers how many were read before the text ran out or stopped being a number.
std::size_t read_integers(std::string_view text, int32_t* out, std::size_t count);

// A text made safe for a file name: ASCII letters, digits, '-' and '_' kept, any other character
// one '_'; at most 64 characters.
std::string file_name_part(std::string_view utf8);

}  // namespace kel::host
