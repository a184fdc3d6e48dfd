#ifndef DOVU_LOCALISATION_FRAMEMATH_H
#define DOVU_LOCALISATION_FRAMEMATH_H

#include <Eigen/Core>

namespace dovu {

/// Small helpers of the localiser's frame arithmetic on 4x4 homogeneous
/// transforms (rotation block, translation column, bottom row 0 0 0 1).
namespace framemath {

/// T applied to the point (p, 1), divided by the resulting fourth component.
inline Eigen::Vector3d applyPoint(Eigen::Matrix4d const &T, Eigen::Vector3d const &p)
{
  Eigen::Vector4d h = T * Eigen::Vector4d(p.x(), p.y(), p.z(), 1.0);
  return h.head<3>() / h(3);
}

/// The inverse of a rigid or affine transform: the rotation block inverted,
/// translation -inverse * translation, bottom row 0 0 0 1.
inline Eigen::Matrix4d affineInverse(Eigen::Matrix4d const &T)
{
  Eigen::Matrix3d inv = T.topLeftCorner<3, 3>().inverse();
  Eigen::Matrix4d r = Eigen::Matrix4d::Identity();
  r.topLeftCorner<3, 3>() = inv;
  r.topRightCorner<3, 1>() = -inv * T.topRightCorner<3, 1>();
  return r;
}

/// The 6x6 covariance with R P_pp R' and R P_vv R' as its diagonal blocks
/// and zero position-velocity blocks: a state covariance turned by R.
template <class Cov>
Eigen::Matrix<double, 6, 6> rotateCovariance(Eigen::Matrix3d const &R, Cov const &P)
{
  Eigen::Matrix<double, 6, 6> out = Eigen::Matrix<double, 6, 6>::Zero();
  Eigen::Matrix3d pp = P.template topLeftCorner<3, 3>();
  Eigen::Matrix3d vv = P.template bottomRightCorner<3, 3>();
  out.topLeftCorner<3, 3>() = R * pp * R.transpose();
  out.bottomRightCorner<3, 3>() = R * vv * R.transpose();
  return out;
}

} // namespace framemath
} // namespace dovu

#endif
