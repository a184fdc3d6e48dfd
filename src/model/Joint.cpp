/*
 * Creates a joint with zero geometry, limits and rates, id NJOINTS, and a one-dimensional angle
 * distribution of mean 0 and variance 0.
 */
#include "model/Joint.h"

namespace dovu {

Joint::Joint()
  : d_axis(Eigen::Vector3d::Zero()),
    d_id(Types::NJOINTS),
    d_type(static_cast<Types::JointType>(0)),
    d_ujIndex(0),
    d_min(0),
    d_max(0),
    d_angle(new NormalDistribution(1)),
    d_rate(0),
    d_torque(0),
    d_extrapolationRate(0),
    d_anchor1(Eigen::Vector3d::Zero()),
    d_anchor2(Eigen::Vector3d::Zero()),
    d_infoId(0)
{
  setAngle(0.0, 0.0);
}

Joint::~Joint() {}

void Joint::setAngle(double angle, double variance)
{
  // The scalars are wrapped as a length-1 mean vector and a 1x1 covariance.
  d_angle->init(Eigen::VectorXd::Constant(1, angle), Eigen::MatrixXd::Constant(1, 1, variance));
}

} // namespace dovu
