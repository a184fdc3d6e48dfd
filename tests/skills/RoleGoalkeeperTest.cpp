// Goalkeeper: the block choice by the ball's lateral offset, where the ball's
// path crosses the goalkeeper's line, the role's states (positioning, running
// at the ball, going for it as chaser, blocking, getting up) and its place,
// and its facing while it walks there, with the second build's differences.

#include "skills/RoleBench.h"

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "recognition/BallTrajectory.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using namespace rolebench;
using dovu::Types;

double const nan = std::numeric_limits<double>::quiet_NaN();
double const inf = std::numeric_limits<double>::infinity();

/// The goalkeeper's own spot: facing the field from in front of its goal.
V3 const keeper(-14.5, 0, 0);
V3 const still(0, 0, 0);
/// A ball in the penalty area, 0.7 m from the goalkeeper.
V3 const inArea(-14, 0.5, 0);

class Goalkeeper : public ::testing::Test
{
protected:
  RoleBench r{1};

  void SetUp() override
  {
    r.pose(keeper.x(), keeper.y(), keeper.z());
    r.fallen(false);
    r.mode("PlayOn");
    std::fill(r.agent.roles, r.agent.roles + 11, 3);
  }

  /// One call of the role in a new cycle.
  int play()
  {
    r.mode("PlayOn");
    RoleBench::clearJointCommands();
    r.agent.playGoalie();
    return r.agent.goalieState.state;
  }
  /// The left ankle roll the block motions test their end on, degrees.
  void ankleRoll(double degrees) { r.body.setAngleDeg(Types::LLEG6, degrees); }
};

// ---- block choice ---------------------------------------------------------------

enum class Block { Left, Right, None };

struct BlockCase
{
  double y;
  Block block;
};

std::ostream &operator<<(std::ostream &os, BlockCase const &c) { return os << "y " << c.y; }

class ChooseBlock : public Goalkeeper, public ::testing::WithParamInterface<BlockCase>
{
};

TEST_P(ChooseBlock, PicksTheBlockOnTheBallsSide)
{
  BlockCase const &c = GetParam();
  // Each block reports its pose reached by the left ankle roll: beyond +24
  // degrees for the left block, below -24 for the right one.
  for (double roll : {30.0, -30.0, 0.0})
  {
    SCOPED_TRACE("ankle roll " + std::to_string(roll));
    ankleRoll(roll);
    RoleBench::clearJointCommands();
    bool const reached = r.agent.chooseBlock(V3(0.4, c.y, 0.7));
    switch (c.block)
    {
    case Block::Left: EXPECT_EQ(roll > 24, reached); break;
    case Block::Right: EXPECT_EQ(roll < -24, reached); break;
    case Block::None:
      EXPECT_TRUE(reached);
      EXPECT_TRUE(RoleBench::noJointCommand());
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseBlock,
                         ::testing::Values(BlockCase{0.5, Block::Left}, BlockCase{-0.3, Block::Right},
                                           BlockCase{0.11, Block::Left}, BlockCase{-0.79, Block::Right},
                                           BlockCase{0.05, Block::None}, BlockCase{0.9, Block::None},
                                           BlockCase{0.1, Block::None}, BlockCase{-0.1, Block::None},
                                           BlockCase{0.8, Block::None}, BlockCase{-0.8, Block::None},
                                           BlockCase{0, Block::None}, BlockCase{nan, Block::None},
                                           BlockCase{inf, Block::None}),
                         testsupport::PrintedName());

// ---- where the path crosses the goalkeeper's line -----------------------------

struct CrossingCase
{
  char const *name;
  /// The ball's position and velocity, relative to the goalkeeper (field axes, it faces +x).
  V3 ball, velocity;
  Block block;
};

std::ostream &operator<<(std::ostream &os, CrossingCase const &c) { return os << c.name; }

class GoalieBlock : public Goalkeeper, public ::testing::WithParamInterface<CrossingCase>
{
};

TEST_P(GoalieBlock, BlocksABallWhosePathCrossesItsLine)
{
  CrossingCase const &c = GetParam();
  r.ball(V3(keeper.x() + c.ball.x(), keeper.y() + c.ball.y(), ballHeight), c.velocity);
  ankleRoll(0); // neither block has reached its pose
  RoleBench::clearJointCommands();
  bool const result = r.agent.goalieBlock();
  EXPECT_EQ(c.block == Block::None, result);
  EXPECT_EQ(c.block == Block::None, RoleBench::noJointCommand());
  if (c.block != Block::None)
  {
    // The same crossing with the block's pose reached reports true.
    ankleRoll(c.block == Block::Left ? 30 : -30);
    EXPECT_TRUE(r.agent.goalieBlock());
    ankleRoll(c.block == Block::Left ? -30 : 30);
    EXPECT_FALSE(r.agent.goalieBlock());
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, GoalieBlock,
  ::testing::Values(
    CrossingCase{"ahead_left_rolling_past", V3(0.5, 0.5, 0), V3(-2, 0, 0), Block::Left},
    CrossingCase{"ahead_right_rolling_past", V3(0.5, -0.3, 0), V3(-2, 0, 0), Block::Right},
    // The crossing's y counts, not the ball's: from (0.5, 0.9) toward about
    // (-1.5, -0.7), crossing near y = 0.5.
    CrossingCase{"ahead_slanting_across", V3(0.5, 0.9, 0), V3(-2.2, -1.76, 0), Block::Left},
    CrossingCase{"ahead_passing_wide", V3(0.5, 0.9, 0), V3(-2, 0, 0), Block::None},
    CrossingCase{"ahead_passing_centre", V3(0.5, 0.05, 0), V3(-2, 0, 0), Block::None},
    CrossingCase{"too_far_ahead", V3(1.2, 0.5, 0), V3(-4, 0, 0), Block::None},
    CrossingCase{"stops_in_front", V3(0.5, 0.5, 0), V3(-0.2, 0, 0), Block::None},
    CrossingCase{"behind_rolling_out", V3(-0.5, -0.3, 0), V3(2, 0, 0), Block::Right},
    CrossingCase{"behind_staying_behind", V3(-0.5, -0.3, 0), V3(0.2, 0, 0), Block::None},
    CrossingCase{"at_rest", V3(0.5, 0.5, 0), V3(0, 0, 0), Block::None}),
                         testsupport::PrintedName());

TEST_F(Goalkeeper, BlockWithoutANumberForAnEstimateIsNoBlock)
{
  r.ball(V3(nan, nan, nan), V3(nan, nan, nan));
  EXPECT_TRUE(r.agent.goalieBlock());
  r.ball(V3(keeper.x() + 0.5, 0.5, ballHeight), V3(-inf, 0, 0));
  RoleBench::clearJointCommands();
  r.agent.goalieBlock();
  for (double v : jointVelocityCommand)
    EXPECT_TRUE(std::isfinite(v));
}

// ---- place ----------------------------------------------------------------------

struct PlaceCase
{
  V3 stop;
  double mainX, altX, y;
};

std::ostream &operator<<(std::ostream &os, PlaceCase const &c)
{
  return os << "stop (" << c.stop.x() << ", " << c.stop.y() << ")";
}

class GoaliePlace : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(GoaliePlace, StaysInFrontOfItsGoalOnTheLineOfTheRestingPoint)
{
  PlaceCase const &c = GetParam();
  V3 const p = Role::goaliePlace(c.stop, L);
  EXPECT_DOUBLE_EQ(Variant::alt ? c.altX : c.mainX, p.x());
  EXPECT_DOUBLE_EQ(c.y, p.y());
  EXPECT_EQ(0, p.z());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoaliePlace,
                         ::testing::Values(PlaceCase{V3(-13, 0.5, 0.041), -14.5, -14, 0.5},
                                           PlaceCase{V3(-14.3, 0, 0), -14.5, -14.3, 0},
                                           PlaceCase{V3(-14.6, -2, 0), -14.6, -14.6, -0.9},
                                           PlaceCase{V3(-16, 0.95, 0), -14.8, -14.8, 0.9},
                                           PlaceCase{V3(10, -0.9, 0), -14.5, -14, -0.9}),
                         testsupport::PrintedName());

// ---- facing while it takes its place -------------------------------------------

struct FacingCase
{
  /// The goalkeeper's own facing, rad.
  double facing;
  /// A ball at rest outside the penalty area: no block, no chase.
  V3 ball;
  /// Its place: x in each build, y.
  double mainX, altX, y;
};

std::ostream &operator<<(std::ostream &os, FacingCase const &c)
{
  return os << "facing " << c.facing << ", ball (" << c.ball.x() << ", " << c.ball.y() << ")";
}

class GoalieFacing : public Goalkeeper, public ::testing::WithParamInterface<FacingCase>
{
protected:
  /// The walk to its place turned toward `facing` (field, rad): walkToPose
  /// with that facing, or in the second build a walk to the point turning
  /// by the bearing of `facing`.
  static void walkToPlace(Role &a, V3 const &place, double facing, double ownFacing)
  {
    V3 const unit(1, 1, 1);
    if (!Variant::alt)
    {
      a.walkToPose(V3(place.x(), place.y(), facing), unit);
      return;
    }
    // The place in the goalkeeper's axes (x forward, y left), its torso at
    // standing height above the field.
    double const dx = place.x() - keeper.x(), dy = place.y() - keeper.y();
    double const c = std::cos(ownFacing), s = std::sin(ownFacing);
    V3 const p = toPolar(V3(c * dx + s * dy, -s * dx + c * dy, -scripted::ScriptedLocalizer::standingHeight));
    a.walk(unit, true, p[0], p[1], std::remainder(facing - ownFacing, 2 * M_PI));
  }

  /// The step shaping takes the next request as a new step's.
  void newStepNext(Role &a)
  {
    a.walkShaping.started = true;
    a.walkShaping.lastShapedStepCount = a.walkEngine.getStepCount() - 1;
    a.walkShaping.lastShapeTime = static_cast<float>(r.now);
  }
};

TEST_P(GoalieFacing, TurnsToTheBallWhileItTakesItsPlace)
{
  FacingCase const &c = GetParam();
  r.pose(keeper.x(), keeper.y(), c.facing);
  r.ball(c.ball.x(), c.ball.y());
  V3 const place(Variant::alt ? c.altX : c.mainX, c.y, 0);
  double const toBall = bearing(keeper, c.ball);
  // Two agents beside it walk to the same place, one facing the ball, one
  // turned away from it.
  Role toward("KRASP", "", "localhost", 3100, 1), away("KRASP", "", "localhost", 3100, 1);
  bool told = false;
  for (int cycle = 0; cycle < 12; ++cycle)
  {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    r.mode("PlayOn");
    for (Role *a : {&r.agent, &toward, &away})
      newStepNext(*a);
    r.agent.playGoalie();
    ASSERT_EQ(0, r.agent.goalieState.state);
    walkToPlace(toward, place, toBall, c.facing);
    walkToPlace(away, place, std::remainder(toBall + M_PI, 2 * M_PI), c.facing);
    for (int i = 0; i < 9; ++i)
    {
      ASSERT_NEAR(toward.walkCommand[i], r.agent.walkCommand[i], 1e-9) << "entry " << i;
      told = told || std::fabs(away.walkCommand[i] - toward.walkCommand[i]) > 1e-6;
    }
  }
  EXPECT_TRUE(told) << "the scene cannot tell the two facings apart";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoalieFacing,
                         ::testing::Values(FacingCase{0, V3(-11, 3, 0), -14.5, -14, 0.9},
                                           FacingCase{0.8, V3(-12, -4, 0), -14.5, -14, -0.9},
                                           FacingCase{-0.5, V3(-5, 0.5, 0), -14.5, -14, 0.5}));

// ---- the role's states ----------------------------------------------------------

TEST_F(Goalkeeper, ABallAtRestInFrontIsWatchedFromItsPlace)
{
  r.ball(-13, 0.5);
  r.agent.goalieState.state = 2; // the last decision, forgotten
  EXPECT_EQ(0, play());
  EXPECT_TRUE(r.agent.goalieState.trajectory.getLastPoint().isApprox(V3(-13, 0.5, ballHeight)));
}

TEST_F(Goalkeeper, BlocksABallThatWillStopBehindItUntilTheBallSlows)
{
  V3 const ball(-12, 0.3, ballHeight), v(-5, 0, 0);
  BallTrajectory path;
  path.simulate(ball, v);
  ASSERT_LT(path.getLastPoint().x(), keeper.x());
  ASSERT_LT(path.timeToPoint(keeper), 2);
  r.ball(ball, v);
  EXPECT_EQ(3, play());
  // Blocking, it does not test for a fall.
  r.fallen(true);
  r.agent.fallReactionEnabled = true;
  EXPECT_EQ(3, play());
  EXPECT_TRUE(r.agent.fallReactionEnabled);
  // The block ends in the call in which the ball's x velocity exceeds -0.3.
  r.fallen(false);
  r.ball(ball, V3(-0.3, 0, 0));
  EXPECT_EQ(3, play());
  r.ball(ball, V3(-0.29, 0, 0));
  EXPECT_EQ(0, play());
}

TEST_F(Goalkeeper, NoBlockForABallStoppingFarOffTheAxisOrLate)
{
  struct Case
  {
    char const *name;
    V3 ball, v;
  };
  Case const cases[] = {
    {"stops in front", V3(-11, 0.3, ballHeight), V3(-1, 0, 0)},
    {"stops wide of the goal", V3(-12, 1, ballHeight), V3(-5, -7, 0)},
    {"passes too late", V3(5, 0, ballHeight), V3(-15, 0, 0)},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.name);
    BallTrajectory path;
    path.simulate(c.ball, c.v);
    ASSERT_FALSE(path.getLastPoint().x() < keeper.x() && path.timeToPoint(keeper) < 2 &&
                 std::fabs(path.getLastPoint().y()) < 3.66);
    r.ball(c.ball, c.v);
    EXPECT_EQ(0, play());
  }
}

TEST_F(Goalkeeper, GetsUpAfterAFallUntilTheGetUpReportsSuccess)
{
  r.ball(-5, 0);
  r.fallen(true);
  EXPECT_EQ(5, play());
  EXPECT_FALSE(r.agent.fallReactionEnabled); // the get-up ran
  r.fallen(false);
  r.agent.fallReactionEnabled = true;
  EXPECT_EQ(5, play());
  EXPECT_FALSE(r.agent.fallReactionEnabled);
  r.agent.getUpState.getUp = 5; // its last step
  EXPECT_EQ(0, play());
  EXPECT_TRUE(r.agent.fallReactionEnabled);
  // The next call decides afresh.
  r.agent.fallReactionEnabled = true;
  EXPECT_EQ(0, play());
  EXPECT_TRUE(r.agent.fallReactionEnabled);
}

struct AreaCase
{
  char const *name;
  /// roles[0]: 1 when player 1 chases the ball.
  int keeperKey;
  V3 ball;
  /// Opponent 1 (the others are far out of play): position and velocity.
  V3 opponent, opponentVelocity;
  int mainState, altState;
};

std::ostream &operator<<(std::ostream &os, AreaCase const &c) { return os << c.name; }

class PenaltyArea : public Goalkeeper, public ::testing::WithParamInterface<AreaCase>
{
};

TEST_P(PenaltyArea, GoesForTheBallAsChaserOrRunsAtItNextToAnOpponent)
{
  AreaCase const &c = GetParam();
  r.agent.roles[0] = c.keeperKey;
  r.opponent(1, c.opponent.x(), c.opponent.y(), c.opponentVelocity);
  r.ball(c.ball.x(), c.ball.y());
  EXPECT_EQ(Variant::alt ? c.altState : c.mainState, play());
}


INSTANTIATE_TEST_SUITE_P(
  Cases, PenaltyArea,
  ::testing::Values(
    AreaCase{"chaser_opponent_away", 1, inArea, V3(-5, 5, 0), still, 2, 2},
    AreaCase{"chaser_opponent_near_ball_not_keeper", 1, inArea, V3(-13.2, 1.5, 0), still, 2, 2},
    AreaCase{"chaser_opponent_nearer_ball_than_keeper", 1, inArea, V3(-13.6, 0.8, 0), still, 2, 0},
    AreaCase{"chaser_opponent_next_to_keeper", 1, inArea, V3(-13.9, 0.6, 0), still, 2, 1},
    AreaCase{"not_chaser_opponent_next_to_keeper", 3, inArea, V3(-13.9, 0.6, 0), still, 0, 1},
    AreaCase{"not_chaser_opponent_away", 3, inArea, V3(-5, 5, 0), still, 0, 0},
    // The opponent's position a second ahead counts when it moves faster than 0.4.
    AreaCase{"opponent_arriving", 3, inArea, V3(-12, 0, 0), V3(-1.7, 0, 0), 0, 1},
    AreaCase{"opponent_creeping", 3, inArea, V3(-14.5, 0.9, 0), V3(0, 0.39, 0), 0, 1},
    AreaCase{"opponent_leaving", 3, inArea, V3(-14.5, 0.9, 0), V3(1.5, 0, 0), 0, 0},
    // The area: x below 2 - L/2 and |y| below 2, strictly.
    AreaCase{"ball_on_area_line", 1, V3(-13, 0.5, 0), V3(-5, 5, 0), still, 0, 0},
    AreaCase{"ball_beside_area", 1, V3(-14, 2, 0), V3(-14.3, 1.0, 0), still, 0, 0}),
                         testsupport::PrintedName());

TEST_F(Goalkeeper, AsChaserKicksSidewaysOnlyWithTheTargetWellToTheSide)
{
  // Facing 0 the target lies ahead, facing +-90 degrees beside, facing 180
  // behind: only the side takes the sideways kick (70 to 120 degrees).
  struct Case
  {
    double facing;
    bool sideways;
  };
  for (Case const c : {Case{0, false}, Case{M_PI / 2, true}, Case{-M_PI / 2, true}, Case{M_PI, false},
                       Case{1.0, false}})
  {
    SCOPED_TRACE("facing " + std::to_string(c.facing));
    r.pose(keeper.x(), keeper.y(), c.facing);
    r.agent.roles[0] = 1;
    r.opponent(1, -5, 5); // away from the ball: the second build goes for it too
    r.ball(inArea.x(), inArea.y());
    r.agent.ballSkills = KRASPAction::BallSkillState();
    EXPECT_EQ(2, play());
    EXPECT_EQ(c.sideways, r.agent.ballSkills.kickApproach.lastTime != 0);
    EXPECT_EQ(!c.sideways, r.agent.ballSkills.alignAndStrongKick.lastTime != 0);
  }
}

TEST_F(Goalkeeper, WithoutAnyOpponentTheSecondBuildRunsAtTheBall)
{
  // No opponent qualifies: the nearest one is the player itself, right next
  // to the goalkeeper.
  r.agent.roles[0] = 1;
  r.ball(inArea.x(), inArea.y());
  EXPECT_EQ(Variant::alt ? 1 : 2, play());
}

TEST_F(Goalkeeper, EstimatesWithoutANumberNeverReachTheCommands)
{
  struct Case
  {
    char const *name;
    V3 ball, v;
    int keeperKey;
  };
  Case const cases[] = {
    {"ball unknown", V3(nan, nan, nan), V3(nan, nan, nan), 1},
    {"ball in the area, speed unknown", V3(-14, 0.5, ballHeight), V3(nan, 0, 0), 1},
    {"ball rolling infinitely fast", V3(-12, 0.5, ballHeight), V3(-inf, 0, 0), 3},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.name);
    r.agent.roles[0] = c.keeperKey;
    r.ball(c.ball, c.v);
    for (int i = 0; i < 3; ++i)
    {
      play();
      for (double v : jointVelocityCommand)
        EXPECT_TRUE(std::isfinite(v));
      for (double w : r.agent.walkCommand)
        EXPECT_TRUE(std::isfinite(w));
    }
  }
}

} // namespace
