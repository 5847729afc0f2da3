// The inverse of a coordinate system's transform: listing coordinates of model points.
#include <gtest/gtest.h>

#include <cmath>

#include "holetable/csys_transform.h"

namespace {

// Points are row vectors: rows 0 to 2 of m are the system's axes and row 3 its origin. p and out
// must be different arrays, because p is still read after out[0] has been written.
void apply(const double (*m)[4], const double p[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = p[0] * m[0][i] + p[1] * m[1][i] + p[2] * m[2][i] + m[3][i];
}

TEST(InvertCsysTransform, GivesCoordinatesInTheSystem) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    struct Case {
        const char* what;
        double m[4][4];
    } cases[] = {
        {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"moved", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, -20, 5, 1}}},
        {"rotated about Z and moved", {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {3, 4, -2, 1}}},
        {"rotated about X, Z down", {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {1, 1, 1, 1}}},
        {"scaled by 2", {{2 * c, 2 * s, 0, 0}, {-2 * s, 2 * c, 0, 0}, {0, 0, 2, 0}, {7, 0, 1, 1}}},
    };
    // The first point is the model's origin, whose result depends on the translation row alone.
    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-7.5, 0.25, 100}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        double r[4][4];
        // An assertion, because r is not initialised and must not be read after a refusal.
        ASSERT_EQ(invert_csys_transform(k.m, r), 1);
        // Squared scale, taken from the X axis alone, so a case must scale its three axes alike.
        // For the system scaled by 2 it is 4: one factor of 2 comes from the axis row and the
        // other from the unit of length.
        const double s2 = k.m[0][0] * k.m[0][0] + k.m[0][1] * k.m[0][1] + k.m[0][2] * k.m[0][2];
        for (const auto& p : points) {
            // (p - origin) . axis / s, computed apart from the inverse.
            double expected[3];
            for (int i = 0; i < 3; ++i) {
                expected[i] = 0;
                for (int j = 0; j < 3; ++j) expected[i] += (p[j] - k.m[3][j]) * k.m[i][j];
                expected[i] /= s2;
            }
            double got[3];
            apply(r, p, got);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12);
            // And back through the system's own transform.
            double back[3];
            apply(k.m, got, back);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-9);
        }
        EXPECT_EQ(r[0][3], 0.0);
        EXPECT_EQ(r[1][3], 0.0);
        EXPECT_EQ(r[2][3], 0.0);
        EXPECT_EQ(r[3][3], 1.0);
    }
}

// The limit itself is accepted. NaN must be refused as well, although it compares as neither below
// nor above the limit.
TEST(InvertCsysTransform, DegenerateXDirectionIsRefused) {
    struct Case {
        double x0;  // squared length of X is x0 * x0
        int expected;
    } cases[] = {
        {1e-9, 1},          // exactly 1e-18 passes
        {0.99e-9, 0},
        {0.0, 0},
        {NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x0);
        double m[4][4] = {{c.x0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        double r[4][4] = {};
        EXPECT_EQ(invert_csys_transform(m, r), c.expected);
    }
}

// Source and result are one matrix, so the function may not overwrite an element that it still has
// to read.
TEST(InvertCsysTransform, InPlace) {
    double m[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    ASSERT_EQ(invert_csys_transform(m, m), 1);
    // Less the origin 5, 6, 7 this is 0, 1, 0, which is the X row of m, so the expected
    // coordinates are 1, 0, 0.
    const double p[3] = {5, 7, 7};  // one unit from the origin along the system's X
    double got[3];
    apply(m, p, got);
    EXPECT_NEAR(got[0], 1, 1e-12);
    EXPECT_NEAR(got[1], 0, 1e-12);
    EXPECT_NEAR(got[2], 0, 1e-12);
}

}  // namespace
