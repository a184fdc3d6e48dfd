#ifndef DOVU_MODEL_GEOMETRY_H
#define DOVU_MODEL_GEOMETRY_H

#include <Eigen/Core>

namespace dovu {

// Library axes: x to the agent's right, y forward, z up. A polar triple is
// (distance, horizontal angle, vertical angle) in metres and radians; the
// horizontal angle is 0 straight ahead (+y) and positive to the left (-x),
// the vertical angle 0 in the horizontal plane and positive upwards.

/// (r, h, v) -> (r cos v sin(-h), r cos v cos h, r sin v).
Eigen::Vector3d polarToCartesian(Eigen::Vector3d const &polar);

/// (x, y, z) -> (r, h, v), both angles wrapped to [-pi, pi]. A point straight
/// behind has h = -pi; the origin gives (0, -pi/2, 0).
Eigen::Vector3d cartesianToPolar(Eigen::Vector3d const &p);

/// The homogeneous transform rotating by Rx(a0) Ry(a1) Rz(a2), no translation.
Eigen::Matrix4d eulerToTransform(Eigen::Vector3d const &angles);

/// An angle brought into [-pi, pi] (fmod by 2 pi, then one correction);
/// exactly pi and -pi stay as they are.
double wrapAngle(double a);

} // namespace dovu

#endif
