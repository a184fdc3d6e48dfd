// Walking skills and step shaping: the step commands change once per new
// engine step by bounded amounts, the limits follow the turn request on every
// call, the pose skills report reached and switch their turn mode, and a
// request that is not a number never becomes a command.

#include "recognition/ScriptedWorld.h"

#include "agent/Variant.h"
#include "skills/KRASPAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dovu::Types;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double deg = 0.017453292519943295;
const double thirty = 0.5235987755982988;
/// Largest forward and sideways commands of the build.
const double F = Variant::forwardStepLimit;
const double S = Variant::sidewaysStepLimit;

class WalkSkillTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{7};
  KRASPAction agent{"KRASP", "", "localhost", 3100, 7};
  double now = 0.02; // a pause since clock time 0 would hide the first-call rule

  void SetUp() override
  {
    world.setGame(now, 100.0);
    world.localizer().setPose(0, 0, 0);
    agent.resetWalk();
  }

  /// The next control cycle's clock.
  void tick(double dt = 0.02)
  {
    now += dt;
    world.setGame(now, 100.0);
  }

  /// One shaping call in a new cycle, at the engine's step count `steps`
  /// with support sign `support` (-1: the engine in phase 3).
  void shape(Eigen::Vector3d const &request, int steps, int support = 1)
  {
    tick();
    agent.walkEngine.stepCount = steps;
    agent.walkEngine.state = support == -1 ? 3 : 0;
    agent.shapeStep(request);
  }

  Eigen::Vector3d commands() const
  {
    return Eigen::Vector3d(agent.walkCommand[0], agent.walkCommand[3], agent.walkCommand[6]);
  }

  bool allFinite() const
  {
    for (double w : agent.walkCommand)
      if (!std::isfinite(w))
        return false;
    for (double s : agent.walkEngine.stepCommand)
      if (!std::isfinite(s))
        return false;
    for (double v : jointVelocityCommand)
      if (!std::isfinite(v))
        return false;
    return true;
  }
};

// ---- step shaping: command sequences over new steps --------------------------------

struct Step
{
  Eigen::Vector3d request;
  Eigen::Vector3d command; ///< forward, sideways, turn after the step's first call
};

struct ShapeCase
{
  std::string name;
  int support;
  std::vector<Step> steps;
};

class ShapeSequence : public WalkSkillTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(ShapeSequence, CommandsMoveTowardTheRequestByBoundedAmounts)
{
  ShapeCase const c = GetParam();
  shape(Eigen::Vector3d::Zero(), 0, c.support); // notes the step count, changes nothing
  ASSERT_EQ(Eigen::Vector3d::Zero(), commands());
  int steps = 0;
  for (Step const &s : c.steps)
  {
    shape(s.request, ++steps, c.support);
    Eigen::Vector3d const got = commands();
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(s.command[i], got[i], 1e-12) << "step " << steps << " axis " << i;
  }
}

Eigen::Vector3d v(double x, double y, double t) { return Eigen::Vector3d(x, y, t); }

INSTANTIATE_TEST_SUITE_P(
  Cases, ShapeSequence,
  ::testing::Values(
    ShapeCase{"FarAheadRampsToTheLimit", 1,
              {{v(0.12, 0, 0), v(0.05, 0, 0)}, {v(0.12, 0, 0), v(0.095, 0, 0)}, {v(0.12, 0, 0), v(F, 0, 0)},
               {v(0.12, 0, 0), v(F, 0, 0)}}},
    ShapeCase{"NearAheadStopsAtTheRequest", 1, {{v(0.07, 0, 0), v(0.05, 0, 0)}, {v(0.07, 0, 0), v(0.07, 0, 0)}}},
    ShapeCase{"BackwardAtMostFourCentimetres", 1,
              {{v(-0.1, 0, 0), v(-0.04, 0, 0)}, {v(-0.1, 0, 0), v(-0.04, 0, 0)}, {v(-0.1, 0, 0), v(-0.04, 0, 0)}}},
    ShapeCase{"SlowingDownFromFullSpeed", 1,
              {{v(0.12, 0, 0), v(0.05, 0, 0)}, {v(0.12, 0, 0), v(0.095, 0, 0)}, {v(0.12, 0, 0), v(F, 0, 0)},
               {v(0, 0, 0), v(F - 0.04, 0, 0)}, {v(0, 0, 0), v(F - 0.07, 0, 0)}, {v(0, 0, 0), v(F - 0.1, 0, 0)},
               {v(0, 0, 0), v(0, 0, 0)}}},
    ShapeCase{"ForwardIntoBackward", 1,
              {{v(0.05, 0, 0), v(0.05, 0, 0)}, {v(-0.1, 0, 0), v(0.02, 0, 0)}, {v(-0.1, 0, 0), v(-0.01, 0, 0)},
               {v(-0.1, 0, 0), v(-0.04, 0, 0)}}},
    ShapeCase{"BackwardEasesOffToASmallerRequest", 1,
              {{v(-0.1, 0, 0), v(-0.04, 0, 0)}, {v(-0.01, 0, 0), v(-0.01, 0, 0)}, {v(0.05, 0, 0), v(0.04, 0, 0)}}},
    ShapeCase{"LeftWhileTheRightFootSupports", 1, {{v(0, 0.11, 0), v(0, 0.02, 0)}, {v(0, 0.11, 0), v(0, 0.02, 0)}}},
    ShapeCase{"LeftWhileTheLeftFootSupports", -1, {{v(0, 0.11, 0), v(0, S, 0)}, {v(0, 0.11, 0), v(0, S, 0)}}},
    ShapeCase{"RightWhileTheLeftFootSupports", -1, {{v(0, -0.11, 0), v(0, -0.02, 0)}}},
    ShapeCase{"RightWhileTheRightFootSupports", 1, {{v(0, -0.11, 0), v(0, -S, 0)}, {v(0, 0.01, 0), v(0, 0.01, 0)}}},
    ShapeCase{"TurnCappedAtThirtyDegrees", 1,
              {{v(0, 0, 1.0), v(0, 0, thirty)}, {v(0, 0, 0.2), v(0, 0, 0.2)}, {v(0, 0, -1.0), v(0, 0, -thirty)}}},
    // A sharp turn request stops the forward walk: the limit falls by 0.03 per call.
    ShapeCase{"SharpTurnHoldsTheForwardWalk", 1,
              {{v(0.12, 0, thirty), v(0.05, 0, thirty)}, {v(0.12, 0, thirty), v(F - 0.06, 0, thirty)},
               {v(0.12, 0, thirty), v(F - 0.09, 0, thirty)}, {v(0.12, 0, thirty), v(0, 0, thirty)}}}),
  [](::testing::TestParamInfo<ShapeCase> const &info) { return info.param.name; });

// ---- step shaping: limits, calls within a step, pauses -------------------------------

TEST_F(WalkSkillTest, TheForwardLimitFallsStepwiseAndRisesAtOnce)
{
  struct Call
  {
    double turn, forwardLimit, backwardLimit;
  };
  double const mid = 20 * deg;
  double const midLimit = F * (1 - (mid - 10 * deg) / thirty);
  Call const calls[] = {
    {0, F, -0.04},
    {thirty, F - 0.03, 0},        {-40 * deg, F - 0.06, 0}, {thirty, F - 0.09, 0}, {thirty, 0, 0},
    {thirty, 0, 0},
    {5 * deg, F, -0.04},          // under 10 degrees: the full limit at once
    {mid, std::max(F - 0.03, midLimit), std::max(-0.04, -0.08 * (1 - mid / thirty))},
    {mid, midLimit, -0.08 * (1 - mid / thirty)},
    {10 * deg, F, -0.04},
  };
  for (Call const &c : calls)
  {
    shape(Eigen::Vector3d(0, 0, c.turn), 0); // no new step: only the limits change
    EXPECT_NEAR(c.forwardLimit, agent.walkShaping.forwardStepLimit, 1e-12) << "turn " << c.turn;
    EXPECT_NEAR(c.backwardLimit, agent.walkShaping.backwardStepLimit, 1e-12) << "turn " << c.turn;
    EXPECT_EQ(S, agent.walkShaping.sidewaysStepLimit);
  }
  EXPECT_EQ(Eigen::Vector3d::Zero(), commands());
}

TEST_F(WalkSkillTest, OnlyTheFirstCallOfAStepChangesTheCommands)
{
  shape(Eigen::Vector3d(0.12, 0.11, 0.3), 0, -1);
  shape(Eigen::Vector3d(0.12, 0.11, 0.3), 1, -1);
  Eigen::Vector3d const first = commands();
  EXPECT_NEAR(0.05, first[0], 1e-12);
  for (int call = 0; call < 5; ++call)
  {
    shape(Eigen::Vector3d(-0.1, -0.11, -0.3), 1, -1);
    EXPECT_EQ(first, commands());
    EXPECT_NEAR(now, agent.walkShaping.lastShapeTime, 1e-4);
  }
  shape(Eigen::Vector3d(-0.1, -0.11, -0.3), 2, -1);
  EXPECT_NE(first, commands());
}

TEST_F(WalkSkillTest, ANewStepShiftsTheCommittedTerms)
{
  shape(Eigen::Vector3d::Zero(), 0, -1);
  agent.walkEngine.supportX = 0.1;
  agent.walkEngine.nextSupportX = 0.223;
  shape(Eigen::Vector3d(0.12, 0.11, 0.4), 1, -1);
  double const *w = agent.walkCommand;
  EXPECT_NEAR(0.05, w[0], 1e-12);
  EXPECT_EQ(w[0], w[1]);
  EXPECT_NEAR(0.123, w[2], 1e-12);
  EXPECT_NEAR(S, w[3], 1e-12);
  EXPECT_EQ(w[3], w[4]);
  EXPECT_EQ(0.0, w[5]);
  EXPECT_NEAR(0.4, w[6], 1e-12);
  EXPECT_NEAR(0.32, w[7], 1e-12);
  EXPECT_EQ(0.0, w[8]);

  agent.walkEngine.nextSupportX = 0.3;
  shape(Eigen::Vector3d(0.12, 0.11, 0.1), 2, -1);
  EXPECT_NEAR(0.095, w[1], 1e-12);
  EXPECT_NEAR(0.2, w[2], 1e-12);
  EXPECT_NEAR(S, w[5], 1e-12);
  EXPECT_NEAR(0.32, w[8], 1e-12);
  EXPECT_NEAR(0.08, w[7], 1e-12);
}

TEST_F(WalkSkillTest, APauseOfMoreThanTwoTenthsOfASecondStartsTheWalkAfresh)
{
  shape(Eigen::Vector3d::Zero(), 0);
  shape(Eigen::Vector3d(0.12, 0, 0.2), 1);
  shape(Eigen::Vector3d(0.12, 0, 0.2), 2);
  Eigen::Vector3d const walking = commands();
  ASSERT_GT(walking[0], 0.05);

  // A short pause keeps the walk going.
  tick(0.16);
  shape(Eigen::Vector3d(0.12, 0, 0.2), 3);
  EXPECT_GT(agent.walkCommand[0], walking[0] - 1e-12);

  // A long one zeroes every entry and holds them for the current step.
  tick(0.24);
  shape(Eigen::Vector3d(0.12, 0, 0.2), 4);
  for (double w : agent.walkCommand)
    EXPECT_EQ(0.0, w);
  shape(Eigen::Vector3d(0.12, 0, 0.2), 4);
  EXPECT_EQ(Eigen::Vector3d::Zero(), commands());
  shape(Eigen::Vector3d(0.12, 0, 0.2), 5);
  EXPECT_NEAR(0.05, agent.walkCommand[0], 1e-12);
}

TEST_F(WalkSkillTest, TheFirstCallEverOnlyNotesTheEnginesStepCount)
{
  shape(Eigen::Vector3d(0.12, 0, 0), 6);
  EXPECT_EQ(Eigen::Vector3d::Zero(), commands());
  EXPECT_EQ(6, agent.walkShaping.lastShapedStepCount);
  shape(Eigen::Vector3d(0.12, 0, 0), 7);
  EXPECT_NEAR(0.05, agent.walkCommand[0], 1e-12);
}

// ---- resetWalk ---------------------------------------------------------------------------

TEST_F(WalkSkillTest, ResetWalkRestartsTheEngineWithThisLayersGait)
{
  agent.walkEngine.stepCount = 12;
  agent.walkEngine.state = 3;
  agent.walkEngine.stepPeriod = 0.3;
  agent.walkEngine.setComHeight(0.2);
  agent.resetWalk();
  EXPECT_EQ(0, agent.walkEngine.getStepCount());
  EXPECT_EQ(-2, agent.walkEngine.state);
  EXPECT_EQ(0.2, agent.walkEngine.getStepPeriod());
  EXPECT_EQ(Variant::walkStepHeight, agent.walkEngine.stepHeight);
  EXPECT_EQ(0.247, agent.walkEngine.comHeight);
  Eigen::Vector3d right, left;
  agent.walkEngine.getFootTargets(right, left);
  EXPECT_LT((left - agent.getLimbPosition(Types::LANKLE)).norm(), 1e-12);
  EXPECT_LT((right - agent.getLimbPosition(Types::RANKLE)).norm(), 1e-12);
}

// ---- walk ------------------------------------------------------------------------------------

TEST_F(WalkSkillTest, WalkRequestsWhatIsNotYetCommittedWithinItsLimits)
{
  shape(Eigen::Vector3d::Zero(), 0, -1);
  // Committed forward 0.03 + 0.02: a target 0.09 ahead asks for 0.04 more.
  agent.walkCommand[1] = 0.03;
  agent.walkCommand[2] = 0.02;
  agent.walkCommand[0] = 0.0;
  tick();
  agent.walkEngine.stepCount = 1;
  agent.walkEngine.state = 3;
  agent.walk(Eigen::Vector3d(1, 1, 1), true, 0.09, 0, 0);
  EXPECT_NEAR(0.04, agent.walkCommand[0], 1e-12);

  // Halved limits: a far target asks for 0.06 forward; the sideways limit 0.055.
  agent.walkCommand[0] = 0.03;
  agent.walkCommand[1] = agent.walkCommand[2] = 0;
  agent.walkCommand[3] = 0;
  agent.walkCommand[4] = agent.walkCommand[5] = 0;
  tick();
  agent.walkEngine.stepCount = 2;
  agent.walkEngine.state = 3;
  agent.walk(Eigen::Vector3d(0.5, 0.5, 1), true, 10, 45 * deg, 0);
  EXPECT_NEAR(0.06, agent.walkCommand[0], 1e-12);
  EXPECT_NEAR(std::min(0.055, S), agent.walkCommand[3], 1e-12);
}

TEST_F(WalkSkillTest, WalkWithGoFalseStopsTheEngine)
{
  int result = 1;
  for (int c = 0; c < 60 && result == 1; ++c)
  {
    tick();
    result = agent.walk(Eigen::Vector3d(1, 1, 1), false, 5, 0, 0);
  }
  EXPECT_EQ(0, result);
}

// ---- a request that is not a number --------------------------------------------------------

TEST_F(WalkSkillTest, ARequestThatIsNotANumberAsksForNothingOnItsAxis)
{
  shape(Eigen::Vector3d::Zero(), 0);
  shape(Eigen::Vector3d(nan, inf, -inf), 1);
  EXPECT_EQ(Eigen::Vector3d::Zero(), commands());
  EXPECT_TRUE(allFinite());

  // Per axis: the finite axes still walk.
  tick();
  agent.walkEngine.stepCount = 2;
  agent.walkEngine.state = 3;
  agent.walk(Eigen::Vector3d(1, 1, 1), true, 2, nan, 0.3);
  EXPECT_EQ(0.0, agent.walkCommand[0]);
  EXPECT_EQ(0.0, agent.walkCommand[3]);
  EXPECT_NEAR(0.3, agent.walkCommand[6], 1e-12);
  EXPECT_TRUE(allFinite());
}

struct LostCase
{
  std::string name;
  bool walkToPose;
  Eigen::Vector3d pose;
  bool ownPoseLost;
};

class LostEstimate : public WalkSkillTest, public ::testing::WithParamInterface<LostCase>
{
};

TEST_P(LostEstimate, NeverReachesTheCommandsOrTheEngine)
{
  LostCase const c = GetParam();
  if (c.ownPoseLost)
    world.localizer().setPose(nan, 0, 0);
  world.localizer().see(Types::BALL, Eigen::Vector3d(nan, 1, 0));
  world.localizer().see(Types::OPPONENT2, Eigen::Vector3d(inf, 0, 0.35));
  for (int cycle = 0; cycle < 80; ++cycle)
  {
    tick();
    bool const reached = c.walkToPose ? agent.walkToPose(c.pose, Eigen::Vector3d(1, 1, 1))
                                      : agent.goToPose(c.pose, Eigen::Vector3d(1, 1, 1));
    EXPECT_FALSE(reached);
    ASSERT_TRUE(allFinite()) << "cycle " << cycle;
  }
  EXPECT_GT(agent.walkEngine.getStepCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, LostEstimate,
  ::testing::Values(LostCase{"GoToANotANumberPose", false, Eigen::Vector3d(nan, nan, nan), false},
                    LostCase{"WalkToANotANumberPose", true, Eigen::Vector3d(nan, nan, nan), false},
                    LostCase{"GoToAPoseWithInfiniteFacing", false, Eigen::Vector3d(1, 0, inf), false},
                    LostCase{"GoToPoseWithoutAnOwnPose", false, Eigen::Vector3d(1, 0, 0), true},
                    LostCase{"WalkToPoseWithoutAnOwnPose", true, Eigen::Vector3d(1, 0, 0), true}),
  [](::testing::TestParamInfo<LostCase> const &info) { return info.param.name; });

// ---- the pose skills -------------------------------------------------------------------------

struct ReachedCase
{
  std::string name;
  Eigen::Vector3d own;  ///< the agent's pose
  Eigen::Vector3d pose; ///< the target pose
  bool reached;
};

void PrintTo(ReachedCase const &c, std::ostream *os) { *os << c.name; }

class PoseReached : public WalkSkillTest, public ::testing::WithParamInterface<ReachedCase>
{
};

TEST_P(PoseReached, OnlyNearThePoseAndFacingItsAngle)
{
  ReachedCase const c = GetParam();
  world.localizer().setPose(c.own[0], c.own[1], c.own[2]);
  for (bool walkTo : {false, true})
  {
    SCOPED_TRACE(walkTo ? "walkToPose" : "goToPose");
    std::fill(agent.walkCommand, agent.walkCommand + 9, 0.0);
    double const before = agent.walkEngine.walkTime;
    tick();
    bool const reached = walkTo ? agent.walkToPose(c.pose, Eigen::Vector3d(1, 1, 1))
                                : agent.goToPose(c.pose, Eigen::Vector3d(1, 1, 1));
    EXPECT_EQ(c.reached, reached);
    // It walks on (go true) whatever it reports.
    EXPECT_GT(agent.walkEngine.walkTime, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, PoseReached,
  ::testing::Values(ReachedCase{"AtThePose", {1, 2, 0.5}, {1, 2, 0.5}, true},
                    ReachedCase{"FacingNineDegreesOff", {1, 2, 0.5}, {1, 2, 0.5 + 9 * deg}, true},
                    ReachedCase{"FacingElevenDegreesOff", {1, 2, 0.5}, {1, 2, 0.5 - 11 * deg}, false},
                    // 0.12 ahead asks for 0.12 * 0.12 / 0.3 = 0.048 after the slowing.
                    ReachedCase{"SlightlyBehindThePoint", {-0.12, 0, 0}, {0, 0, 0}, true},
                    ReachedCase{"FurtherBehindThePoint", {-0.13, 0, 0}, {0, 0, 0}, false},
                    ReachedCase{"SlightlyBesideThePoint", {0, 0.049, 0}, {0, 0, 0}, true},
                    ReachedCase{"FurtherBesideThePoint", {0, -0.051, 0}, {0, 0, 0}, false},
                    // Not a number or infinitely far: asked for nothing, yet never there.
                    ReachedCase{"PointNotANumber", {0, 0, 0}, {nan, nan, 0}, false},
                    ReachedCase{"PointInfinitelyFar", {0, 0, 0}, {inf, 0, 0}, false}),
  [](::testing::TestParamInfo<ReachedCase> const &info) { return info.param.name; });

struct ModeCase
{
  std::string name;
  int modeBefore;
  double distance;
  int modeAfter;
};

class PoseTurnMode : public WalkSkillTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(PoseTurnMode, SwitchesOnTheDistanceToThePoint)
{
  ModeCase const c = GetParam();
  // The target point 45 degrees to the left, the pose facing straight ahead:
  // mode 0 turns to the facing (no turn), mode 1 toward the point.
  Eigen::Vector3d const pose(c.distance * std::cos(45 * deg), c.distance * std::sin(45 * deg), 0);
  shape(Eigen::Vector3d::Zero(), 0);
  agent.walkShaping.poseTurnMode = c.modeBefore;
  agent.walkEngine.stepCount = 1;
  tick();
  agent.goToPose(pose, Eigen::Vector3d(1, 1, 1));
  EXPECT_EQ(c.modeAfter, agent.walkShaping.poseTurnMode);
  EXPECT_NEAR(c.modeBefore == 1 ? thirty : 0.0, agent.walkCommand[6], 1e-9); // 45 degrees, capped

  // walkToPose keeps turning to the facing and leaves the mode alone.
  agent.walkShaping.poseTurnMode = c.modeBefore;
  std::fill(agent.walkCommand, agent.walkCommand + 9, 0.0);
  agent.walkEngine.stepCount = 2;
  tick();
  agent.walkToPose(pose, Eigen::Vector3d(1, 1, 1));
  EXPECT_EQ(c.modeBefore, agent.walkShaping.poseTurnMode);
  EXPECT_NEAR(0.0, agent.walkCommand[6], 1e-9);
}

// The same switches in both builds: toward the point beyond 1 m, back to
// the facing within 0.6 m.
INSTANTIATE_TEST_SUITE_P(Cases, PoseTurnMode,
                         ::testing::Values(ModeCase{"FarSwitchesToThePoint", 0, 1.005, 1},
                                           ModeCase{"NotFarEnoughKeepsTheFacing", 0, 0.995, 0},
                                           ModeCase{"NearSwitchesToTheFacing", 1, 0.595, 0},
                                           ModeCase{"NotNearEnoughKeepsThePoint", 1, 0.605, 1},
                                           ModeCase{"BetweenTheSwitchesFacing", 0, 0.8, 0},
                                           ModeCase{"BetweenTheSwitchesPoint", 1, 0.8, 1}),
                         [](::testing::TestParamInfo<ModeCase> const &info) { return info.param.name; });

TEST_F(WalkSkillTest, GoToPoseTurnsTowardItsDetourAroundAPlayer)
{
  // A player 1 m straight ahead, the target 3 m ahead: the detour aims the
  // build's width to the left of the player, and mode 1 turns toward it.
  world.localizer().see(Types::OPPONENT5, Eigen::Vector3d(1, 0, 0.35));
  shape(Eigen::Vector3d::Zero(), 0);
  agent.walkShaping.poseTurnMode = 1;
  agent.walkEngine.stepCount = 1;
  tick();
  agent.goToPose(Eigen::Vector3d(3, 0, 0), Eigen::Vector3d(1, 1, 1));
  // The flags hold the last detour of the chain: the second obstacle pass
  // finds the player off the bent target's bearing.
  EXPECT_FALSE(agent.obstacleDetour);
  EXPECT_FALSE(agent.ballDetour);
  EXPECT_NEAR(std::min(std::atan2(Variant::poseDetourWidth, 1.0), thirty), agent.walkCommand[6], 1e-9);
}

} // namespace
