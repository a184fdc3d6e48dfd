#pragma once
// A scene for the ball skills and the ball chaser: a scripted world, the agent
// (teammate 7) and a clock that moves on one cycle per call. Places are given
// in the agent's own axes (x forward, y left) and turned into the field at the
// agent's pose; every other player stands far off in a corner unless a test
// moves it.

#include "recognition/ScriptedWorld.h"

#include "agent/AgentControl.h"
#include "model/Types.h"
#include "skills/Role.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ballscene {

using V3 = Eigen::Vector3d;
using dovu::Types;

double const pi = 3.141592653589793;
double const degree = pi / 180;
double const notANumber = std::numeric_limits<double>::quiet_NaN();
/// Height of a ball lying on the field, m.
double const ballZ = 0.04;

class BallScene : public ::testing::Test
{
public:
  scripted::ScriptedWorld world{7};
  Role agent{"KRASP", "", "localhost", 3100, 7};
  /// Clock and game time of the current cycle, s.
  double now = 10;
  std::string playMode = "PlayOn";
  V3 pose = V3::Zero();

  void SetUp() override
  {
    // Every other player far away in a corner, so none is near the ball.
    for (int u = 1; u <= 11; ++u)
    {
      world.localizer().place(Types::getOpponentWithUnum(u), V3(-14.5, -9.5 + 0.1 * u, 0.35));
      if (u != 7)
        world.localizer().place(Types::getTeamMateWithUnum(u), V3(-14.5, 9.5 - 0.1 * u, 0.35));
    }
    setPose(0, 0, 0);
    cycle(0);
  }

  /// The clock (and the game time) moves on by dt; the play mode is taken in again.
  void cycle(double dt = 0.02)
  {
    now += dt;
    world.setGame(now, now, playMode);
  }

  void setPose(double x, double y, double facing)
  {
    pose = V3(x, y, facing);
    world.localizer().setPose(x, y, facing);
  }
  /// The field point at (x, y) in the agent's axes, at height z.
  V3 field(double x, double y, double z = 0) const
  {
    double const c = std::cos(pose[2]), s = std::sin(pose[2]);
    return V3(pose[0] + c * x - s * y, pose[1] + s * x + c * y, z);
  }
  /// A field direction given in the agent's axes.
  V3 fieldDirection(double x, double y) const
  {
    double const c = std::cos(pose[2]), s = std::sin(pose[2]);
    return V3(c * x - s * y, s * x + c * y, 0);
  }
  /// The ball seen on the field at (x, y) in the agent's axes.
  void ballAhead(double x, double y) { world.localizer().see(Types::BALL, field(x, y, ballZ)); }
  /// As ballAhead, with the agent's-axes estimate exactly (x, y): no rounding
  /// of the turn into the field moves a ball off the forward line.
  void ballExactlyAhead(double x, double y)
  {
    ballAhead(x, y);
    world.localizer().setLocalState(Types::BALL, V3(-y, x, ballZ - scripted::ScriptedLocalizer::standingHeight));
  }
  /// A point 10 m away at bearing `bearing` (rad) from the agent.
  V3 targetAt(double bearing) const { return field(10 * std::cos(bearing), 10 * std::sin(bearing)); }
  /// The nearest opponent (OPPONENT1) standing at (x, y) in the agent's axes,
  /// moving with (vx, vy) in those axes, m/s.
  void opponentAhead(double x, double y, double vx = 0, double vy = 0)
  {
    world.localizer().see(Types::OPPONENT1, field(x, y, 0.35), fieldDirection(vx, vy));
  }
  /// An estimate whose mean is not a number.
  void loseEstimate(int id)
  {
    Eigen::VectorXd mean = Eigen::VectorXd::Constant(6, notANumber);
    Eigen::MatrixXd const cov = Eigen::MatrixXd::Identity(6, 6);
    world.localizer().setGlobalDistribution(id, mean, cov);
    world.localizer().setLocalDistribution(id, mean, cov);
  }

  /// The step shaping will take the next request as a new step's, without
  /// the pause reset (the engine is said to have stepped since).
  void newStepNext() { newStepNext(agent); }
  void newStepNext(Role &a)
  {
    a.walkShaping.started = true;
    a.walkShaping.lastShapedStepCount = a.walkEngine.getStepCount() - 1;
    a.walkShaping.lastShapeTime = static_cast<float>(now);
  }
  /// The step commands stay as set in the next call (no new step).
  void noNewStepNext()
  {
    agent.walkShaping.started = true;
    agent.walkShaping.lastShapedStepCount = agent.walkEngine.getStepCount();
    agent.walkShaping.lastShapeTime = static_cast<float>(now);
  }
  void setWalkCommand(std::initializer_list<double> values)
  {
    int k = 0;
    for (double v : values)
      agent.walkCommand[k++] = v;
  }

  /// The kick sequence ran in the cycle that just passed.
  bool ranThisCycle(KickMemory const &m) const { return m.lastTime == static_cast<float>(now); }

  bool commandsFinite() const
  {
    for (int j = 0; j < AgentControl::numJoints; ++j)
      if (!std::isfinite(jointVelocityCommand[j]))
        return false;
    for (double v : agent.walkCommand)
      if (!std::isfinite(v))
        return false;
    return true;
  }
};

} // namespace ballscene
