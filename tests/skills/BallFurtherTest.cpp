// Further ball skills: the state machines' windows and restarts, the kicks
// they start and keep, the gait the omnidirectional skills leave behind, the
// step planner's plans and stops, and no NaN in a joint command where two
// points coincide or an estimate is not a number.

#include "recognition/ScriptedWorld.h"
#include "recognition/SensedBody.h"

#include "skills/KRASPAction.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dovu::Types;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double halfPi = 1.5707963267948966;
const double deg = 0.017453292519943295;
/// A ball at this field height lies level with the standing player's torso.
const double torsoHeight = scripted::ScriptedLocalizer::standingHeight;

bool endsWith(std::string const &text, std::string const &end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FurtherSkillTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{7};
  scripted::SensedBody body{world};
  KRASPAction agent{"KRASP", "", "localhost", 3100, 7};
  double now = 0.02;
  double game = 100.0;

  void SetUp() override
  {
    world.setGame(now, game);
    world.localizer().setPose(0, 0, 0);
    agent.resetWalk();
  }

  /// The next control cycle: clock and game time move on together.
  void tick(double dt = 0.02)
  {
    now += dt;
    game += dt;
    world.setGame(now, game);
  }

  /// The ball at field (x, y, z); with the player at the origin facing 0 its
  /// egocentric x and y are the same.
  void ballAt(double x, double y, double z = 0.04) { world.localizer().see(Types::BALL, {x, y, z}); }

  /// Every joint command of the cycle is a number.
  static bool commandsFinite()
  {
    for (double v : jointVelocityCommand)
      if (!std::isfinite(v))
        return false;
    return true;
  }

  /// Sends the cycle's commands to the body, which follows them.
  void follow() { body.follow(); }

  /// The arms and legs in the initial pose (within its one-degree windows).
  void standInInitialPose()
  {
    for (int j = 0; j < Types::NJOINTS; ++j)
      body.setAngle(j, 0);
    body.setAngleDeg(Types::LARM1, 90);
    body.setAngleDeg(Types::RARM1, 90);
    body.setAngleDeg(Types::RARM3, 90);
    body.setAngleDeg(Types::LARM3, -90);
  }
};

// ---- the trivial members -----------------------------------------------------------------

TEST_F(FurtherSkillTest, EveryKickCountsAsFinishedAndTheEmptySkillCommandsNothing)
{
  int const args[][2] = {{-1, 1}, {0, 0}, {INT_MIN, INT_MAX}, {7, -3}};
  for (auto const &a : args)
    EXPECT_TRUE(agent.isKickFinished(a[0], a[1])) << a[0] << ", " << a[1];
  agent.emptySkill();
  for (double v : jointVelocityCommand)
    EXPECT_EQ(0.0, v);
  EXPECT_EQ(-2, agent.walkEngine.state);
}

// ---- approachAndKick ----------------------------------------------------------------------

struct Transition
{
  char const *name;
  int from;
  double x, y;
  int to;
};

class ApproachAndKickWindow : public FurtherSkillTest, public ::testing::WithParamInterface<Transition>
{
};

TEST_P(ApproachAndKickWindow, MovesBetweenStatesByTheBallsPlace)
{
  Transition const c = GetParam();
  ballAt(c.x, c.y);
  agent.furtherSkills.approachState = c.from;
  agent.furtherSkills.approachLastTime = agent.getTime();
  agent.approachAndKick();
  EXPECT_EQ(c.to, agent.furtherSkills.approachState);
  EXPECT_TRUE(commandsFinite());
}

INSTANTIATE_TEST_SUITE_P(
  States, ApproachAndKickWindow,
  ::testing::Values(Transition{"FarBallWalksOn", 0, 1.0, 0.2, 0}, Transition{"NearBallLinesUp", 0, 0.6, 0.0, 1},
                    // y' = B.y - 0.055: 0.035 lies inside (0.015, 0.055), -0.015 does not.
                    Transition{"BallBesideTheLeftFoot", 1, 0.1, 0.09, 2},
                    Transition{"BallInFrontOfTheLeftFoot", 1, 0.1, 0.04, 1},
                    Transition{"BallLostBehind", 1, -0.5, 0.0, 0},
                    // The walk has not stopped yet in the first go-false cycle.
                    Transition{"BallRolledOffWhileStopping", 2, 0.3, 0.0, 1},
                    Transition{"BallStillInPlaceWhileStopping", 2, 0.1, 0.05, 2}),
  [](::testing::TestParamInfo<Transition> const &info) { return info.param.name; });

TEST_F(FurtherSkillTest, ApproachAndKickStopsKicksWithTheLeftFootAndStartsOver)
{
  ballAt(0.1, 0.072);
  agent.furtherSkills.approachState = 2;
  agent.furtherSkills.approachLastTime = agent.getTime();
  int cycles = 0;
  while (agent.furtherSkills.approachState == 2 && cycles < 50)
  {
    agent.approachAndKick();
    follow();
    tick();
    ++cycles;
  }
  ASSERT_EQ(3, agent.furtherSkills.approachState) << "the walk never stopped";

  // The kick's last state; the body follows its drive until the feet are there.
  agent.kickMemories.kickLeft.state = 99;
  agent.kickMemories.kickLeft.lastTime = agent.getTime();
  for (cycles = 0; agent.furtherSkills.approachState == 3 && cycles < 300; ++cycles)
  {
    agent.approachAndKick();
    ASSERT_TRUE(commandsFinite());
    follow();
    tick();
  }
  EXPECT_EQ(0, agent.furtherSkills.approachState);
  EXPECT_NEAR(agent.getTime() - 0.02, agent.kickMemories.kickLeft.lastTime, 1e-4);
}

TEST_F(FurtherSkillTest, ApproachAndKickStartsOverAfterAPauseOfTheClock)
{
  ballAt(0.1, 0.09);
  agent.furtherSkills.approachState = 3;
  agent.furtherSkills.approachLastTime = agent.getTime();
  tick(0.12);
  agent.approachAndKick(); // state 0 runs: the ball is near, so on to 1
  EXPECT_EQ(1, agent.furtherSkills.approachState);
  EXPECT_EQ(0, agent.kickMemories.kickLeft.lastTime) << "the kick ran after the pause";
}

// ---- approachAndKickVerbose --------------------------------------------------------------

TEST_F(FurtherSkillTest, TheVerboseApproachPrintsItsStateEveryCall)
{
  struct Call
  {
    int from;
    double x, y;
    int to;
  };
  Call const calls[] = {
    {0, 0.5, 0.0, 0}, {0, 0.3, 0.05, 1},
    {1, 0.1, 0.06, 2},   // y' = 0.025
    {1, 0.1, 0.1, 1},    // y' = 0.065, too far left
    {2, 0.3, 0.0, 1},    // the walk still stepping and the ball gone: down by one
    {3, 0.3, 0.0, 0},    // the ball gone during the kick
    {3, 0.1, 0.05, 3},
  };
  for (Call const &c : calls)
  {
    ballAt(c.x, c.y);
    agent.resetWalk();
    agent.furtherSkills.verboseState = c.from;
    testing::internal::CaptureStdout();
    agent.approachAndKickVerbose();
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.to, agent.furtherSkills.verboseState) << c.from << " at " << c.x << ", " << c.y;
    // The kick sequence prints its own state number before.
    EXPECT_TRUE(endsWith(out, "\n" + std::to_string(c.to) + "\n") || out == std::to_string(c.to) + "\n") << out;
    tick();
  }
}

// ---- kickToPoint ---------------------------------------------------------------------------

class KickToPointTest : public FurtherSkillTest
{
protected:
  void SetUp() override
  {
    FurtherSkillTest::SetUp();
    // The player faces +y, the ball 0.16 ahead and 0.045 to its right; the
    // kick goes along +x. The stance at the player's own place is nearer.
    world.localizer().setPose(0, 0, halfPi);
    world.localizer().see(Types::BALL, {0.045, 0.16, 0.04});
  }

  Eigen::Vector3d const target{5, 0.16, 0};
};

TEST_F(KickToPointTest, TakesTheNearerStanceAndKeepsItsKickWhenTheOtherBecomesNearer)
{
  EXPECT_EQ(0, agent.kickToPoint(target));
  ASSERT_EQ(2, agent.furtherSkills.kickToPointState) << "the stance window was not met";

  tick();
  EXPECT_EQ(-1, agent.kickToPoint(target));
  EXPECT_EQ(2, agent.furtherSkills.kickChoice) << "the stance to the right of the kick line takes altKickB";
  EXPECT_NEAR(agent.getTime(), agent.furtherKickMemories.altKickB.lastTime, 1e-4);
  EXPECT_EQ(0, agent.furtherKickMemories.altKickA.lastTime);

  // Now the other stance is the nearer one: the kick under way goes on.
  world.localizer().setPose(0, 0.34, -halfPi);
  world.localizer().see(Types::BALL, {0.045, 0.16, 0.04});
  for (int c = 0; c < 5; ++c)
  {
    tick();
    EXPECT_EQ(-1, agent.kickToPoint(target));
    EXPECT_EQ(2, agent.furtherSkills.kickChoice);
    EXPECT_EQ(0, agent.furtherKickMemories.altKickA.lastTime) << "cycle " << c;
    EXPECT_NEAR(agent.getTime(), agent.furtherKickMemories.altKickB.lastTime, 1e-4);
  }

  // The kick's end: 1 once, then a fresh approach without a kick choice.
  agent.furtherKickMemories.altKickB.state = 9;
  tick();
  EXPECT_EQ(1, agent.kickToPoint(target));
  EXPECT_EQ(0, agent.furtherSkills.kickToPointState);
  EXPECT_EQ(0, agent.furtherSkills.kickChoice);
}

TEST_F(KickToPointTest, TheStanceOnTheOtherSideTakesTheOtherKick)
{
  // Facing -y at y 0.32 the ball is 0.16 ahead and 0.045 to the left; the
  // stance on the left of the kick line is the player's place.
  world.localizer().setPose(0, 0.32, -halfPi);
  world.localizer().see(Types::BALL, {0.045, 0.16, 0.04});
  agent.kickToPoint(target);
  ASSERT_EQ(2, agent.furtherSkills.kickToPointState);
  tick();
  EXPECT_EQ(-1, agent.kickToPoint(target));
  EXPECT_EQ(1, agent.furtherSkills.kickChoice);
  EXPECT_NEAR(agent.getTime(), agent.furtherKickMemories.altKickA.lastTime, 1e-4);
  EXPECT_EQ(0, agent.furtherKickMemories.altKickB.lastTime);
}

TEST_F(KickToPointTest, APauseOfTheGameStartsOverButKeepsTheKickChoice)
{
  agent.kickToPoint(target);
  tick();
  agent.kickToPoint(target);
  ASSERT_EQ(2, agent.furtherSkills.kickChoice);
  world.localizer().see(Types::BALL, {3, 3, 0.04}); // the ball far away: no stance window
  tick(0.2);
  EXPECT_EQ(0, agent.kickToPoint(target));
  EXPECT_EQ(0, agent.furtherSkills.kickToPointState);
  EXPECT_EQ(2, agent.furtherSkills.kickChoice);
}

TEST_F(KickToPointTest, ATargetOnTheBallGivesNoNaN)
{
  // The target on the ball and the ball on the player: no direction at all.
  world.localizer().setPose(1, 1, 0);
  world.localizer().see(Types::BALL, {1, 1, torsoHeight});
  for (int c = 0; c < 3; ++c)
  {
    agent.kickToPoint(Eigen::Vector3d(1, 1, torsoHeight));
    EXPECT_TRUE(commandsFinite()) << "cycle " << c;
    follow();
    tick();
  }
}

// ---- goToPoseFast ------------------------------------------------------------------------

struct PoseCase
{
  char const *name;
  Eigen::Vector3d pose;
  int phase;
  bool arrived;
};

class GoToPoseFast : public FurtherSkillTest, public ::testing::WithParamInterface<PoseCase>
{
};

TEST_P(GoToPoseFast, ChoosesThePhaseAndSaysWhenArrived)
{
  PoseCase const c = GetParam();
  EXPECT_EQ(c.arrived, agent.goToPoseFast(c.pose));
  EXPECT_EQ(c.phase, agent.furtherSkills.poseFastPhase);
  // The omnidirectional gait's parameters, set in the stand.
  EXPECT_EQ(0.16, agent.walkEngine.stepPeriod);
  EXPECT_EQ(0.226, agent.walkEngine.comHeight);
  EXPECT_EQ(0.02, agent.walkEngine.doubleSupportTime);
  EXPECT_EQ(0.045, agent.walkEngine.stepHeight);
  EXPECT_FALSE(agent.walkEngine.doubleSupportEnabled);
  EXPECT_TRUE(commandsFinite());
}

INSTANTIATE_TEST_SUITE_P(
  Poses, GoToPoseFast,
  ::testing::Values(PoseCase{"OnThePose", Eigen::Vector3d(0.04, -0.04, 0), 1, true},
                    PoseCase{"NearButNotThere", Eigen::Vector3d(0.06, 0, 0), 1, false},
                    PoseCase{"FacingWithinTenDegrees", Eigen::Vector3d(0.04, 0, 9 * deg), 1, true},
                    PoseCase{"FacingTooFarOff", Eigen::Vector3d(0.04, 0, 11 * deg), 0, false},
                    PoseCase{"OffTheLine", Eigen::Vector3d(0.5, 0.2, 0), 0, false},
                    PoseCase{"TooFar", Eigen::Vector3d(0.85, 0, 0), 0, false},
                    PoseCase{"NotANumber", Eigen::Vector3d(nan, 0, nan), 0, false}),
  [](::testing::TestParamInfo<PoseCase> const &info) { return info.param.name; });

// ---- approachKick -----------------------------------------------------------------------

class ApproachKickTest : public FurtherSkillTest
{
protected:
  void run(int from, double x, double y, int steps = 0)
  {
    ballAt(x, y);
    agent.furtherSkills.approachKickState = from;
    agent.furtherSkills.approachKickStarted = true;
    agent.furtherSkills.approachKickLastGameTime = agent.getGameTime();
    agent.walkEngine.stepCount = steps;
    agent.approachKick();
  }
};

TEST_F(ApproachKickTest, PositionsOnAnEvenStepAndFallsBackOnAnOddOne)
{
  struct Case
  {
    int from;
    double x, y;
    int steps, to;
  };
  Case const cases[] = {
    {0, 0.5, 0.0, 0, 0}, {0, 0.3, 0.05, 0, 1},
    // y' = B.y - 0.045 = 0.03: inside the window.
    {1, 0.15, 0.075, 2, 2}, {1, 0.15, 0.075, 3, 0},
    {1, 0.15, 0.095, 2, 1}, // y' = 0.05: outside, ball still near
    {1, 0.5, 0.0, 2, 0},
    {2, 0.3, 0.0, 0, 1},    // still stepping and the ball gone
    {2, 0.15, 0.0, 0, 2},
  };
  for (Case const &c : cases)
  {
    agent.resetWalk();
    run(c.from, c.x, c.y, c.steps);
    EXPECT_EQ(c.to, agent.furtherSkills.approachKickState)
      << "from " << c.from << " at " << c.x << ", " << c.y << " after " << c.steps << " steps";
    EXPECT_TRUE(commandsFinite());
    tick();
  }
}

TEST_F(ApproachKickTest, TheKickTimeIsWholeSecondsForAnyGameTime)
{
  for (double const t : {100.37, 3000000000.5, 1e15 + 0.5})
  {
    game = t;
    world.setGame(now += 0.02, t);
    run(3, 0.15, 0.075);
    EXPECT_EQ(4, agent.furtherSkills.approachKickState);
    EXPECT_EQ(std::trunc(agent.getGameTime()), agent.furtherSkills.kickTime) << t;
    if (t > 1e9)
    {
      EXPECT_GT(agent.furtherSkills.kickTime, double(INT_MAX)) << "cut to an int";
    }
  }
}

TEST_F(ApproachKickTest, WaitsAfterTheKickThenTakesTheInitialPoseAndTheOmniStand)
{
  standInInitialPose();
  game = 100.1;
  world.setGame(now += 0.02, game);
  run(3, 0.15, 0.075);
  ASSERT_EQ(100.0, agent.furtherSkills.kickTime);
  agent.walkEngine.stepCount = 5;
  tick(); // 100.12: not yet 0.2 past the kick time
  agent.approachKick();
  EXPECT_EQ(4, agent.furtherSkills.approachKickState);
  while (agent.getGameTime() <= 100.2 + 1e-9)
    tick();
  agent.approachKick();
  EXPECT_EQ(0, agent.furtherSkills.approachKickState);
  EXPECT_EQ(0, agent.walkEngine.stepCount);
  EXPECT_EQ(0.16, agent.walkEngine.stepPeriod);
  EXPECT_EQ(0.226, agent.walkEngine.comHeight);
  EXPECT_EQ(-0.27, agent.walkEngine.footHeight);
}

// ---- sideKickApproach ---------------------------------------------------------------------

TEST_F(FurtherSkillTest, TheSideIsChosenWhileTheBallIsFarAndKeptNearIt)
{
  // Kick toward -y, seen at -90 degrees: the player takes the +90 side.
  ballAt(1, 0);
  agent.sideKickApproach(Eigen::Vector3d(1, -5, 0));
  EXPECT_EQ(halfPi, agent.furtherSkills.sideAngle);
  tick();
  agent.sideKickApproach(Eigen::Vector3d(1, 5, 0));
  EXPECT_EQ(-halfPi, agent.furtherSkills.sideAngle);
  // Within 0.4 m (the torso 0.31 above the ball) the side stays whatever
  // the kick direction.
  ballAt(0.2, 0);
  tick();
  agent.sideKickApproach(Eigen::Vector3d(0.2, -5, 0));
  EXPECT_EQ(-halfPi, agent.furtherSkills.sideAngle);
}

TEST_F(FurtherSkillTest, TheSideKickApproachStepsOnTheSpotThenKicksWithTheFootOnTheBallsSide)
{
  Eigen::Vector3d const target(0, 5, 0);
  // The ball at torso height: its egocentric distance is the planar one.
  ballAt(0.1, 0, torsoHeight);
  EXPECT_EQ(0, agent.sideKickApproach(target));
  EXPECT_EQ(1, agent.furtherSkills.sideKickState) << "0.21 behind the ball lies within 0.3";

  ballAt(0.0, 0.15);
  agent.walkEngine.stepCount = 4;
  tick();
  EXPECT_EQ(0, agent.sideKickApproach(target));
  ASSERT_EQ(2, agent.furtherSkills.sideKickState);
  EXPECT_EQ(4, agent.furtherSkills.sideKickStepMark);

  tick();
  agent.walkEngine.stepCount = 5;
  EXPECT_EQ(0, agent.sideKickApproach(target));
  EXPECT_EQ(2, agent.furtherSkills.sideKickState);
  tick();
  agent.walkEngine.stepCount = 6;
  agent.sideKickApproach(target);
  EXPECT_EQ(3, agent.furtherSkills.sideKickState);

  tick();
  EXPECT_EQ(-1, agent.sideKickApproach(target));
  EXPECT_NEAR(agent.getTime(), agent.kickMemories.sideKickLeft.lastTime, 1e-4) << "the ball lies on the left";
  EXPECT_EQ(0, agent.kickMemories.sideKickRight.lastTime);

  // Its last state, the body following until the feet are there.
  agent.kickMemories.sideKickLeft.state = 999;
  int result = -1;
  for (int c = 0; c < 300 && result == -1; ++c)
  {
    follow();
    tick();
    result = agent.sideKickApproach(target);
    ASSERT_TRUE(commandsFinite());
  }
  EXPECT_EQ(1, result);
  EXPECT_EQ(0, agent.furtherSkills.sideKickState);
}

TEST_F(FurtherSkillTest, TheSideKickApproachWithTheBallOnThePlayerGivesNoNaN)
{
  ballAt(0, 0, torsoHeight);
  Eigen::Vector3d const onTheBall(0, 0, torsoHeight);
  // Without a direction the approach point is the ball itself: near enough.
  agent.sideKickApproach(onTheBall);
  EXPECT_EQ(1, agent.furtherSkills.sideKickState);
  EXPECT_TRUE(std::isfinite(agent.furtherSkills.sideAngle));
  for (int state : {1, 0, 1})
  {
    follow();
    tick();
    agent.furtherSkills.sideKickState = state;
    agent.sideKickApproach(onTheBall);
    EXPECT_TRUE(commandsFinite()) << "state " << state;
  }
}

// ---- clearBall ---------------------------------------------------------------------------

TEST_F(FurtherSkillTest, ClearingTheBallWhileFallenOnlyGetsUpUntilStanding)
{
  ballAt(1, 0);
  agent.clearBall();
  EXPECT_EQ(0.16, agent.walkEngine.stepPeriod) << "standing: the omnidirectional walk runs";

  agent.resetWalk();
  body.setFilteredAcceleration(agent, Eigen::Vector3d(-9.5, 0, 0.5)); // on its back
  agent.fallReactionEnabled = true;
  tick();
  agent.clearBall();
  EXPECT_FALSE(agent.furtherSkills.clearBallStanding);
  EXPECT_FALSE(agent.fallReactionEnabled) << "the get-up ran";
  EXPECT_EQ(0.2, agent.walkEngine.stepPeriod) << "no walk while fallen";

  // Up again, but the get-up has not finished: it goes on.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 0, 9.81));
  for (int c = 0; c < 3; ++c)
  {
    tick();
    agent.clearBall();
    EXPECT_FALSE(agent.furtherSkills.clearBallStanding);
    EXPECT_EQ(0.2, agent.walkEngine.stepPeriod);
  }
  agent.getUpState.getUp = 5; // its last state
  tick();
  agent.clearBall();
  EXPECT_TRUE(agent.furtherSkills.clearBallStanding);
  EXPECT_EQ(0.2, agent.walkEngine.stepPeriod) << "the cycle that finishes the get-up does not walk";
  tick();
  agent.clearBall();
  EXPECT_EQ(0.16, agent.walkEngine.stepPeriod);
}

TEST_F(FurtherSkillTest, ClearingABallOnThePlayerGivesNoNaN)
{
  ballAt(0, 0, torsoHeight);
  for (int c = 0; c < 5; ++c)
  {
    agent.clearBall();
    EXPECT_TRUE(commandsFinite()) << "cycle " << c;
    follow();
    tick();
  }
}

// ---- planStepsToBall ---------------------------------------------------------------------

class StepPlanTest : public FurtherSkillTest
{
protected:
  KRASPAction::StepPlan &plan() { return agent.furtherSkills.stepPlan; }

  /// One planning call in mode 0 at the game time of the fixture.
  int plan(double x, double y, int steps)
  {
    ballAt(x, y);
    agent.walkEngine.stepCount = steps;
    return agent.planStepsToBall();
  }

  /// A short approach walked to its end right in front of the ball (less
  /// than 0.015 left at the new step); the right foot's x there.
  double endAnApproach()
  {
    EXPECT_EQ(0, plan(0.45, -0.05, 0));
    tick();
    double const footX = agent.getLimbPosition(Types::RFOOT).x();
    EXPECT_EQ(1, plan(footX + 0.1 + plan().lastStepLength + 0.01, -0.05, 2));
    EXPECT_LT(plan().remaining, 0.015);
    return footX;
  }

  /// Whether any leg joint is commanded this cycle.
  static bool legsCommanded()
  {
    bool walked = false;
    for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
      walked = walked || jointVelocityCommand[j] != 0;
    return walked;
  }
};

TEST_F(StepPlanTest, TheOpeningWalkRunsUntilTheGameIsUnderWay)
{
  ballAt(1, 0.05);
  game = 0.1;
  world.setGame(now += 0.02, game);
  EXPECT_EQ(0, agent.planStepsToBall());
  EXPECT_EQ(-1, plan().mode);
  EXPECT_FALSE(plan().made);
  EXPECT_TRUE(legsCommanded()) << "no walk cycle";
  EXPECT_GT(jointVelocityCommand[Types::HEAD2], 0) << "the head is not driven toward 28 degrees";
  while (game <= 0.4)
  {
    tick();
    EXPECT_EQ(0, agent.planStepsToBall());
  }
  EXPECT_EQ(0, plan().mode);
  EXPECT_FALSE(plan().made);
}

TEST_F(StepPlanTest, ThePlanHoldsEqualStepsToStopShortOfTheBallOnTheRightParity)
{
  struct Case
  {
    double x, y;
    int steps;
    std::size_t count;
  };
  // 0.35 m is five steps of 0.07; the count is made even when the step count
  // and the ball's side agree (even and left, odd and right), odd otherwise.
  Case const cases[] = {
    {0.45, -0.05, 0, 5}, {0.45, 0.05, 0, 6}, {0.45, -0.05, 1, 6}, {0.45, 0.05, 1, 5},
    // 0.225 m: 3.21 steps, the fraction above a tenth counts as one more.
    {0.325, -0.05, 0, 5}, {0.325, 0.05, 0, 4},
    // 0.2 m: 2.857 steps.
    {0.3, -0.05, 0, 3},
  };
  for (Case const &c : cases)
  {
    plan() = KRASPAction::StepPlan();
    EXPECT_EQ(0, plan(c.x, c.y, c.steps));
    ASSERT_TRUE(plan().made);
    ASSERT_EQ(c.count, plan().steps.size()) << c.x << ", " << c.y << " after " << c.steps;
    for (double s : plan().steps)
      EXPECT_NEAR((c.x - 0.1) / c.count, s, 1e-15);
    EXPECT_EQ(0u, plan().cursor);
    EXPECT_EQ(plan().steps[0], plan().lastStepLength);
    tick();
  }
}

TEST_F(StepPlanTest, NoDistanceToWalkOrNoNumberMakesNoDivisionAndNoIndex)
{
  struct Case
  {
    char const *name;
    double x;
    int result;
    bool made;
  };
  Case const cases[] = {
    {"BallAtTheStopPoint", 0.1, 1, true},     // zero steps
    {"WithinATenthOfAStep", 0.105, 1, true},  // 0.07 steps
    {"BallBehindTheStopPoint", 0.02, 1, true},
    {"BallNotANumber", nan, 0, false},
    {"BallAtNoPlace", 1e300, 0, false},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.name);
    plan() = KRASPAction::StepPlan();
    agent.resetWalk();
    EXPECT_EQ(c.result, plan(c.x, 0.05, 0));
    EXPECT_EQ(c.made, plan().made);
    EXPECT_TRUE(plan().steps.empty());
    EXPECT_TRUE(commandsFinite());
    tick();
  }
  // A usable ball later is planned for.
  plan() = KRASPAction::StepPlan();
  plan(nan, 0, 0);
  tick();
  plan(0.45, -0.05, 0);
  EXPECT_EQ(5u, plan().steps.size());
}

TEST_F(StepPlanTest, EachNewStepReplansFromTheSupportFootAndMovesTheCursor)
{
  ASSERT_EQ(0, plan(0.9, -0.05, 0)); // 0.8 m: 12 steps (11.43, odd wanted: 13)
  ASSERT_EQ(13u, plan().steps.size());
  double const first = plan().steps[0];
  tick();
  plan(0.9, -0.05, 0);
  EXPECT_EQ(0u, plan().cursor);

  // A new step: the ball seen from the right foot (even count), less the
  // step under way, less the stop distance.
  tick();
  EXPECT_EQ(0, plan(0.88, -0.05, 2));
  Eigen::Vector3d const B = agent.getRelativePosition(Types::BALL);
  // With every joint at 0 the foot is not turned: its frame is a shift.
  double const expected = (B - agent.getLimbPosition(Types::RFOOT)).x() - 0.1 - first;
  EXPECT_NEAR(expected, plan().remaining, 1e-9);
  EXPECT_EQ(1u, plan().cursor);
  ASSERT_GT(plan().steps.size(), 1u);
  std::size_t const planned = plan().steps.size() - 1;
  EXPECT_LE(planned, 100u);
  for (std::size_t k = 1; k < plan().steps.size(); ++k)
  {
    EXPECT_EQ(plan().steps[1], plan().steps[k]);
    EXPECT_GE(plan().steps[k], 0);
    EXPECT_LE(plan().steps[k], 0.07);
    EXPECT_LE(std::fabs(plan().steps[k] - first), 0.01 + 1e-12);
  }
  EXPECT_NEAR(expected, planned * plan().steps[1], 1e-9) << "the refilled steps cover the distance";

  // An odd count reads the left foot.
  tick();
  double const current = plan().lastStepLength;
  plan(0.86, -0.05, 3);
  Eigen::Vector3d const B2 = agent.getRelativePosition(Types::BALL);
  EXPECT_NEAR((B2 - agent.getLimbPosition(Types::LFOOT)).x() - 0.1 - current, plan().remaining, 1e-9);
  EXPECT_EQ(2u, plan().cursor);
}

TEST_F(StepPlanTest, NearTheBallTheLegsStopAndThePlanEnds)
{
  double const footX = endAnApproach();
  for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;

  // The ball at or behind the stop point: nothing more to plan; the plan runs
  // out at the next step and the walk is told to stop.
  tick();
  plan(footX + 0.05, -0.05, 4);
  EXPECT_LE(plan().remaining, 0);
  tick();
  EXPECT_EQ(1, plan(footX + 0.05, -0.05, 4));
  EXPECT_TRUE(plan().usedUp);
  EXPECT_TRUE(plan().steps.empty());
  tick();
  EXPECT_EQ(1, plan(footX + 0.05, -0.05, 5)) << "a used-up plan stays used up";
  EXPECT_TRUE(commandsFinite());
}

TEST_F(StepPlanTest, AJumpOfTheGameTimeDropsThePlan)
{
  plan(0.45, -0.05, 0);
  ASSERT_EQ(5u, plan().steps.size());
  game += 10.5;
  tick();
  plan(0.66, -0.05, 0); // 0.56 m: 8 steps, odd wanted
  EXPECT_EQ(9u, plan().steps.size());
  EXPECT_EQ(0u, plan().cursor);
}

TEST_F(StepPlanTest, AFreshApproachAfterAnEndedOneWalksItsOwnDistance)
{
  // One approach ends near the ball.
  endAnApproach();

  // Long after, the ball 1 m beyond the stop point: a new approach.
  game += 10.5;
  tick();
  EXPECT_EQ(0, plan(1.1, -0.05, 2));
  EXPECT_EQ(15u, plan().steps.size());
  EXPECT_NEAR(1.0, plan().remaining, 1e-9);
  EXPECT_TRUE(legsCommanded()) << "the legs were stopped";
}

} // namespace
