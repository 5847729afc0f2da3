// The plate the listing benchmarks work on, and its drawing.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace plate_scenario {

// The part "PLATE": `rows` rows of 100 holes 10 apart, four diameters by row, each with a DEPTH
// parameter, on its top face; the coordinate system "CS0" (id 5) and "CS1" to "CS<csys>" (ids 3001
// up), all facing up, 10 apart along Y.
nlohmann::json plate_part(int32_t rows, int32_t csys = 0);

// A drawing file of the plate and "PLATE_DRW", whose `views` top views of it ("TOP", then "TOP2" up)
// stand side by side; the drawing's default settings list every item in one table with a DEPTH
// column.
nlohmann::json plate_drawing(int32_t rows, int32_t views = 1, int32_t csys = 0);

// The name of the k-th view (from 1), and of the k-th added coordinate system.
std::string view_name(int32_t k);
std::string csys_name(int32_t k);

}  // namespace plate_scenario
