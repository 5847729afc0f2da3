// Points, directions and transforms of the host: 3 doubles, and 4x4 matrices in the row-vector
// convention (rows 0-2 the images of X, Y, Z; row 3 the translation).
#pragma once

#include <array>

namespace kel::host {

using Vec3 = std::array<double, 3>;
using Matrix4 = std::array<std::array<double, 4>, 4>;

inline Matrix4 identity4() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// p·M plus row 3.
inline Vec3 transform_point(const Vec3& p, const Matrix4& m) {
    Vec3 out{};
    for (int i = 0; i < 3; ++i) out[i] = p[0] * m[0][i] + p[1] * m[1][i] + p[2] * m[2][i] + m[3][i];
    return out;
}

// a·b: first a, then b.
inline Matrix4 compose(const Matrix4& a, const Matrix4& b) {
    Matrix4 out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
    }
    return out;
}

}  // namespace kel::host
