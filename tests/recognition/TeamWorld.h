#pragma once
// The scripted world as the team-message, ball-chaser and formation tests
// use it: the agent's torso at field height 0 (a field point and its
// player-axes position differ only by the pose), every other player parked
// far away until a test places it, and helpers for the game clock and for
// texts heard in a server message.
#include "recognition/ScriptedWorld.h"

#include "model/Types.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace teamtest {

class TeamWorldTest : public ::testing::Test
{
protected:
  /// The localiser's own record is teammate 5's.
  scripted::ScriptedWorld world{5};

  void SetUp() override
  {
    for (int id = dovu::Types::TEAMMATE1; id <= dovu::Types::OPPONENT11; ++id)
      localizer().place(id, Eigen::Vector3d(40 + id, 40, 0.35));
    standAt(0, 0, 0);
  }

  scripted::ScriptedLocalizer &localizer() { return world.localizer(); }
  dovu::Cerebellum &cerebellum() { return world.cerebellum(); }

  /// The agent at field (x, y) facing `facing` (rad), torso at height 0.
  void standAt(double x, double y, double facing) { localizer().setPose(x, y, facing, 0.0); }
  /// The ball at field (x, y) on the ground, seen.
  void ballAt(double x, double y) { localizer().see(dovu::Types::BALL, Eigen::Vector3d(x, y, 0)); }
  /// A teammate standing at field (x, y), validly tracked.
  void teammateAt(int id, double x, double y)
  {
    localizer().place(id, Eigen::Vector3d(x, y, 0.35));
    localizer().setValid(id, true);
  }

  /// A game-state message with this game time (not 0) and server play mode.
  void setGame(double gameTime, std::string const &playMode = "PlayOn") { hearAt(gameTime, {}, playMode); }

  /// A message with the game state and the texts (no spaces or brackets) heard from teammates.
  void hearAt(double gameTime, std::vector<std::string> const &texts, std::string const &playMode = "PlayOn")
  {
    std::ostringstream s;
    s.precision(17);
    d_now += 0.02;
    s << "(time (now " << d_now << "))(GS (unum 1) (team left) (t " << gameTime << ") (pm " << playMode << "))";
    for (std::string const &t : texts)
      s << "(hear " << scripted::ScriptedWorld::teamName << " " << gameTime << " 30 " << t << ")";
    world.perceive(s.str());
  }

private:
  double d_now = 100.0;
};

} // namespace teamtest
