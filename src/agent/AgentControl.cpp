/*
 * Joint velocity control for the player. Each control law turns a target or a velocity into a
 * rad/s command in the player sign and stores it in jointVelocityCommand. Once per cycle,
 * sendJointVelocities turns every stored command into a move-joint action, flips the sign where
 * isSignFlipped says so, zeroes the command and records it in lastJointVelocity for the next
 * cycle's laws. The leg wrappers move a target given for a sole point to the ankle before calling
 * legInverseKinematics. The commands, their history and the Cerebellum queue are process-wide, so
 * within a cycle the laws must run before sendJointVelocities.
 */
#include "agent/AgentControl.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <Eigen/Geometry>

#include "comm/AgentSocketComm.h"
#include "model/BeamAction.h"
#include "model/Cerebellum.h"
#include "model/Geometry.h"
#include "model/MoveJointAction.h"
#include "model/Types.h"
#include "runtime/Singleton.h"

using dovu::Cerebellum;
using dovu::Singleton;
using dovu::Types;

// Plain globals, shared by every AgentControl in the process; their size of 22 must match
// numJoints, which each loop here uses as its bound.
double jointVelocityCommand[22];
double lastJointVelocity[22];

namespace {

// The velocity limit in the unit of a move-joint action's speed.
double actionSpeedLimit()
{
  // About 351.77 * 0.00030558 ≈ 0.1075 action-speed units; setJointVelocityScaled converts this
  // back to maxJointVelocity, about 6.14 rad/s.
  return AgentControl::maxJointVelocity * AgentControl::radToDeg * AgentControl::actionScale;
}

// Clamps into [-bound, bound]; a NaN fails both tests and comes back unchanged, and
// sendJointVelocities later zeroes it.
double limit(double value, double bound)
{
  if (value > bound)
    return bound;
  if (value < -bound)
    return -bound;
  return value;
}

// Sole points, in the foot frame relative to the ankle.
Eigen::Vector3d const soleCentre(0.03, 0, -0.04);
// Heel and toe lie 5 cm below the ankle, 5 cm behind it and 11 cm ahead of it. With the identity
// rotation, putting the heel at (0, 0.055, -0.3) puts the ankle at (0.05, 0.055, -0.25).
Eigen::Vector3d const heel(-0.05, 0, -0.05);
Eigen::Vector3d const toe(0.11, 0, -0.05);

Eigen::Matrix4d rotationFromAngles(Eigen::Vector3d const &angles)
{
  return dovu::eulerToTransform(angles);
}

}  // namespace

AgentControl::AgentControl(std::string teamName, std::string confFile, std::string host, int port,
                           int unum)
  : KRASPAgentModel(teamName, confFile, host, port, unum)
{
  walkEngine.initConstants();
  std::cout << "setting AgentControls.\n";
  // The arrays are shared, so zeroing them here also clears commands left by any other
  // AgentControl in the same process.
  std::fill(jointVelocityCommand, jointVelocityCommand + numJoints, 0.0);
  std::fill(lastJointVelocity, lastJointVelocity + numJoints, 0.0);
  std::cout << "Done.\n";
}

bool AgentControl::validJoint(int joint)
{
  if (joint >= 0 && joint < numJoints)
    return true;
  std::cerr << "error this joint not found." << std::endl;
  return false;
}

int AgentControl::setJointVelocity(int joint, double velocity)
{
  if (!validJoint(joint))
    return -1;
  jointVelocityCommand[joint] = limit(velocity, maxJointVelocity);
  return 0;
}

double AgentControl::setJointVelocityScaled(int joint, double u)
{
  Singleton<Cerebellum>::getInstance();
  if (!validJoint(joint))
    return 0.0;
  // The inverse of the conversion in sendJointVelocities: u = 0.05 gives 0.05 * 0.01745 /
  // 0.00030558 ≈ 2.856 rad/s. Unlike setJointVelocity, nothing limits the value here.
  jointVelocityCommand[joint] = u * degToRad / actionScale;
  return jointVelocityCommand[joint];
}

int AgentControl::setJointTarget(int joint, double target, double gain)
{
  if (!validJoint(joint))
    return -1;
  // Example: gain 50 and an error of 0.2 rad give 0.2 rad/s and status 1; gain 100 and an error of
  // 10 rad give 20, clamped to 6.14 with status -2.
  double v = (2 * gain / 100) * (target - getJointAngle(joint));
  int result = 1;
  if (v > maxJointVelocity || v < -maxJointVelocity)
  {
    v = v > 0 ? maxJointVelocity : -maxJointVelocity;
    result = -2;
  }
  jointVelocityCommand[joint] = v;
  return result;
}

double AgentControl::approachJointAngle(int joint, double target)
{
  if (!validJoint(joint))
    return 0.0;
  if (joint == Types::LLEG1)
    target = -target;
  // A gain of 0.1 in action-speed units, about 5.71 rad/s per radian once converted. An error of
  // 0.5 rad gives 0.05, or 2.86 rad/s; an error of 2 rad hits the 0.1075 limit and so gives
  // maxJointVelocity.
  double const step = limit(0.1 * (target - getJointAngle(joint)), actionSpeedLimit());
  return setJointVelocityScaled(joint, step);
}

double AgentControl::approachJointAngleDeg(int joint, double targetDeg, double speed)
{
  if (!validJoint(joint))
    return 0.0;
  double target = targetDeg * degToRad;
  if (joint == Types::LLEG1)
    target = -target;
  double const e = target - getJointAngle(joint);
  // 0.17453... rad is 10 degrees. Within it the step is 0.1 * |error|, as in approachJointAngle;
  // beyond it the step is the given speed, whose own sign is dropped.
  double step = std::abs(e) < 0.17453292519943295 ? 0.1 * std::abs(e) : speed;
  // The sign always follows the error, so moving from 0 towards a 30 degree target with speed
  // -0.05 still gives +0.05.
  step = e < 0 ? -std::abs(step) : std::abs(step);
  step = limit(step, actionSpeedLimit());
  return setJointVelocityScaled(joint, step);
}

int AgentControl::setJointVelocityFromTarget(int joint, double target)
{
  if (!validJoint(joint))
    return -1;
  // Subtracts last cycle's command from the current angle error; setJointVelocity applies the same
  // clamp again, so the stored value is at most maxJointVelocity in size.
  double const v = target - getJointAngle(joint) - lastJointVelocity[joint];
  return setJointVelocity(joint, limit(v, maxJointVelocity));
}

void AgentControl::scaleLegVelocities(int side, LegAngles const &solution, LegAngles &velocities) const
{
  int const j0 = side == -1 ? Types::LLEG1 : Types::RLEG1;
  double e[7] = {0};
  double m = 0;
  for (int k = 1; k <= 6; ++k)
  {
    // Reads joints j0 to j0 + 5, so a leg's six ids must run consecutively from LLEG1 or RLEG1;
    // element [0] of velocities is left untouched.
    int const joint = j0 + k - 1;
    // The error after subtracting 0.02 times the command already sent to that joint.
    e[k] = solution[k] - getJointAngle(joint) - 0.02 * lastJointVelocity[joint];
    m = std::max(m, std::abs(e[k]));
  }
  // Nothing left to do (or no usable error): stand still rather than divide by zero.
  if (!(m > 0) || !std::isfinite(m))
  {
    for (int k = 1; k <= 6; ++k)
      velocities[k] = 0.0;
    return;
  }
  // The joint with the largest error m gets speed min(50 m, maxLegVelocity), and the others keep
  // their ratio to it. m = 0.05 gives 50 times each error; m = 0.5 would give 25, so all six
  // shrink until the largest is 6.14.
  double const scale = std::min(50 * m, maxLegVelocity);
  for (int k = 1; k <= 6; ++k)
    velocities[k] = e[k] / m * scale;
}

void AgentControl::sendJointVelocities(dovu::AgentSocketComm &comm)
{
  Cerebellum &cerebellum = Singleton<Cerebellum>::getInstance();
  for (int j = 0; j < numJoints; ++j)
  {
    double v = jointVelocityCommand[j];
    // The one choke point before the wire: nothing non-finite leaves.
    if (!std::isfinite(v))
      v = 0.0;
    // Zeroing after the read means a joint that no law touches next cycle is sent 0.
    // lastJointVelocity holds what actually went out, after the non-finite guard.
    jointVelocityCommand[j] = 0.0;
    lastJointVelocity[j] = v;
    // A command of 1 rad/s becomes 57.2958 * 0.00030558 ≈ 0.0175 action-speed units; the flip then
    // turns the player sign back into the body model's.
    double s = v * radToDeg * actionScale;
    if (isSignFlipped(j))
      s = -s;
    cerebellum.addAction(new dovu::MoveJointAction(static_cast<Types::Joint>(j), s));
  }
  cerebellum.outputCommands(comm);
}

void AgentControl::discardJointVelocities()
{
  std::fill(jointVelocityCommand, jointVelocityCommand + numJoints, 0.0);
}

void AgentControl::beam(Eigen::Vector3d const &pose)
{
  Cerebellum &cerebellum = Singleton<Cerebellum>::getInstance();
  cerebellum.addAction(new dovu::BeamAction(pose.x(), pose.y(), pose.z()));
}

int AgentControl::solveForSolePoint(LegAngles &out, int side, Eigen::Vector3d const &target,
                                    Eigen::Matrix4d const &rotation, Eigen::Vector3d const &solePoint)
{
  // Rotates the sole point into player axes, dividing by w. The ankle must sit this far back from
  // the target for the sole point to land on the target.
  Eigen::Vector4d const p = rotation * solePoint.homogeneous();
  Eigen::Vector3d const ankle = target - p.head<3>() / p(3);
  return legInverseKinematics(out, side, ankle, rotation);
}

int AgentControl::solveLeftLegIK(LegAngles &out, Eigen::Vector3d const &target, double yaw)
{
  // These two wrappers place the ankle itself at target, with the foot turned by angles (0, 0,
  // yaw) only.
  return legInverseKinematics(out, -1, target, rotationFromAngles(Eigen::Vector3d(0, 0, yaw)));
}

int AgentControl::solveRightLegIK(LegAngles &out, Eigen::Vector3d const &target, double yaw)
{
  return legInverseKinematics(out, 1, target, rotationFromAngles(Eigen::Vector3d(0, 0, yaw)));
}

int AgentControl::solveLegIKWithOffset(LegAngles &out, int side, Eigen::Vector3d const &target,
                                       Eigen::Vector3d const &angles, Eigen::Vector3d const &offset)
{
  // offset is measured from the sole centre, so a zero offset solves for the sole centre itself.
  return solveForSolePoint(out, side, target, rotationFromAngles(angles), offset + soleCentre);
}

int AgentControl::solveLegIKWithOffsetMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                                             Eigen::Matrix4d const &rotation, Eigen::Vector3d const &offset)
{
  return solveForSolePoint(out, side, target, rotation, offset + soleCentre);
}

int AgentControl::solveLegIKForHeel(LegAngles &out, int side, Eigen::Vector3d const &target,
                                    Eigen::Vector3d const &angles)
{
  return solveForSolePoint(out, side, target, rotationFromAngles(angles), heel);
}

int AgentControl::solveLegIKForHeelMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                                          Eigen::Matrix4d const &rotation)
{
  return solveForSolePoint(out, side, target, rotation, heel);
}

int AgentControl::solveLegIKForToe(LegAngles &out, int side, Eigen::Vector3d const &target,
                                   Eigen::Vector3d const &angles)
{
  return solveForSolePoint(out, side, target, rotationFromAngles(angles), toe);
}

int AgentControl::solveLegIKForToeMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                                         Eigen::Matrix4d const &rotation)
{
  return solveForSolePoint(out, side, target, rotation, toe);
}
