/*
 * Converts between the library's polar triples and Cartesian points, wraps angles, and builds
 * rotations from Euler angles through a quaternion product. For example, polarToCartesian(1, pi/2,
 * 0) gives (-1,0,0), and cartesianToPolar sends that back to h = pi/2.
 */
#include "model/Geometry.h"

#include <cmath>

namespace dovu {

namespace {

double const pi = 3.141592653589793;
double const twoPi = 6.283185307179586;

struct Quaternion
{
  double w, x, y, z;
};

Quaternion operator*(Quaternion const &a, Quaternion const &b)
{
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

} // namespace

double wrapAngle(double a)
{
  // fmod keeps the sign of a, so r lies in (-2pi, 2pi) and one correction suffices; 4 becomes
  // about -2.28.
  double r = std::fmod(a, twoPi);
  if (r > pi)
    r -= twoPi;
  else if (r < -pi)
    r += twoPi;
  return r;
}

Eigen::Vector3d polarToCartesian(Eigen::Vector3d const &polar)
{
  double const r = polar[0];
  double const h = polar[1];
  double const v = polar[2];
  return Eigen::Vector3d(r * std::cos(v) * std::sin(-h), r * std::cos(v) * std::cos(h), r * std::sin(v));
}

Eigen::Vector3d cartesianToPolar(Eigen::Vector3d const &p)
{
  double const x = p[0];
  double const y = p[1];
  double const z = p[2];
  double const horizontal = x * x + y * y;
  // The minus pi/2 makes +y the zero direction: (0,1,0) gives h = 0.
  return Eigen::Vector3d(std::sqrt(z * z + horizontal), wrapAngle(std::atan2(y, x) - pi / 2),
                         wrapAngle(std::atan2(z, std::sqrt(horizontal))));
}

Eigen::Matrix4d eulerToTransform(Eigen::Vector3d const &angles)
{
  Quaternion const qx = {std::cos(angles[0] / 2), std::sin(angles[0] / 2), 0, 0};
  Quaternion const qy = {std::cos(angles[1] / 2), 0, std::sin(angles[1] / 2), 0};
  Quaternion const qz = {std::cos(angles[2] / 2), 0, 0, std::sin(angles[2] / 2)};
  // Each factor has unit norm, so the product does too and the matrix below is a pure rotation.
  Quaternion const q = qx * qy * qz;
  double const w = q.w, x = q.x, y = q.y, z = q.z;

  Eigen::Matrix4d t;
  t << 1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0,
       2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0,
       2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0,
       0, 0, 0, 1;
  return t;
}

} // namespace dovu
