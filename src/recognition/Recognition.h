#ifndef KRASP_RECOGNITION_RECOGNITION_H
#define KRASP_RECOGNITION_RECOGNITION_H

// The recognition layer: what the player knows of the game beyond its own
// body (team messages heard, ball-chaser choice, formation). Its queries come
// with a later layer; here it holds its data.

#include <string>

#include <Eigen/Core>

#include "agent/AgentControl.h"

class Recognition : public AgentControl
{
public:
  Recognition(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// Formation place (x, y, facing angle) of role key k at index k - 2.
  Eigen::Vector3d formationTargets[15];
  /// Role key of each uniform number (index: number - 1); key 1 chases the ball.
  int roles[11];
  /// Cost to reach the ball of each uniform number (index: number - 1).
  double ballCosts[11];
  /// Time of the last accepted team message of each uniform number.
  double heardTimes[11];
  /// Field position of each uniform number from the team messages.
  Eigen::Vector3d heardPositions[11];
  /// Obstacle avoidance changed the walk target in this cycle.
  bool obstacleDetour;
  /// Walking around the ball changed the walk target in this cycle.
  bool ballDetour;
  /// The arms may react to a fall.
  bool fallReactionEnabled;
};

#endif
