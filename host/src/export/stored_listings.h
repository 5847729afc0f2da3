// The listings a drawing stores in its "HOLETABLE" data, read back by the host for its views of the
// result. What a drawing holds is outside input: every text is parsed within bounds, a record that
// does not read is reported with the reason and skipped, and no id range of a record is walked (the
// drawing's own tables and notes are looked up instead), so a damaged record costs no more than a
// sound one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/session.h"
#include "host/src/model/database.h"

namespace kel::host {

inline constexpr int32_t listed_holes = 911;
inline constexpr int32_t listed_datum_points = 931;
inline constexpr int32_t listed_datum_axes = 926;

// The listings the add-in sees are those numbered from 1 to the count "NL" holds, when a Create can
// have written that count: from 0 to below max_listing_numbers, with no listing stored under any of
// the listing_count_look_ahead numbers after it. Else the count is damaged, and they run to the
// highest number any slot of a listing ("L<n>P", "L<n>SN", "L<n>SP") is stored under, up to
// max_listing_numbers. `stored` holds those numbers.
inline constexpr int32_t max_listing_numbers = 10000;
inline constexpr int32_t listing_count_look_ahead = 16;
int32_t listing_numbers_in_use(const ExtClass& cls, const std::set<int32_t>& stored);

// The listings of a drawing, by number; those beyond the listings in use with that as their problem.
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
