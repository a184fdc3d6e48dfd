#ifndef KRASP_SKILLS_KRASPAGENT_H
#define KRASP_SKILLS_KRASPAGENT_H

// The agent itself: the top of the chain of player layers, built once by the
// program entry. `init` installs the localiser; `think` is one cycle's
// decision, which ends with the joint commands of the cycle.

#include <string>

#include <Eigen/Core>

#include "skills/Role.h"

class KraspAgent : public Role
{
public:
  KraspAgent(std::string teamName, std::string confFile, std::string host, int port, int unum);

  /// Installs a KalmanLocalizer as the Localizer (replacing any earlier one).
  void init() override;

  /// One cycle's decision: filter the accelerometer, hear the team, choose
  /// the chaser and the formation, check for a fall; then by play mode beam
  /// to the kick-off place and stand, play the role of the player number, or
  /// get up; say the team message, let the arms react to a fall, and send the
  /// cycle's commands. A think that fails on the way drops the joint commands
  /// it had set, so none of them leaks into the next cycle.
  void think() override;

  /// What think keeps between cycles.
  struct ThinkState
  {
    /// Clear while a fallen field player must get up before it plays again.
    bool readyToPlay = true;
    /// The walk was reset since the player last left the kick-off modes or fell.
    bool walkInitialised = false;
  };
  ThinkState thinkState;

  /// The kick-off place (field x, y; facing in degrees) of a player number in
  /// BEFORE_KICKOFF, GOAL_THEM or GOAL_US on a field of the given length;
  /// false for any other number or mode.
  static bool kickOffPose(int unum, int playMode, double fieldLength, Eigen::Vector3d &pose);

private:
  /// The kick-off branches' common start: beam to the place of the player
  /// number for this mode, and reset the walk unless it already was.
  void beamAndResetWalk(int playMode);
  /// The goalkeeper or the dispatcher of the player number; nothing for a
  /// number outside 1 to 11.
  void playRoleOfPlayerNumber();
};

#endif
