// Transforms in the row-vector convention: rows 0-2 the images of X, Y, Z, row 3 the translation.
#include <array>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"

namespace kel::host::impl {

kel_status KelMatrixInit(const double* x, const double* y, const double* z, const double* origin, double (*m)[4]) {
    Host& h = *Host::current();
    if (x == nullptr || y == nullptr || z == nullptr || origin == nullptr || m == nullptr) {
        return h.error(KEL_TK_BAD_INPUTS, "a null vector or matrix");
    }
    const double* rows[] = {x, y, z, origin};
    double built[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 3; ++i) built[r][i] = rows[r][i];
        built[r][3] = r == 3 ? 1.0 : 0.0;
    }
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) m[r][i] = built[r][i];
    }
    return KEL_TK_NO_ERROR;
}

namespace {

// The result may be the source: the source is read in full before the result is written.
kel_status apply(const double* in, const double (*m)[4], double* out, bool translate) {
    Host& h = *Host::current();
    if (in == nullptr || m == nullptr || out == nullptr) return h.error(KEL_TK_BAD_INPUTS, "a null vector or matrix");
    std::array<double, 3> p{in[0], in[1], in[2]};
    for (int i = 0; i < 3; ++i) {
        out[i] = p[0] * m[0][i] + p[1] * m[1][i] + p[2] * m[2][i] + (translate ? m[3][i] : 0.0);
    }
    return KEL_TK_NO_ERROR;
}

}  // namespace

kel_status KelPntTrfEval(const double* point, const double (*m)[4], double* out) { return apply(point, m, out, true); }

kel_status KelVectorTrfEval(const double* vector, const double (*m)[4], double* out) {
    return apply(vector, m, out, false);
}

}  // namespace kel::host::impl
