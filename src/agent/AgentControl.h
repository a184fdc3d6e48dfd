#ifndef KRASP_AGENT_AGENTCONTROL_H
#define KRASP_AGENT_AGENTCONTROL_H

// The second player layer: joint velocity control. Motions and skills set the
// velocities of the 22 joints through the control laws below during think;
// sendJointVelocities turns them into move-joint actions once per cycle. The
// layer also beams the player, wraps the leg inverse kinematics with sole
// points, and holds the walking engine.

#include <string>

#include <Eigen/Core>

#include "agent/KRASPAgentModel.h"
#include "agent/PlayerGeometry.h"
#include "agent/WalkEngine.h"

namespace dovu {
class AgentSocketComm;
}

/// This cycle's velocity commands (rad/s, player sign), indexed by joint id.
/// Emptied by AgentControl::sendJointVelocities.
extern double jointVelocityCommand[22];
/// The commands sent in the previous cycle (rad/s, player sign).
extern double lastJointVelocity[22];

class AgentControl : public KRASPAgentModel
{
public:
  AgentControl(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// Number of joints the laws address (ids 0 to 21).
  static constexpr int numJoints = 22;
  /// 351.77 degrees per second.
  static constexpr double maxJointVelocity = 6.139544709740452;
  /// One unit in the last place above maxJointVelocity, the limit of scaleLegVelocities.
  static constexpr double maxLegVelocity = 6.139544709740453;
  /// A command in rad/s times this is the speed a move-joint action carries.
  static constexpr double radToDeg = 57.29577951308232;
  static constexpr double actionScale = 0.00030558;
  static constexpr double degToRad = 0.017453292519943295;

  /// Stores the velocity limited to +-maxJointVelocity; 0. An id outside
  /// 0-21 writes "error this joint not found." and returns -1.
  int setJointVelocity(int joint, double velocity);
  /// Stores u (action speed) converted back to rad/s, without limit; returns
  /// the stored value (0 for an unknown joint, which stores nothing).
  double setJointVelocityScaled(int joint, double u);
  /// Proportional law (2 * gain / 100) * (target - angle); 1, or -2 when limited.
  int setJointTarget(int joint, double target, double gain);
  /// About 5.7115 * error in rad/s, limited; returns the stored command.
  /// LLEG1's target is given in the body model's sign.
  double approachJointAngle(int joint, double target);
  /// Target in degrees; beyond 10 degrees of error moves at `speed` (action
  /// speed). Returns the stored command.
  double approachJointAngleDeg(int joint, double targetDeg, double speed);
  /// Velocity target - angle - last command, limited; result of setJointVelocity.
  int setJointVelocityFromTarget(int joint, double target);
  /// Velocities of one leg (side -1 left, else right) towards a solution,
  /// keeping the proportions of the six errors; zeros when no error is left.
  void scaleLegVelocities(int side, LegAngles const &solution, LegAngles &velocities) const;

  /// The cycle's output: one move-joint action per joint (a non-finite command
  /// goes out as 0), then the Cerebellum queues the effector commands.
  void sendJointVelocities(dovu::AgentSocketComm &comm);
  /// Drops this cycle's commands without sending them (a think that failed).
  static void discardJointVelocities();
  /// Beams the player to (x, y, facing angle in degrees).
  void beam(Eigen::Vector3d const &pose);

  // Leg inverse kinematics; each returns the status of legInverseKinematics.
  int solveLeftLegIK(LegAngles &out, Eigen::Vector3d const &target, double yaw);
  int solveRightLegIK(LegAngles &out, Eigen::Vector3d const &target, double yaw);
  int solveLegIKWithOffset(LegAngles &out, int side, Eigen::Vector3d const &target,
                           Eigen::Vector3d const &angles, Eigen::Vector3d const &offset);
  int solveLegIKWithOffsetMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                                 Eigen::Matrix4d const &rotation, Eigen::Vector3d const &offset);
  int solveLegIKForHeel(LegAngles &out, int side, Eigen::Vector3d const &target,
                        Eigen::Vector3d const &angles);
  int solveLegIKForHeelMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                              Eigen::Matrix4d const &rotation);
  int solveLegIKForToe(LegAngles &out, int side, Eigen::Vector3d const &target,
                       Eigen::Vector3d const &angles);
  int solveLegIKForToeMatrix(LegAngles &out, int side, Eigen::Vector3d const &target,
                             Eigen::Matrix4d const &rotation);

  WalkEngine walkEngine;

private:
  static bool validJoint(int joint);
  /// The solution for the sole point p (foot frame) at target: the ankle goes
  /// to target - R * p.
  static int solveForSolePoint(LegAngles &out, int side, Eigen::Vector3d const &target,
                               Eigen::Matrix4d const &rotation, Eigen::Vector3d const &solePoint);
};

#endif
