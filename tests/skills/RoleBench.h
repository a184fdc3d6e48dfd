#pragma once
// A Role-layer agent on a scripted world (field 30 x 20, goal 2.1), for the
// tests of the roles: every other player and the ball far out of play unless
// a test places them, so that only what a test sets takes part.
//
//   RoleBench bench(4);                          // the agent is player 4
//   bench.world.localizer().setPose(-12, 0, 0);
//   bench.ball({0, 0});
//   bench.mode("PlayOn");

#include "recognition/ScriptedWorld.h"
#include "recognition/SensedBody.h"

#include "model/Types.h"
#include "skills/Role.h"

#include <Eigen/Core>

#include <cmath>
#include <string>

namespace rolebench {

using V3 = Eigen::Vector3d;

/// Field length, width and goal width of the project's configuration.
double const L = 30, W = 20, G = 2.1;
/// The ball's centre height when it lies on the field, m.
double const ballHeight = 0.041;

/// Bearing (rad) from a to b in the field frame.
inline double bearing(V3 const &a, V3 const &b) { return std::atan2(b.y() - a.y(), b.x() - a.x()); }

struct RoleBench
{
  scripted::ScriptedWorld world;
  scripted::SensedBody body{world};
  Role agent;
  /// Clock of the last game-state message, s.
  double now = 0.02;

  explicit RoleBench(int number) : world(number), agent("KRASP", "", "localhost", 3100, number)
  {
    agent.playerNumber = number;
    // More than 999 m from anything on the field: no player is near a place,
    // no opponent counts as the one nearest the ball.
    for (int i = 1; i <= 11; ++i)
    {
      if (i != number)
        world.localizer().place(dovu::Types::getTeamMateWithUnum(i), V3(5000 + i, 5000, 0.35));
      world.localizer().place(dovu::Types::getOpponentWithUnum(i), V3(-5000 - i, 5000, 0.35));
    }
    ball(V3(0, 0, ballHeight));
  }

  /// The agent at (x, y) facing `facing` (rad).
  void pose(double x, double y, double facing = 0) { world.localizer().setPose(x, y, facing); }
  /// The ball at a field point (on the ground when only x and y are given).
  void ball(V3 const &at, V3 const &velocity = V3::Zero()) { world.localizer().see(dovu::Types::BALL, at, velocity); }
  void ball(double x, double y, V3 const &velocity = V3::Zero()) { ball(V3(x, y, ballHeight), velocity); }
  /// Teammate i at a field point (standing).
  void teammate(int i, double x, double y)
  {
    world.localizer().place(dovu::Types::getTeamMateWithUnum(i), V3(x, y, 0.35));
  }
  /// Opponent i at a field point (standing), with a velocity.
  void opponent(int i, double x, double y, V3 const &velocity = V3::Zero())
  {
    world.localizer().place(dovu::Types::getOpponentWithUnum(i), V3(x, y, 0.35), velocity);
  }
  /// A new cycle in the server's play mode (as the left team), game time
  /// following the clock.
  void mode(std::string const &serverMode)
  {
    now += 0.02;
    world.setGame(now, 100 + now, serverMode);
  }
  /// Lying (filtered acceleration along the body) or standing upright.
  void fallen(bool lying)
  {
    body.setFilteredAcceleration(agent, lying ? V3(9.5, 0, 0) : V3(0, 0, 9.81));
  }
  /// No joint command stands for this cycle.
  static bool noJointCommand()
  {
    for (double v : jointVelocityCommand)
      if (v != 0)
        return false;
    return true;
  }
  static void clearJointCommands()
  {
    for (double &v : jointVelocityCommand)
      v = 0;
  }
};

} // namespace rolebench
