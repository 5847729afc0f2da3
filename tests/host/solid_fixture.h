// A small part and its drawing for the host's model tests: two holes (one suppressed, on a face
// pointing away), datum points, datum axes and a coordinate system of a feature.
#pragma once

#include "tests/host/host_test_util.h"

namespace hosttest {

inline const json plate_state = json::parse(R"({
  "models": [
    { "name": "PLATE", "type": "part",
      "surfaces": [ { "id": 40, "origin": [0, 0, 10], "normal": [0, 0, 1] },
                    { "id": 41, "normal": [0, 0, -1] } ],
      "features": [
        { "id": 1, "type": 917, "name": "CS_FEAT" },
        { "id": 10, "type": 911, "diameter": 6.35, "placement": 40, "params": { "DEPTH": 5 },
          "axes": [ { "id": 11, "name": "A_1", "ends": [[10, 20, 10], [10, 20, 0]] } ] },
        { "id": 12, "type": 911, "status": 1, "hole_type": 7, "diameter": 3, "placement": 41,
          "axes": [ { "ends": [[1, 2, 0], [1, 2, 10]], "inactive": true } ] },
        { "id": 20, "type": 931, "points": [ { "id": 21, "name": "PNT0", "at": [1, 2, 3] },
                                             { "id": 22, "name": "PNT1", "at": [4, 5, 6] } ] },
        { "id": 30, "type": 926, "axes": [ { "id": 31, "name": "A_2", "ends": [[0, 0, 0], [0, 0, 10]] } ] } ],
      "csys": [ { "id": 5, "name": "CS0", "origin": [1, 2, 3], "x": [0, 1, 0], "y": [-1, 0, 0], "z": [0, 0, 1],
                  "feature": 1 } ] },
    { "name": "PLATE_DRW", "type": "drawing",
      "views": [ { "id": 1, "name": "TOP", "model": "PLATE", "scale": 0.5, "origin": [100, 150] } ] } ],
  "current": "PLATE_DRW" })");

inline KelMdl model_handle(HostUnderTest& t, const std::string& name) {
    const kh::Model* m = t.host().db.model_named(name);
    EXPECT_NE(m, nullptr) << name;
    return m == nullptr ? nullptr : t.host().db.handle_of(*m);
}

}  // namespace hosttest
