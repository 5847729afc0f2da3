// The listing coordinate system of a view, and model points and directions on the drawing sheet.
#pragma once

#include <cstdint>

#include <kelmar/host.h>

// Geometric comparisons of listings are absolute, in model or drawing units.
constexpr double kListingTolerance = 1e-6;

// A direction along +Z: x and y at most the tolerance off, z not below minus the tolerance (values
// exactly at the tolerance pass, a NaN fails).
bool points_along_plus_z(const double v[3]);

// 1 when the coordinate system's Z axis stands perpendicular to the sheet in this view and does not
// point into it (components exactly at the tolerance pass); to_csys then holds the transform from model
// coordinates into the system. 0 otherwise, to_csys not to be used.
int check_csys_orientation(KelMdl drawing, KelView view, const KelModelitem* csys, double (*to_csys)[4]);

// Inverse of a transform whose first three rows are perpendicular directions of equal length. 0 when
// the X row's squared length is below 1e-18 (exactly 1e-18 passes). out may be m.
int invert_csys_transform(const double (*m)[4], double (*out)[4]);

// A model direction in the view's drawing coordinates, scaled as the view scales it; 0 when the view
// has no identifier or the host cannot transform through it.
int model_direction_in_drawing(KelMdl drawing, KelView view, const double direction[3], double out[3]);

// A model point in the drawing's coordinates through the view; 0, out untouched, when the view has no
// identifier or the host cannot transform through it.
int model_point_to_drawing(KelMdl drawing, KelView view, const double point[3], double out[3]);
