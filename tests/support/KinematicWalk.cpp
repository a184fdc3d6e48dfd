#include "support/KinematicWalk.h"

#include <Eigen/Geometry>

#include <cmath>

namespace testsupport {

namespace {

struct LegJoint
{
  char const *perceptor;
  Eigen::Vector3d anchorInParent, axis, anchorInChild;
};

double const h = 0.7071067811865476;

// From the torso down to the ankle, each hinge as the body description has it.
LegJoint const leftLeg[] = {
  {"llj1", {-0.055, -0.01, -0.115}, {-h, 0, -h}, {0, 0, 0}},
  {"llj2", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
  {"llj3", {0, 0, 0}, {1, 0, 0}, {0, -0.01, 0.04}},
  {"llj4", {0, -0.005, -0.08}, {1, 0, 0}, {0, -0.01, 0.045}},
  {"llj5", {0, -0.01, -0.055}, {1, 0, 0}, {0, 0, 0}},
};
LegJoint const rightLeg[] = {
  {"rlj1", {0.055, -0.01, -0.115}, {-h, 0, h}, {0, 0, 0}},
  {"rlj2", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
  {"rlj3", {0, 0, 0}, {1, 0, 0}, {0, -0.01, 0.04}},
  {"rlj4", {0, -0.005, -0.08}, {1, 0, 0}, {0, -0.01, 0.045}},
  {"rlj5", {0, -0.01, -0.055}, {1, 0, 0}, {0, 0, 0}},
};

/// The sole lies this far below the ankle's centre: the foot's joint, its
/// centre and half its thickness.
double const soleBelowAnkle = 0.05;
/// The raised foot takes over the ground once it is this much lower, m.
double const takeOver = 0.002;

double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

} // namespace

AnklePose anklePose(std::map<std::string, double> const &jointDegrees, int side)
{
  Eigen::Matrix3d R = Eigen::Matrix3d::Identity();
  Eigen::Vector3d p = Eigen::Vector3d::Zero();
  for (LegJoint const &j : side < 0 ? leftLeg : rightLeg)
  {
    auto it = jointDegrees.find(j.perceptor);
    double const angle = it == jointDegrees.end() ? 0.0 : it->second * M_PI / 180;
    p += R * j.anchorInParent;
    R = R * Eigen::AngleAxisd(angle, j.axis.normalized()).toRotationMatrix();
    p -= R * j.anchorInChild;
  }
  Eigen::Vector3d const forward = R * Eigen::Vector3d(0, 1, 0);
  AnklePose a;
  a.x = p.x();
  a.y = p.y();
  a.z = p.z();
  a.yaw = std::atan2(-forward.x(), forward.y());
  return a;
}

void KinematicWalk::place(double x, double y, double facing)
{
  d_x = x;
  d_y = y;
  d_facing = facing;
  d_anchored = false;
  d_lastTurn = 0;
}

void KinematicWalk::anchor(AnklePose const &a)
{
  // The ankle's field place from the torso's: forward is the torso's y, left its -x.
  double const c = std::cos(d_facing), s = std::sin(d_facing);
  d_footX = d_x + c * a.y + s * a.x;
  d_footY = d_y + s * a.y - c * a.x;
  d_footYaw = d_facing + a.yaw;
  d_anchored = true;
}

void KinematicWalk::update(std::map<std::string, double> const &jointDegrees)
{
  AnklePose const left = anklePose(jointDegrees, -1), right = anklePose(jointDegrees, 1);
  if (!d_anchored)
  {
    d_side = left.z < right.z ? -1 : 1;
    anchor(d_side < 0 ? left : right);
  }
  else
  {
    AnklePose const &other = d_side < 0 ? right : left;
    AnklePose const &grounded = d_side < 0 ? left : right;
    if (other.z < grounded.z - takeOver)
    {
      d_side = -d_side;
      anchor(other);
    }
  }
  AnklePose const &a = d_side < 0 ? left : right;
  // The torso is where the grounded ankle, fixed on the field, puts it.
  double const facing = wrap(d_footYaw - a.yaw);
  double const c = std::cos(facing), s = std::sin(facing);
  d_lastTurn = wrap(facing - d_facing);
  d_facing = facing;
  d_x = d_footX - (c * a.y + s * a.x);
  d_y = d_footY - (s * a.y - c * a.x);
  d_height = soleBelowAnkle - a.z;
}

} // namespace testsupport
