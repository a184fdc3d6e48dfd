#pragma once
// A stand-in for walking on a body without physics: the robot moves over the
// field as its grounded foot carries it, as if that foot never slipped. The
// grounded foot is the lower ankle; the other takes over once it is lower by
// a little. The torso stays upright (no dynamics: the robot cannot fall, and
// nothing it touches moves). Leg geometry: the server's standard humanoid,
// as conf/krasp3d.xml describes it.
#include <map>
#include <string>

namespace testsupport {

/// An ankle in the torso's frame: position (x right, y forward, z up), m,
/// and the foot's yaw, rad, counter-clockwise.
struct AnklePose
{
  double x = 0, y = 0, z = 0, yaw = 0;
};

/// The ankle of the left (side -1) or right (+1) leg for joint angles by
/// perceptor name (llj1 ... rlj6), degrees in the server's signs.
AnklePose anklePose(std::map<std::string, double> const &jointDegrees, int side);

class KinematicWalk
{
public:
  /// Puts the torso at a field pose (x, y, facing in rad), as a beam does.
  void place(double x, double y, double facing);
  /// Moves the torso as the grounded foot carries it for these joint angles.
  void update(std::map<std::string, double> const &jointDegrees);

  double x() const { return d_x; }
  double y() const { return d_y; }
  double facing() const { return d_facing; }
  /// The torso's height above the ground, m.
  double torsoHeight() const { return d_height; }
  /// The turn of the torso in the last update, rad.
  double lastTurn() const { return d_lastTurn; }

private:
  /// The grounded foot's ankle on the field (x, y, yaw), fixed while it grounds.
  void anchor(AnklePose const &ankle);

  double d_x = 0, d_y = 0, d_facing = 0, d_height = 0.33, d_lastTurn = 0;
  bool d_anchored = false;
  int d_side = 1;
  double d_footX = 0, d_footY = 0, d_footYaw = 0;
};

} // namespace testsupport
