// The listing coordinate system: orientation in the view, inverse transform, sheet coordinates.
#include "csys_transform.h"

#include <cmath>

#include <kelmar/bindings.hpp>

#include "host_guards.h"
#include "storage.h"

bool points_along_plus_z(const double v[3]) {
    return std::fabs(v[0]) <= kListingTolerance && std::fabs(v[1]) <= kListingTolerance && v[2] >= -kListingTolerance;
}

int invert_csys_transform(const double (*m)[4], double (*out)[4]) {
    // The host's systems have axes of equal length, so the X row alone gives the scale.
    const double s = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2];
    if (!(s >= 1e-18)) return 0;
    const double d = 1.0 / s;
    double r[4][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = d * m[j][i];
        r[i][3] = 0.0;
    }
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 3; ++j) sum += m[i][j] * m[3][j];
        r[3][i] = -d * sum;
    }
    r[3][3] = 1.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
    return 1;
}

int model_direction_in_drawing(KelMdl drawing, KelView view, const double direction[3], double out[3]) {
    int32_t view_id = 0;
    if (!drawing_view_id_get(drawing, view, &view_id)) return 0;
    // The view's transform is affine: a direction is the difference of two transformed points.
    const double origin[3] = {0.0, 0.0, 0.0};
    double from[3] = {0.0, 0.0, 0.0};
    double to[3] = {0.0, 0.0, 0.0};
    // A legacy status: only a negative answer is a failure.
    if (kel_transform_to_draw(origin, drawing, view_id, from) < 0 ||
        kel_transform_to_draw(direction, drawing, view_id, to) < 0)
        return 0;
    for (int i = 0; i < 3; ++i) out[i] = to[i] - from[i];
    return 1;
}

int model_point_to_drawing(KelMdl drawing, KelView view, const double point[3], double out[3]) {
    int32_t view_id = 0;
    if (!drawing_view_id_get(drawing, view, &view_id)) return 0;
    double sheet[3] = {0.0, 0.0, 0.0};
    if (kel_transform_to_draw(point, drawing, view_id, sheet) < 0) return 0;
    for (int i = 0; i < 3; ++i) out[i] = sheet[i];
    return 1;
}

int check_csys_orientation(KelMdl drawing, KelView view, const KelModelitem* csys, double (*to_csys)[4]) {
    GeomitemdataGuard geometry;
    if (KelGeomitemdataGet(csys, &geometry.data) != KEL_TK_NO_ERROR || geometry.data == nullptr) return 0;
    if (geometry.data->kind != KEL_GEOM_CSYS) return 0;
    const KelCsysdata csys_data = geometry.data->data.csys;

    double z[3];
    if (!model_direction_in_drawing(drawing, view, csys_data.z_vector, z)) return 0;
    if (!points_along_plus_z(z)) return 0;

    double m[4][4] = {};
    if (KelMatrixInit(csys_data.x_vector, csys_data.y_vector, csys_data.z_vector, csys_data.origin, m) !=
        KEL_TK_NO_ERROR)
        return 0;
    return invert_csys_transform(m, to_csys);
}
