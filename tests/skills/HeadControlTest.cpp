// Head control: the full-speed scan with its reversal points, and the
// tracking that swings across the ball and sweeps while the ball is lost.

#include "recognition/ScriptedWorld.h"

#include "agent/AgentControl.h"
#include "model/Types.h"
#include "skills/KRASPAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

using V3 = Eigen::Vector3d;
using dovu::Types;

double const degree = 3.141592653589793 / 180;
/// The joint speed limit every velocity command is clamped to.
double const maxSpeed = 6.139544709740452;
/// The tilt both behaviours hold (28 degrees).
double const tilt = 0.4886921905584123;

/// The command setJointTarget gives for a target with a gain at an angle.
double targetCommand(double target, double angle, double gain)
{
  return std::max(-maxSpeed, std::min(maxSpeed, 2 * gain / 100 * (target - angle)));
}

class HeadControl : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{6};
  KRASPAction agent{"KRASP", "", "localhost", 3100, 6};

  void SetUp() override
  {
    world.localizer().setPose(0, 0, 0);
    world.setJointAngle(Types::HEAD2, tilt0);
  }

  void setPan(double degrees) { world.setJointAngle(Types::HEAD1, degrees * degree); }
  double pan() const { return jointVelocityCommand[Types::HEAD1]; }
  /// The tilt is commanded in every cycle, whatever the pan does.
  void expectTilt() const
  {
    EXPECT_NEAR(targetCommand(tilt, tilt0, 200), jointVelocityCommand[Types::HEAD2], 1e-12);
  }
  /// The ball seen (or not) at a bearing, 2 m away at the torso's height.
  void ballAt(double bearingDegrees, bool seen)
  {
    double const b = bearingDegrees * degree;
    world.localizer().place(Types::BALL, V3(2 * std::cos(b), 2 * std::sin(b), 0.35));
    world.localizer().setVisible(Types::BALL, seen);
  }

  double const tilt0 = 0.1;
};

// ---- scan ------------------------------------------------------------------------

TEST_F(HeadControl, ScanStartsTowardTheRightAtFullSpeed)
{
  setPan(0);
  world.setJointAngle(Types::HEAD2, 0);
  agent.scanHead();
  EXPECT_EQ(-maxSpeed, pan());
  EXPECT_NEAR(4 * tilt, jointVelocityCommand[Types::HEAD2], 1e-15);
}

TEST_F(HeadControl, ScanReversesOnceThePanHasPassedAHundredDegrees)
{
  // Each row: the pan angle of the cycle and the velocity that cycle commands.
  struct Step
  {
    double panDegrees;
    double velocity;
  };
  std::vector<Step> const steps = {
      {0, -maxSpeed},    {-99.9, -maxSpeed}, {-100.1, -maxSpeed}, // passed: the next cycle turns
      {-100.1, maxSpeed}, {-50, maxSpeed},   {99.9, maxSpeed},
      {100.1, maxSpeed}, {100.1, -maxSpeed}, {0, -maxSpeed},
  };
  for (std::size_t i = 0; i < steps.size(); ++i)
  {
    setPan(steps[i].panDegrees);
    agent.scanHead();
    EXPECT_EQ(steps[i].velocity, pan()) << "cycle " << i;
    expectTilt();
  }
}

// ---- tracking ----------------------------------------------------------------------

struct TrackCase
{
  char const *name;
  bool towardNegativeBefore;
  bool seen;
  double bearingDegrees;
  double panDegrees;
  double target; ///< the pan target, rad
  bool towardNegativeAfter;
};

void PrintTo(TrackCase const &c, std::ostream *os) { *os << c.name; }

class TrackObject : public HeadControl, public ::testing::WithParamInterface<TrackCase>
{
};

double const d45 = 0.7853981633974483;
double const d110 = 1.9198621771937625;

TEST_P(TrackObject, AimsThePanAndKeepsItsSide)
{
  TrackCase const c = GetParam();
  agent.headState.trackTowardNegative = c.towardNegativeBefore;
  ballAt(c.bearingDegrees, c.seen);
  setPan(c.panDegrees);
  agent.trackObject(Types::BALL);
  EXPECT_NEAR(targetCommand(c.target, c.panDegrees * degree, 300), pan(), 1e-12);
  EXPECT_EQ(c.towardNegativeAfter, agent.headState.trackTowardNegative);
  expectTilt();
  EXPECT_TRUE(agent.headState.scanTowardNegative); // the scan's flag is its own
}

INSTANTIATE_TEST_SUITE_P(
    Seen, TrackObject,
    ::testing::Values(TrackCase{"AheadAimsRightOfIt", true, true, 0, 0, -d45, true},
                      TrackCase{"AheadAimsLeftOfIt", false, true, 0, 0, d45, false},
                      TrackCase{"WithinFortyKeepsItsSide", true, true, 0, -39, -d45, true},
                      TrackCase{"PassedOnTheRightTurnsLeft", true, true, 0, -41, d45, false},
                      TrackCase{"PassedOnTheLeftTurnsRight", false, true, 0, 41, -d45, true},
                      TrackCase{"FollowsTheBearing", true, true, 30, 20, 30 * degree - d45, true},
                      TrackCase{"FollowsTheBearingLeft", false, true, -60, -50, -60 * degree + d45, false}),
    [](::testing::TestParamInfo<TrackCase> const &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Lost, TrackObject,
    ::testing::Values(TrackCase{"SweepsLeft", false, false, 0, 95, d110, false},
                      TrackCase{"SweepsLeftFromTheMiddle", false, false, 30, 0, d110, false},
                      TrackCase{"TurnsOncePastAHundred", false, false, 0, 101, d110, true},
                      TrackCase{"SweepsRight", true, false, 0, -95, -d110, true},
                      TrackCase{"TurnsOncePastMinusAHundred", true, false, 0, -101, -d110, false}),
    [](::testing::TestParamInfo<TrackCase> const &i) { return std::string(i.param.name); });

TEST_F(HeadControl, TrackingSwingsAcrossTheBall)
{
  ballAt(0, true);
  std::vector<std::pair<double, double>> const panAndTarget = {
      {0, -d45}, {-30, -d45}, {-41, d45}, {0, d45}, {30, d45}, {41, -d45}};
  for (auto const &[panDegrees, target] : panAndTarget)
  {
    setPan(panDegrees);
    agent.trackObject(Types::BALL);
    EXPECT_NEAR(targetCommand(target, panDegrees * degree, 300), pan(), 1e-12) << panDegrees;
  }
}

TEST_F(HeadControl, ABallWithoutANumberForAnEstimateIsSweptFor)
{
  agent.headState.trackTowardNegative = false;
  Eigen::VectorXd mean = Eigen::VectorXd::Constant(6, std::numeric_limits<double>::quiet_NaN());
  world.localizer().setLocalDistribution(Types::BALL, mean, Eigen::MatrixXd::Identity(6, 6));
  world.localizer().setVisible(Types::BALL, true);
  setPan(95);
  agent.trackObject(Types::BALL);
  EXPECT_NEAR(targetCommand(d110, 95 * degree, 300), pan(), 1e-12);
  expectTilt();
}

TEST_F(HeadControl, EachBehaviourKeepsItsOwnDirection)
{
  setPan(-101);
  agent.scanHead(); // the scan turns ...
  EXPECT_FALSE(agent.headState.scanTowardNegative);
  ballAt(0, false);
  setPan(0);
  agent.trackObject(Types::BALL); // ... the tracking still sweeps right
  EXPECT_EQ(-maxSpeed, pan());
  EXPECT_TRUE(agent.headState.trackTowardNegative);
}

} // namespace
