#ifndef KRASP_AGENT_KRASPAGENTMODEL_H
#define KRASP_AGENT_KRASPAGENTMODEL_H

// The lowest player layer: the body model in the player layers' own axes
// (x forward, y left, z up) and joint signs, and the low-pass filtered
// accelerometer that the fall logic above reads.

#include <string>

#include <Eigen/Core>

#include "runtime/HumanoidAgent.h"

class KRASPAgentModel : public dovu::HumanoidAgent
{
public:
  KRASPAgentModel(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// True for the ten joints the player layers read and command with the
  /// opposite sign of the body model (HEAD2, LLEG1, LLEG3-5, RLEG3-5, LARM1, RARM1).
  static bool isSignFlipped(int joint);

  /// The joint's current angle (rad) in the player sign.
  double getJointAngle(int joint) const;
  /// |angle - target| < tolerance (strict).
  bool isJointAngleReached(int joint, double target, double tolerance) const;
  /// The joint's position relative to the torso, player axes.
  Eigen::Vector3d getJointPosition(int joint) const;
  /// The body part's position relative to the torso, player axes.
  Eigen::Vector3d getLimbPosition(int bodyPart) const;
  /// The body part's transform exactly as the body model holds it (library axes).
  Eigen::Matrix4d getLimbTransform(int bodyPart) const;
  /// The foot's measured force (side -1 left, +1 right), player axes.
  Eigen::Vector3d getFootForce(int side) const;
  /// The foot's centre of pressure (side -1 left, +1 right), player axes.
  Eigen::Vector3d getFootForceCenter(int side) const;
  /// The torso's angular rates (rad/s), player axes.
  Eigen::Vector3d getGyro() const;
  /// The filtered accelerometer, player axes.
  Eigen::Vector3d getFilteredAcceleration() const;
  /// Always zero: the body model keeps no value for it.
  Eigen::Vector3d getModelVector() const { return Eigen::Vector3d::Zero(); }
  /// The 22 joint angles in the body model's own sign.
  Eigen::VectorXd getJointAngles() const;

  /// One filter step: filtered := (1 - 0.9) * reading + 0.9 * filtered.
  void updateFilteredAcceleration();

  /// Resets the filter state to zero (a new agent in the same process, tests).
  static void resetFilteredAcceleration();

  /// The uniform number from the command line; the player layers use it,
  /// never the number the server confirms.
  int playerNumber = 0;
};

#endif
