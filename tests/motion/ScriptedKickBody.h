#pragma once
// A scripted body for the kick sequences: the test sets the clock, the ball
// and the measured feet; the body records every command of a call in order.
// With `reaching` on, the feet (and ankles) arrive where the last drive sent
// them, so a sequence passes each foot-target state one cycle after its drive.

#include "motion/KickEngine.h"
#include "model/Types.h"

#include <Eigen/Core>

#include <map>
#include <vector>

class ScriptedKickBody : public KickBody
{
public:
  enum class Kind
  {
    Velocity,
    Scaled,
    Target,
    Approach,
    Follow
  };

  struct Command
  {
    Kind kind;
    int joint;
    double value;
    double gain;
  };

  double now = 1.0;
  Eigen::Vector3d ballPosition{0.2, 0.05, 0.0};
  Eigen::Vector3d left{0, 0, 0};
  Eigen::Vector3d right{0, 0, 0};
  bool reaching = true;
  /// goToInitialPose answers true from this call on (1: at once).
  int poseCallsNeeded = 1;
  int poseCalls = 0;
  int walkCalls = 0;

  /// This call's commands, in order.
  std::vector<Command> commands;
  /// The targets and rotations the drives solved for in this call (side -1, +1).
  std::map<int, Eigen::Vector3d> solvedTargets;
  std::map<int, Eigen::Vector3d> solvedRotations;

  /// Clears the records of the previous call.
  void beginCall()
  {
    commands.clear();
    solvedTargets.clear();
    solvedRotations.clear();
  }

  /// Moves the feet where the drives of the call sent them.
  void endCall()
  {
    if (!reaching)
      return;
    if (solvedTargets.count(-1))
      left = solvedTargets[-1];
    if (solvedTargets.count(+1))
      right = solvedTargets[+1];
  }

  /// The last command of a joint in this call (what the joint is sent), or null.
  Command const *last(int joint) const
  {
    Command const *found = nullptr;
    for (Command const &c : commands)
      if (c.joint == joint)
        found = &c;
    return found;
  }

  double time() override { return now; }
  Eigen::Vector3d limbPosition(int part) override
  {
    using dovu::Types;
    if (part == Types::LFOOT || part == Types::LANKLE)
      return left;
    if (part == Types::RFOOT || part == Types::RANKLE)
      return right;
    return Eigen::Vector3d::Zero();
  }
  Eigen::Vector3d ball() override { return ballPosition; }
  double jointAngle(int) override { return 0.0; }
  Eigen::Vector3d footForceCenter(int) override { return Eigen::Vector3d::Zero(); }

  void setJointVelocity(int joint, double v) override { commands.push_back({Kind::Velocity, joint, v, 0}); }
  void setJointVelocityScaled(int joint, double v) override { commands.push_back({Kind::Scaled, joint, v, 0}); }
  void setJointTarget(int joint, double target, double gain) override
  {
    commands.push_back({Kind::Target, joint, target, gain});
  }
  void approachJointAngle(int joint, double target) override { commands.push_back({Kind::Approach, joint, target, 0}); }
  void setJointVelocityFromTarget(int joint, double target) override
  {
    commands.push_back({Kind::Follow, joint, target, 0});
  }

  void solveLegIKWithOffset(LegAngles &out, int side, Eigen::Vector3d const &target, Eigen::Vector3d const &rotation,
                            Eigen::Vector3d const &) override
  {
    solvedTargets[side] = target;
    solvedRotations[side] = rotation;
    fill(out, side, target);
  }
  void solveAnkleIK(LegAngles &out, int side, Eigen::Vector3d const &target, double) override
  {
    solvedTargets[side] = target;
    fill(out, side, target);
  }
  void scaleLegVelocities(int side, LegAngles const &solved, LegAngles &velocities) override
  {
    velocities = solved;
    velocities[0] = side;
  }

  int walkCycle(bool, double, double, double) override
  {
    ++walkCalls;
    return 0;
  }
  bool goToInitialPose() override { return ++poseCalls >= poseCallsNeeded; }

private:
  /// A stand-in solution that depends on the target, so the drives have
  /// distinct, finite angles to command.
  static void fill(LegAngles &out, int side, Eigen::Vector3d const &target)
  {
    out[0] = side;
    for (int i = 1; i <= 6; ++i)
      out[i] = 0.1 * i + target.x() + 2 * target.y() + 3 * target.z();
  }
};
