// Walk-target detours: a target behind the ball is bent past it, a target
// behind a chain of players past the nearest of them; anything else passes
// unchanged, and the flags tell which detour was taken.

#include "recognition/ScriptedWorld.h"

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "recognition/Recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using dovu::Types;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.141592653589793;
/// The agent's torso height in the scripted world: a player placed at this
/// height lies level with the agent (elevation 0).
const double level = scripted::ScriptedLocalizer::standingHeight;

class DetourTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{1};
  Recognition layer{"KRASP", "", "localhost", 3100, 1};

  void SetUp() override
  {
    // At the origin facing the opponents' goal: player axes and field axes agree.
    world.localizer().setPose(0, 0, 0);
    world.localizer().forgetAll();
  }

  static void expectPolar(Eigen::Vector3d const &expected, Eigen::Vector3d const &actual)
  {
    for (int i = 0; i < 3; ++i)
    {
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(actual[i])) << actual.transpose();
      else
        EXPECT_NEAR(expected[i], actual[i], 1e-12) << actual.transpose();
    }
  }
};

// ---- around the ball ----------------------------------------------------------

struct BallCase
{
  std::string name;
  Eigen::Vector2d ball;   ///< field x, y (the agent at the origin facing +x)
  double distance, bearing;
  bool bent;
  Eigen::Vector2d passAt; ///< the point the bent target aims at
};

class GoAroundBall : public DetourTest, public ::testing::WithParamInterface<BallCase>
{
};

TEST_P(GoAroundBall, BendsOnlyATargetBehindTheBall)
{
  BallCase const c = GetParam();
  world.localizer().see(Types::BALL, Eigen::Vector3d(c.ball.x(), c.ball.y(), 0.04));
  layer.ballDetour = !c.bent;
  Eigen::Vector3d const result = layer.goAroundBall(c.distance, c.bearing);
  EXPECT_EQ(c.bent, layer.ballDetour);
  if (c.bent)
    expectPolar(toPolar(Eigen::Vector3d(c.passAt.x(), c.passAt.y(), 0)), result);
  else
    expectPolar(Eigen::Vector3d(c.distance, c.bearing, 0), result);
}

// Just beyond the ball, the bend starts only past the variant's margin.
const double margin = Variant::ballDetourMinOffset;

INSTANTIATE_TEST_SUITE_P(
  Cases, GoAroundBall,
  ::testing::Values(
    // Straight ahead: the bearing difference is 0, not above 0, so the ball is passed on its left.
    BallCase{"BallAheadTargetBeyond", {1, 0}, 3, 0, true, {1, 0.6}},
    BallCase{"BallLeftOfTheLinePassedOnItsRight", {1, 0.1}, 3, 0, true, {1, -0.5}},
    BallCase{"BallRightOfTheLinePassedOnItsLeft", {1, -0.1}, 3, 0, true, {1, 0.5}},
    // Ball bearing pi - 0.0997, target bearing pi: the ball lies right of the target direction.
    BallCase{"BothBehind", {-1, 0.1}, 3, pi, true, {-1, 0.7}},
    BallCase{"TargetNearerThanTheBall", {1, 0}, 0.5, 0, false, {0, 0}},
    BallCase{"TargetBehindBallAhead", {1, 0}, 3, -pi, false, {0, 0}},
    BallCase{"TargetOffTheBallsBearing", {1, 0}, 3, 0.27, false, {0, 0}},
    BallCase{"TargetJustWithinFifteenDegrees", {1, 0}, 3, 0.26, true, {1, 0.6}},
    BallCase{"TargetRightJustWithinFifteenDegrees", {1, 0}, 3, -0.26, true, {1, -0.6}},
    BallCase{"TargetAtTheBall", {1, 0}, 1, 0, false, {0, 0}},
    BallCase{"JustInsideTheMargin", {1, 0}, 1 + margin - 0.001, 0, false, {0, 0}},
    BallCase{"JustBeyondTheMargin", {1, 0}, 1 + margin + 0.001, 0, true, {1, 0.6}},
    // The main build's margin is passed, the alternate build's is not.
    BallCase{"BetweenTheTwoMargins", {1, 0}, 1.03, 0, !Variant::alt, {1, 0.6}},
    BallCase{"NotANumberTarget", {1, 0}, nan, 0, false, {0, 0}}),
  [](::testing::TestParamInfo<BallCase> const &info) { return info.param.name; });

TEST_F(DetourTest, ABallWithoutAnEstimateBendsNothing)
{
  Eigen::VectorXd mean(6);
  mean << nan, nan, nan, 0, 0, 0;
  world.localizer().setLocalDistribution(Types::BALL, mean, Eigen::MatrixXd::Identity(6, 6));
  layer.ballDetour = true;
  Eigen::Vector3d const result = layer.goAroundBall(3, 0);
  EXPECT_FALSE(layer.ballDetour);
  expectPolar(Eigen::Vector3d(3, 0, 0), result);
}

// ---- around players -----------------------------------------------------------

struct Obstacle
{
  int id;
  double x, y;
  bool valid;
};

struct ObstacleCase
{
  std::string name;
  std::vector<Obstacle> players;
  double distance, bearing, width;
  bool bent;
  Eigen::Vector2d passAt;
};

class AvoidObstacles : public DetourTest, public ::testing::WithParamInterface<ObstacleCase>
{
};

TEST_P(AvoidObstacles, BendsPastTheNearestPlayerOfTheChain)
{
  ObstacleCase const c = GetParam();
  for (Obstacle const &o : c.players)
  {
    world.localizer().see(o.id, Eigen::Vector3d(o.x, o.y, level));
    world.localizer().setValid(o.id, o.valid);
  }
  layer.obstacleDetour = !c.bent;
  Eigen::Vector3d const result = layer.avoidObstacles(c.distance, c.bearing, c.width);
  EXPECT_EQ(c.bent, layer.obstacleDetour);
  if (c.bent)
    expectPolar(toPolar(Eigen::Vector3d(c.passAt.x(), c.passAt.y(), 0)), result);
  else
    expectPolar(Eigen::Vector3d(c.distance, c.bearing, 0), result);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, AvoidObstacles,
  ::testing::Values(
    ObstacleCase{"NoPlayerWithAValidPosition", {{Types::OPPONENT1, 1, 0, false}}, 3, 0, 0.5, false, {0, 0}},
    ObstacleCase{"OpponentOnTheLine", {{Types::OPPONENT1, 1, 0, true}}, 3, 0, 0.5, true, {1, 0.5}},
    ObstacleCase{"TeammateLeftOfTheLine", {{Types::TEAMMATE4, 1, 0.2, true}}, 3, 0, 0.8, true, {1, -0.6}},
    ObstacleCase{"PlayerBeyondTheTarget", {{Types::OPPONENT1, 4, 0, true}}, 3, 0, 0.5, false, {0, 0}},
    ObstacleCase{"PlayerAheadTargetBehind", {{Types::OPPONENT1, 1, 0, true}}, 3, pi, 0.5, false, {0, 0}},
    ObstacleCase{"PlayersBehindTargetBehind", {{Types::OPPONENT2, -1, 0.1, true}}, 3, pi, 0.5, true, {-1, 0.6}},
    // The farther player comes first in the list; the nearer one then
    // takes its place, and the detour passes the nearer one.
    ObstacleCase{"FartherFirstThenNearer",
                 {{Types::TEAMMATE2, 2, 0, true}, {Types::OPPONENT1, 1, 0.1, true}},
                 3, 0, 0.5, true, {1, -0.4}},
    // The nearer one first: the farther one is no longer nearer than the choice.
    ObstacleCase{"NearerFirstThenFarther",
                 {{Types::TEAMMATE2, 1, 0.1, true}, {Types::OPPONENT1, 2, 0, true}},
                 3, 0, 0.5, true, {1, -0.4}},
    ObstacleCase{"InvalidNearerPlayerIgnored",
                 {{Types::TEAMMATE2, 2, 0, true}, {Types::OPPONENT1, 1, 0, false}},
                 3, 0, 0.5, true, {2, 0.5}},
    // Within 15 degrees of the target (main) but 0.6 m off its line (beyond the alternate build's corridor).
    ObstacleCase{"FarPlayerSlightlyOffTheLine", {{Types::OPPONENT3, 4, 0.6, true}}, 5, 0, 0.5, !Variant::alt,
                 {4, 0.1}},
    // 0.4 m off the line at 1.5 m: inside both the 15 degrees and the corridor.
    ObstacleCase{"NearPlayerSlightlyOffTheLine", {{Types::OPPONENT3, 1.5, 0.4, true}}, 5, 0, 0.5, true,
                 {1.5, -0.1}},
    // The chain follows the chosen player's bearing: the second player lies
    // on the target line but 20 degrees off the first choice, which the
    // alternate build's corridor (0.34 m at 1 m) still admits.
    ObstacleCase{"ChainFollowsTheChosenBearing",
                 {{Types::TEAMMATE2, 2, 0.5, true}, {Types::OPPONENT1, 1, -0.1, true}},
                 3, 0, 0.5, true, Variant::alt ? Eigen::Vector2d(1, 0.4) : Eigen::Vector2d(2, 0)}),
  [](::testing::TestParamInfo<ObstacleCase> const &info) { return info.param.name; });

TEST_F(DetourTest, AnObstacleAboveOrBelowKeepsItsHeightInTheResult)
{
  world.localizer().see(Types::OPPONENT1, Eigen::Vector3d(1, 0, 0.05));
  Eigen::Vector3d const result = layer.avoidObstacles(3, 0, 0.5);
  ASSERT_TRUE(layer.obstacleDetour);
  expectPolar(toPolar(Eigen::Vector3d(1, 0.5, 0.05 - level)), result);
  EXPECT_LT(result[2], 0);
}

TEST_F(DetourTest, EachCallSetsItsOwnFlagAfresh)
{
  world.localizer().see(Types::BALL, Eigen::Vector3d(1, 0, 0.04));
  world.localizer().see(Types::OPPONENT1, Eigen::Vector3d(1.5, 0, level));
  layer.goAroundBall(3, 0);
  layer.avoidObstacles(3, 0, 0.5);
  EXPECT_TRUE(layer.ballDetour);
  EXPECT_TRUE(layer.obstacleDetour);
  layer.avoidObstacles(1, 0, 0.5);
  EXPECT_FALSE(layer.obstacleDetour);
  EXPECT_TRUE(layer.ballDetour);
  layer.goAroundBall(0.5, 0);
  EXPECT_FALSE(layer.ballDetour);
}

} // namespace
