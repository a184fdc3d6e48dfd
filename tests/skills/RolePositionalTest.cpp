// Positional roles: the set-play poses of every key, the open-play lines of
// keys 3 to 5 with their teammate shift, the formation places of keys 7 to 12
// with the spacing and the near/far switch, the ball zones of keys 13 and 14,
// the second build's skills, which walking skill a role's move runs, and keys
// without a role.

#include "skills/RoleBench.h"

#include "agent/Variant.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace rolebench;
using Move = Role::RoleMove;

double const nan = std::numeric_limits<double>::quiet_NaN();
/// The torso's height above the field: the third coordinate of the distance
/// the formation roles measure to their pose (a facing of 0 against it).
double const torso = scripted::ScriptedLocalizer::standingHeight;

std::vector<int> const positionalKeys = {3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14};

/// The formation place the tests give key k: distinct for every key.
V3 formation(int key) { return V3(1.5 * key - 20, 0.25 * key - 1, 0.1 * key); }

/// The player whose default key is `key` (key 13 and 14: player 11).
int playerOfKey(int key)
{
  static int const number[15] = {0, 0, 0, 2, 3, 4, 0, 5, 6, 7, 8, 9, 10, 11, 11};
  return number[key];
}

char const *skillName(Move::Skill s)
{
  switch (s)
  {
  case Move::None: return "None";
  case Move::Stop: return "Stop";
  case Move::GoToPose: return "GoToPose";
  case Move::WalkToPose: return "WalkToPose";
  }
  return "?";
}

/// The skill the line roles (keys 3, 4, 5) and key 12 use in open play.
Move::Skill const lineSkill = Variant::alt ? Move::GoToPose : Move::WalkToPose;

class PositionalRole : public ::testing::Test
{
protected:
  /// A bench for the player of `key`, formation places set, at `me` facing 0.
  RoleBench &bench(int key, V3 const &me = V3(-3, 4, 0))
  {
    b.reset(); // the old world's singletons go before the new ones come
    b.reset(new RoleBench(playerOfKey(key)));
    for (int k = 2; k <= 12; ++k)
      b->agent.formationTargets[k - 2] = formation(k);
    b->pose(me.x(), me.y(), me.z());
    return *b;
  }

  void expectMove(Move const &m, Move::Skill skill, double x, double y, double facing)
  {
    EXPECT_EQ(skillName(skill), std::string(skillName(m.skill)));
    EXPECT_NEAR(x, m.pose.x(), 1e-9);
    EXPECT_NEAR(y, m.pose.y(), 1e-9);
    EXPECT_NEAR(facing, m.pose.z(), 1e-9);
  }

  std::unique_ptr<RoleBench> b;
};

// ---- skeleton ----------------------------------------------------------------

TEST_F(PositionalRole, TheirKickOffStopsEveryRoleAndTheHeadScans)
{
  for (int key : positionalKeys)
  {
    SCOPED_TRACE("key " + std::to_string(key));
    RoleBench &r = bench(key);
    r.mode("KickOff_Right");
    EXPECT_EQ(std::string("Stop"), skillName(r.agent.positionalMove(key).skill));
    RoleBench::clearJointCommands();
    r.agent.playPositionalRole(key);
    // The scan pans at the joint speed limit.
    EXPECT_DOUBLE_EQ(6.139544709740452, std::fabs(jointVelocityCommand[dovu::Types::HEAD1]));
  }
}

TEST_F(PositionalRole, KeysWithoutARoleRunNothing)
{
  RoleBench &r = bench(4);
  r.mode("PlayOn");
  for (int key : {INT_MIN, -1, 0, 1, 2, 6, 15, 100, INT_MAX})
  {
    SCOPED_TRACE("key " + std::to_string(key));
    EXPECT_EQ(std::string("None"), skillName(r.agent.positionalMove(key).skill));
    RoleBench::clearJointCommands();
    r.agent.playPositionalRole(key);
    EXPECT_TRUE(RoleBench::noJointCommand());
  }
}

// ---- set plays ---------------------------------------------------------------

enum class Xy { Formation, Given };
enum class Facing { Formation, Given, ToGoal, ToBall };

struct SetPlayCase
{
  char const *mode;
  int key;
  V3 ball;
  Xy xy;
  double x, y;
  Facing facing;
  double angle;
};

std::ostream &operator<<(std::ostream &os, SetPlayCase const &c)
{
  return os << c.mode << " key " << c.key << " ball "
            << (c.ball.y() > 0 ? "left" : c.ball.y() < 0 ? "right" : "on the axis");
}

class SetPlayPose : public PositionalRole, public ::testing::WithParamInterface<SetPlayCase>
{
};

TEST_P(SetPlayPose, GoesToThePoseOfItsKey)
{
  SetPlayCase const &c = GetParam();
  V3 const me(-3, 4, 0);
  RoleBench &r = bench(c.key, me);
  r.ball(c.ball.x(), c.ball.y());
  r.mode(c.mode);
  V3 const F = formation(c.key);
  double const x = c.xy == Xy::Formation ? F.x() : c.x;
  double const y = c.xy == Xy::Formation ? F.y() : c.y;
  double facing = c.angle;
  if (c.facing == Facing::Formation)
    facing = F.z();
  else if (c.facing == Facing::ToGoal)
    facing = bearing(me, V3(15, 0, 0));
  else if (c.facing == Facing::ToBall)
    facing = bearing(me, c.ball);
  expectMove(r.agent.positionalMove(c.key), Move::GoToPose, x, y, facing);
}

V3 const ballRight(6, -2, 0);
V3 const ballLeft(6, 3, 0);
V3 const ballOnAxis(6, 0, 0);

INSTANTIATE_TEST_SUITE_P(
  Key3, SetPlayPose,
  ::testing::Values(SetPlayCase{"KickOff_Left", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"BeforeKickOff", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"free_kick_left", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"free_kick_right", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"goal_kick_left", 3, ballRight, Xy::Given, -14.5, 0.55, Facing::ToGoal, 0},
                    SetPlayCase{"goal_kick_right", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"corner_kick_left", 3, ballRight, Xy::Given, -12.5, 0, Facing::Given, 0},
                    SetPlayCase{"corner_kick_right", 3, ballRight, Xy::Given, -12.5, 0, Facing::ToBall, 0}),
                         testsupport::PrintedName());

INSTANTIATE_TEST_SUITE_P(
  FormationKeys, SetPlayPose,
  ::testing::Values(
    SetPlayCase{"KickOff_Left", 4, ballRight, Xy::Formation, 0, 0, Facing::Formation, 0},
    SetPlayCase{"BeforeKickOff", 9, ballRight, Xy::Formation, 0, 0, Facing::Formation, 0},
    SetPlayCase{"goal_kick_left", 5, ballRight, Xy::Formation, 0, 0, Facing::Formation, 0},
    SetPlayCase{"corner_kick_left", 8, ballRight, Xy::Formation, 0, 0, Facing::Formation, 0},
    SetPlayCase{"corner_kick_right", 12, ballRight, Xy::Formation, 0, 0, Facing::Formation, 0},
    // Free kicks: the formation point facing the opponents' goal direction.
    SetPlayCase{"free_kick_left", 4, ballRight, Xy::Formation, 0, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_left", 7, ballRight, Xy::Formation, 0, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_right", 5, ballRight, Xy::Formation, 0, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_right", 12, ballRight, Xy::Formation, 0, 0, Facing::Given, 0},
    // Their goal kick: keys 5, 7 and 9 wait 5 m before the goal line.
    SetPlayCase{"goal_kick_right", 4, ballRight, Xy::Formation, 0, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 5, ballRight, Xy::Given, 10, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 7, ballRight, Xy::Given, 10, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 8, ballRight, Xy::Formation, 0, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 9, ballRight, Xy::Given, 10, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 10, ballRight, Xy::Formation, 0, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 11, ballRight, Xy::Formation, 0, 0, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 12, ballRight, Xy::Formation, 0, 0, Facing::ToGoal, 0}),
                         testsupport::PrintedName());

INSTANTIATE_TEST_SUITE_P(
  BallZoneKeys, SetPlayPose,
  ::testing::Values(
    SetPlayCase{"KickOff_Left", 13, ballRight, Xy::Given, -0.5, 2.0, Facing::Given, 0},
    SetPlayCase{"KickOff_Left", 14, ballRight, Xy::Given, -0.5, -2.0, Facing::Given, 0},
    SetPlayCase{"free_kick_left", 13, ballRight, Xy::Given, 7, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_left", 14, ballRight, Xy::Given, 7, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_right", 13, ballRight, Xy::Given, 3.7, 0, Facing::Given, 0},
    SetPlayCase{"free_kick_right", 14, ballRight, Xy::Given, 3.7, 0, Facing::Given, 0},
    SetPlayCase{"goal_kick_left", 13, ballRight, Xy::Given, -11.5, 3.05, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_left", 14, ballRight, Xy::Given, -11.5, -3.05, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 13, ballRight, Xy::Given, 11.5, 2.55, Facing::ToGoal, 0},
    SetPlayCase{"goal_kick_right", 14, ballRight, Xy::Given, 11.5, -2.55, Facing::ToGoal, 0},
    // Our corner: the role on the ball's side stands off the corner.
    SetPlayCase{"corner_kick_left", 13, ballLeft, Xy::Given, 15 - 2.165063509461097, 10 - 1.2499999999999998,
                Facing::Given, 0.5235987755982988},
    SetPlayCase{"corner_kick_left", 14, ballLeft, Xy::Given, 11.5, -1.05, Facing::ToBall, 0},
    SetPlayCase{"corner_kick_left", 13, ballRight, Xy::Given, 11.5, 1.05, Facing::ToBall, 0},
    SetPlayCase{"corner_kick_left", 14, ballRight, Xy::Given, 15 - 2.165063509461097, 1.2499999999999998 - 10,
                Facing::Given, -0.5235987755982988},
    // A ball on the long axis counts as on the right.
    SetPlayCase{"corner_kick_left", 13, ballOnAxis, Xy::Given, 11.5, 1.05, Facing::ToBall, 0},
    // Their corner: off our corner on the ball's side, the other role before
    // our goal, on its left half in both cases.
    SetPlayCase{"corner_kick_right", 13, ballLeft, Xy::Given, 3.380740392011739 - 15, 10 - 0.9058666578588226,
                Facing::Given, 2.8797932657906435},
    SetPlayCase{"corner_kick_right", 14, ballLeft, Xy::Given, -11.5, 1.05, Facing::ToBall, 0},
    SetPlayCase{"corner_kick_right", 13, ballRight, Xy::Given, -11.5, 1.05, Facing::ToBall, 0},
    SetPlayCase{"corner_kick_right", 14, ballRight, Xy::Given, 3.380740392011739 - 15, 0.9058666578588226 - 10,
                Facing::Given, 3.4033920413889427}),
                         testsupport::PrintedName());

// ---- open play: keys 3, 4 and 5 -----------------------------------------------

struct LineCase
{
  char const *name;
  int key;
  V3 me;
  V3 ball;
  /// Teammates (number, x, y) and opponents (number, x, y) placed for the case.
  std::vector<V3> teammates, opponents;
  double x, y;
};

std::ostream &operator<<(std::ostream &os, LineCase const &c) { return os << c.name; }

class LineRole : public PositionalRole, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LineRole, StandsOnTheLineFromTheBallTowardOurGoal)
{
  LineCase const &c = GetParam();
  RoleBench &r = bench(c.key, c.me);
  for (V3 const &t : c.teammates)
    r.teammate(static_cast<int>(t.x()), t.y(), t.z());
  for (V3 const &o : c.opponents)
    r.opponent(static_cast<int>(o.x()), o.y(), o.z());
  r.ball(c.ball.x(), c.ball.y());
  r.mode("PlayOn");
  expectMove(r.agent.positionalMove(c.key), lineSkill, c.x, c.y, bearing(c.me, c.ball));
}

V3 const meFar(-5, -8, 0);

INSTANTIATE_TEST_SUITE_P(
  Cases, LineRole,
  ::testing::Values(
    // Key 4: the crossing of x = -11.8 with the line toward (-15, 2.1).
    LineCase{"key4_ball_centre", 4, meFar, V3(0, 0, 0), {}, {}, -11.8, 1.652},
    LineCase{"key4_teammate_near_shifts", 4, meFar, V3(0, 0, 0), {V3(6, -11.3, 2.0)}, {}, -13.3, 3.152},
    LineCase{"key4_two_near_shift_once", 4, meFar, V3(0, 0, 0), {V3(2, -12.5, 1.5), V3(6, -11.3, 2.0)}, {},
             -13.3, 3.152},
    LineCase{"key4_teammate_just_outside", 4, meFar, V3(0, 0, 0), {V3(6, -11.8, 2.66)}, {}, -11.8, 1.652},
    // The goal-side aim is G beyond x = -7.5 only; at -7.5 it is G/2.
    LineCase{"key4_ball_at_quarter", 4, meFar, V3(-7.5, 0, 0), {}, {}, -11.8, 1.05 * 4.3 / 7.5},
    LineCase{"key4_ball_past_quarter", 4, meFar, V3(-7.4, 0, 0), {}, {}, -11.8, 2.1 * 4.4 / 7.6},
    // Key 5: the crossing of x = -12.5 with the line toward (-15, g).
    LineCase{"key5_ball_deep", 5, meFar, V3(-10, -2, 0), {}, {}, -12.5, -1.525},
    LineCase{"key5_ball_centre", 5, meFar, V3(0, 0, 0), {}, {}, -12.5, -2.625},
    LineCase{"key5_ball_at_fifth", 5, meFar, V3(-6, 0, 0), {}, {}, -12.5, -1.05 * 6.5 / 9},
    LineCase{"key5_teammate_near_shifts", 5, meFar, V3(0, 0, 0), {V3(3, -12.5, -2.0)}, {}, -14, -4.125},
    // Key 3: x = -10.5 toward the goal centre, or the goal mouth when the
    // opponent nearest the ball is already that deep.
    LineCase{"key3_opponent_ahead", 3, meFar, V3(5, 3, 0), {}, {V3(1, 4, 3)}, -10.5, 0.675},
    LineCase{"key3_opponent_just_ahead", 3, meFar, V3(5, 3, 0), {}, {V3(1, -10.4, 3)}, -10.5, 0.675},
    LineCase{"key3_opponent_deep", 3, meFar, V3(5, 3, 0), {}, {V3(1, -10.6, 3)}, -14, 0},
    LineCase{"key3_nearest_of_two_counts", 3, meFar, V3(5, 3, 0), {}, {V3(1, -12, 3), V3(2, 6, 3)}, -10.5,
             0.675},
    LineCase{"key3_no_opponent_me_ahead", 3, meFar, V3(5, 3, 0), {}, {}, -10.5, 0.675},
    LineCase{"key3_no_opponent_me_deep", 3, V3(-12, -8, 0), V3(5, 3, 0), {}, {}, -14, 0},
    // A ball on our goal line: the lines are parallel, the crossing is the centre.
    LineCase{"key3_ball_on_goal_line", 3, meFar, V3(-15, 2, 0), {}, {}, 0, 0},
    LineCase{"key4_ball_on_goal_line", 4, meFar, V3(-15, 2, 0), {}, {}, 0, 0},
    LineCase{"key5_ball_on_goal_line", 5, meFar, V3(-15, 2, 0), {}, {}, 0, 0}),
                         testsupport::PrintedName());

// ---- open play: keys 7 to 12 ----------------------------------------------------

struct SpacingCase
{
  char const *name;
  int key;
  V3 F;
  std::vector<V3> teammates;
  double x, y;
};

std::ostream &operator<<(std::ostream &os, SpacingCase const &c) { return os << c.name; }

class FormationRole : public PositionalRole, public ::testing::WithParamInterface<SpacingCase>
{
};

TEST_P(FormationRole, KeepsClearOfTeammatesInTheMainBuild)
{
  SpacingCase const &c = GetParam();
  V3 const me(c.F.x(), c.F.y(), 0); // standing on its own place
  RoleBench &r = bench(c.key, me);
  r.agent.formationTargets[c.key - 2] = c.F;
  for (V3 const &t : c.teammates)
    r.teammate(static_cast<int>(t.x()), t.y(), t.z());
  V3 const ball(8, -3, 0);
  r.ball(ball.x(), ball.y());
  r.mode("PlayOn");
  Move const m = r.agent.positionalMove(c.key);
  bool const spaced = !Variant::alt && c.key != 12;
  EXPECT_NEAR(spaced ? c.x : c.F.x(), m.pose.x(), 1e-12);
  EXPECT_NEAR(spaced ? c.y : c.F.y(), m.pose.y(), 1e-12);
  EXPECT_NEAR(bearing(me, ball), m.pose.z(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, FormationRole,
  ::testing::Values(
    // Close in x alone moves x, however far off in y.
    SpacingCase{"x_only", 7, V3(2, 1, 0), {V3(9, 2.5, -4)}, 1, 1},
    // A difference of 0 counts as >= 0: +1 on both axes.
    SpacingCase{"teammate_on_the_place", 7, V3(2, 1, 0), {V3(9, 2, 1)}, 3, 2},
    // Each test uses t as the earlier teammates left it: teammate 2 moves x
    // to 1, which brings teammate 9 (1.5 from the place) within reach.
    SpacingCase{"sequential", 8, V3(2, 1, 0), {V3(2, 2.5, -4), V3(9, 0.5, 5)}, 2, 1},
    SpacingCase{"both_axes_in_turn", 8, V3(2, 1, 0), {V3(9, 2.5, 1.2)}, 1, 0},
    SpacingCase{"far_teammate", 11, V3(2, 1, 0), {V3(3, 3.0, 2.0)}, 2, 1},
    // Its own record never pushes it off its place.
    SpacingCase{"alone", 9, V3(-4, 3, 0), {}, -4, 3},
    SpacingCase{"key12_never_spaced", 12, V3(2, 1, 0), {V3(9, 2, 1)}, 2, 1}),
                         testsupport::PrintedName());

TEST_F(PositionalRole, FormationKeysOpenPlaySkill)
{
  // Standing on the place (within 3 m and 5 m): the main build's first call
  // still goes to the pose; the second build walks for keys 9 to 11.
  for (int key = 7; key <= 12; ++key)
  {
    SCOPED_TRACE("key " + std::to_string(key));
    V3 const F = formation(key);
    RoleBench &r = bench(key, V3(F.x(), F.y(), 0));
    r.mode("PlayOn");
    Move::Skill expected = Move::GoToPose;
    if (key == 12)
      expected = lineSkill;
    else if (Variant::alt && key >= 9)
      expected = Move::WalkToPose;
    EXPECT_EQ(std::string(skillName(expected)), skillName(r.agent.positionalMove(key).skill));
  }
}

/// The agent r metres behind its place (0, 0) on the x axis, the ball ahead:
/// facing 0, so the distance measured is sqrt(r^2 + torso^2).
double behind(double d) { return std::sqrt(d * d - torso * torso); }

TEST_F(PositionalRole, NearTargetSwitchesSkillFromTheNextCall)
{
  if (Variant::alt)
    GTEST_SKIP() << "the second build keeps no flag";
  struct Call
  {
    double d;
    char const *mode;
    Move::Skill skill;
    int flagAfter;
  };
  std::vector<Call> const calls = {
    {9.0, "PlayOn", Move::GoToPose, 0},
    {5.001, "PlayOn", Move::GoToPose, 0},
    {4.999, "PlayOn", Move::GoToPose, 1}, // first below 5: still goToPose
    {4.0, "PlayOn", Move::WalkToPose, 1},
    {6.999, "PlayOn", Move::WalkToPose, 1},
    {9.0, "free_kick_left", Move::GoToPose, 1}, // set plays leave the flag alone
    {9.0, "KickOff_Right", Move::Stop, 1},
    {7.001, "KickIn_Left", Move::WalkToPose, 0}, // above 7: still walkToPose
    {6.0, "PlayOn", Move::GoToPose, 0},
  };
  RoleBench &r = bench(7);
  r.agent.formationTargets[7 - 2] = V3(0, 0, 0);
  r.ball(5, 0);
  for (Call const &c : calls)
  {
    SCOPED_TRACE("d " + std::to_string(c.d) + " " + c.mode);
    r.pose(-behind(c.d), 0, 0);
    r.mode(c.mode);
    EXPECT_EQ(std::string(skillName(c.skill)), skillName(r.agent.positionalMove(7).skill));
    EXPECT_EQ(c.flagAfter, r.agent.positionalState.nearTarget[0]);
  }
  // Each key keeps its own flag.
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(0, r.agent.positionalState.nearTarget[i]);
}

TEST_F(PositionalRole, RoleOfKey7ResumesWithTheFlagItLeft)
{
  if (Variant::alt)
    GTEST_SKIP() << "the second build keeps no flag";
  RoleBench &r = bench(7);
  r.agent.playerNumber = 11; // player 11 holds key 7, then key 10, then key 7
  r.agent.formationTargets[7 - 2] = V3(0, 0, 0);
  r.agent.formationTargets[10 - 2] = V3(0, 0, 0);
  r.ball(5, 0);
  r.mode("PlayOn");
  r.pose(-behind(4), 0, 0);
  r.agent.playRoleKey7();
  EXPECT_EQ(1, r.agent.positionalState.nearTarget[0]);
  r.pose(-behind(9), 0, 0);
  r.agent.playRoleKey10();
  r.agent.playRoleKey10();
  EXPECT_EQ(0, r.agent.positionalState.nearTarget[10 - 7]);
  r.pose(-behind(6), 0, 0);
  EXPECT_EQ(std::string("WalkToPose"), skillName(r.agent.positionalMove(7).skill));
}

TEST_F(PositionalRole, SecondBuildWalksWithinThreeMetresOnKeys9To11)
{
  if (!Variant::alt)
    GTEST_SKIP() << "the main build switches by its flag";
  for (int key : {9, 10, 11})
  {
    SCOPED_TRACE("key " + std::to_string(key));
    RoleBench &r = bench(key);
    r.agent.formationTargets[key - 2] = V3(0, 0, 0);
    r.ball(5, 0);
    r.mode("PlayOn");
    for (int round = 0; round < 2; ++round) // no state: the same answer again
    {
      r.pose(-behind(2.9), 0, 0);
      EXPECT_EQ(std::string("WalkToPose"), skillName(r.agent.positionalMove(key).skill));
      r.pose(-behind(3.001), 0, 0);
      EXPECT_EQ(std::string("GoToPose"), skillName(r.agent.positionalMove(key).skill));
    }
    for (int flag : r.agent.positionalState.nearTarget)
      EXPECT_EQ(0, flag);
  }
}

// ---- open play: keys 13 and 14 --------------------------------------------------

struct ZoneCase
{
  V3 ball;
  double x13, y13, x14, y14;
};

std::ostream &operator<<(std::ostream &os, ZoneCase const &c)
{
  return os << "ball (" << c.ball.x() << ", " << c.ball.y() << ")";
}

class BallZone : public PositionalRole, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P(BallZone, FollowsTheBallByZone)
{
  ZoneCase const &c = GetParam();
  V3 const me(-3, 4, 0);
  for (char const *mode : {"PlayOn", "KickIn_Left", "KickIn_Right"})
  {
    SCOPED_TRACE(mode);
    RoleBench &r = bench(13, me);
    r.ball(c.ball.x(), c.ball.y());
    r.mode(mode);
    expectMove(r.agent.positionalMove(13), Move::GoToPose, c.x13, c.y13, bearing(me, c.ball));
    expectMove(r.agent.positionalMove(14), Move::GoToPose, c.x14, c.y14, bearing(me, c.ball));
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, BallZone,
  ::testing::Values(ZoneCase{V3(14, 8, 0), 14, 10, 13, 6.5},          // near their line, left band
                    ZoneCase{V3(14, -8, 0), 13, -6.5, 14, -10},       // right band
                    ZoneCase{V3(14, 0, 0), 13, 1.5, 13, -1.5},        // no band
                    ZoneCase{V3(13.5, 0, 0), 13, 1.9, 13, -1.9},      // 13.5 is not beyond L/2 - 1.5
                    ZoneCase{V3(-12, 8, 0), -11.5, 9, -11.5, 6},      // near our line
                    ZoneCase{V3(-12, -8, 0), -11.5, -6, -11.5, -9},
                    ZoneCase{V3(-11.5, 0, 0), -12, 1.9, -12, -1.9},   // -11.5 is not below 3.5 - L/2
                    ZoneCase{V3(0, 8, 0), 1.5, 6.5, -0.5, 6.1},       // midfield
                    ZoneCase{V3(0, -8, 0), -0.5, -6.1, 1.5, -6.5},
                    ZoneCase{V3(0, 7.5, 0), -0.5, 9.4, -0.5, 5.6}),  // 7.5 is not in the band
                         testsupport::PrintedName());

TEST_F(PositionalRole, OpenPlayBeforeAnyPlayModeIsKnown)
{
  V3 const me(-3, 4, 0);
  RoleBench &r = bench(13, me);
  r.ball(0, 0);
  ASSERT_EQ(0, r.agent.getPlayMode());
  expectMove(r.agent.positionalMove(13), Move::GoToPose, -0.5, 1.9, bearing(me, V3(0, 0, 0)));
}

// ---- the walking skill a move runs --------------------------------------------------

enum class Toward { Ball, Goal, Given };

struct SkillCase
{
  char const *name;
  char const *mode;
  int key;
  /// The player's place; it faces a little off the pose's facing.
  double meX, meY;
  /// The main build's near/far flag of keys 7 to 11 at the start.
  int nearTarget;
  /// The pose the move goes to (for a stop: a pose the other skills would take).
  double x, y;
  Toward facing;
  double angle;
  Move::Skill main, alt;
};

std::ostream &operator<<(std::ostream &os, SkillCase const &c) { return os << c.name; }

class RoleSkill : public PositionalRole, public ::testing::WithParamInterface<SkillCase>
{
protected:
  /// Legs and step commands of one cycle.
  using Trace = std::vector<double>;

  static Trace walkOutput(Role const &a)
  {
    Trace t(a.walkCommand, a.walkCommand + 9);
    t.insert(t.end(), jointVelocityCommand + dovu::Types::LLEG1, jointVelocityCommand + dovu::Types::RLEG6 + 1);
    return t;
  }

  /// Step commands on their way, and a new step due at every shaping.
  static void walkUnderWay(Role &a, double now)
  {
    double const underWay[9] = {0.04, 0.04, 0, 0.02, 0.02, 0, 0.1, 0.08, 0};
    std::copy(underWay, underWay + 9, a.walkCommand);
    a.walkShaping.started = true;
    a.walkShaping.lastShapeTime = static_cast<float>(now);
  }
  static void newStepNext(Role &a, double now)
  {
    a.walkShaping.lastShapedStepCount = a.walkEngine.getStepCount() - 1;
    a.walkShaping.lastShapeTime = static_cast<float>(now);
  }
};

TEST_P(RoleSkill, RunsTheSkillOfItsMove)
{
  SkillCase const &c = GetParam();
  V3 const me(c.meX, c.meY, 0);
  V3 const ball(2, 1, 0);
  double facing = c.angle;
  if (c.facing == Toward::Ball)
    facing = bearing(me, ball);
  else if (c.facing == Toward::Goal)
    facing = bearing(me, V3(15, 0, 0));
  V3 const pose(c.x, c.y, facing);
  // Facing 0.15 rad off the pose's facing, more than 1 m from its point, which
  // lies well off that direction: goToPose turns toward the point from its
  // second call, walkToPose keeps turning to the facing, a stop turns not at all.
  RoleBench &r = bench(c.key, V3(me.x(), me.y(), facing - 0.15));
  r.ball(ball.x(), ball.y());
  if (c.key >= 7 && c.key <= 11)
    r.agent.positionalState.nearTarget[c.key - 7] = c.nearTarget;

  static void (Role::*const role[15])() = {
    nullptr, nullptr, nullptr, &Role::playRoleKey3, &Role::playRoleKey4, &Role::playRoleKey5, nullptr,
    &Role::playRoleKey7, &Role::playRoleKey8, &Role::playRoleKey9, &Role::playRoleKey10, &Role::playRoleKey11,
    &Role::playRoleKey12, &Role::playRoleKey13, &Role::playRoleKey14};
  Move::Skill const candidates[3] = {Move::Stop, Move::GoToPose, Move::WalkToPose};
  std::unique_ptr<Role> refs[3];
  for (auto &ref : refs)
  {
    ref.reset(new Role("KRASP", "", "localhost", 3100, playerOfKey(c.key)));
    ref->playerNumber = playerOfKey(c.key);
  }
  bool same[3] = {true, true, true};
  std::vector<Trace> traces[3];
  Eigen::Vector3d const unit(1, 1, 1);
  // 40 cycles: the engine stands still only once its first phase has ended.
  for (int cycle = 0; cycle < 40; ++cycle)
  {
    r.mode(c.mode);
    if (cycle == 0)
    {
      walkUnderWay(r.agent, r.now);
      for (auto &ref : refs)
        walkUnderWay(*ref, r.now);
    }
    newStepNext(r.agent, r.now);
    for (auto &ref : refs)
      newStepNext(*ref, r.now);
    RoleBench::clearJointCommands();
    (r.agent.*role[c.key])();
    Trace const ran = walkOutput(r.agent);
    for (int k = 0; k < 3; ++k)
    {
      RoleBench::clearJointCommands();
      switch (candidates[k])
      {
      case Move::GoToPose: refs[k]->goToPose(pose, unit); break;
      case Move::WalkToPose: refs[k]->walkToPose(pose, unit); break;
      default: refs[k]->walk(unit, false, 0, 0, 0); break;
      }
      Trace const t = walkOutput(*refs[k]);
      for (std::size_t i = 0; i < t.size(); ++i)
        same[k] = same[k] && std::fabs(t[i] - ran[i]) < 1e-9;
      traces[k].push_back(t);
    }
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
    {
      double farthest = 0;
      for (std::size_t n = 0; n < traces[a].size(); ++n)
        for (std::size_t i = 0; i < traces[a][n].size(); ++i)
          farthest = std::max(farthest, std::fabs(traces[a][n][i] - traces[b][n][i]));
      if (farthest < 1e-6)
        ADD_FAILURE() << skillName(candidates[a]) << " and " << skillName(candidates[b])
                      << " walk alike: the scene cannot tell them apart";
    }
  Move::Skill ranSkill = Move::None;
  for (int k = 0; k < 3 && ranSkill == Move::None; ++k)
    if (same[k])
      ranSkill = candidates[k];
  EXPECT_EQ(std::string(skillName(Variant::alt ? c.alt : c.main)), skillName(ranSkill));
}

// The formation places of the bench: key 4 (-14, 0, 0.4), key 7 (-9.5, 0.75),
// key 8 (-8, 1), key 9 (-6.5, 1.25), key 10 (-5, 1.5), key 11 (-3.5, 1.75),
// key 12 (-2, 2); the ball at (2, 1).
INSTANTIATE_TEST_SUITE_P(
  Cases, RoleSkill,
  ::testing::Values(
    // Open play. Keys 3 to 5 on the lines from the ball toward (-15, 0),
    // (-15, 2.1) and (-15, -3.15), where they cross x = -10.5, -11.8 and -12.5.
    SkillCase{"key3_line", "PlayOn", 3, -10, 4, 0, -10.5, 4.5 / 17, Toward::Ball, 0, Move::WalkToPose,
              Move::GoToPose},
    SkillCase{"key4_line", "PlayOn", 4, -10, 4, 0, -11.8, 1 + 1.1 * 13.8 / 17, Toward::Ball, 0, Move::WalkToPose,
              Move::GoToPose},
    SkillCase{"key5_line", "PlayOn", 5, -10, 4, 0, -12.5, 1 - 4.15 * 14.5 / 17, Toward::Ball, 0, Move::WalkToPose,
              Move::GoToPose},
    // Keys 7 to 11: far from the place (6 m) or near it with the flag set;
    // the second build by key, and for keys 9 to 11 within 3 m.
    SkillCase{"key7_near", "PlayOn", 7, -9.5, 3.25, 1, -9.5, 0.75, Toward::Ball, 0, Move::WalkToPose,
              Move::GoToPose},
    SkillCase{"key8_far", "PlayOn", 8, -8, 7, 0, -8, 1, Toward::Ball, 0, Move::GoToPose, Move::GoToPose},
    SkillCase{"key9_within_3m", "PlayOn", 9, -6.5, 3.25, 1, -6.5, 1.25, Toward::Ball, 0, Move::WalkToPose,
              Move::WalkToPose},
    SkillCase{"key10_4m", "PlayOn", 10, -5, 5.5, 1, -5, 1.5, Toward::Ball, 0, Move::WalkToPose, Move::GoToPose},
    SkillCase{"key11_far_kick_in", "KickIn_Left", 11, -3.5, 7.75, 0, -3.5, 1.75, Toward::Ball, 0, Move::GoToPose,
              Move::GoToPose},
    SkillCase{"key12", "PlayOn", 12, -2, 5, 0, -2, 2, Toward::Ball, 0, Move::WalkToPose, Move::GoToPose},
    SkillCase{"key13_zone", "PlayOn", 13, -2, 2.9, 0, 1.5, 2.9, Toward::Ball, 0, Move::GoToPose, Move::GoToPose},
    SkillCase{"key14_zone", "PlayOn", 14, -2, -0.9, 0, 1.5, -0.9, Toward::Ball, 0, Move::GoToPose, Move::GoToPose},
    // Set plays.
    SkillCase{"key4_our_kick_off", "KickOff_Left", 4, -14, 3, 0, -14, 0, Toward::Given, 0.4, Move::GoToPose,
              Move::GoToPose},
    SkillCase{"key9_their_free_kick", "free_kick_right", 9, -6.5, 4, 0, -6.5, 1.25, Toward::Given, 0,
              Move::GoToPose, Move::GoToPose},
    SkillCase{"key7_their_goal_kick", "goal_kick_right", 7, 10, 3, 0, 10, 0, Toward::Goal, 0, Move::GoToPose,
              Move::GoToPose},
    SkillCase{"key3_our_goal_kick", "goal_kick_left", 3, -12, 3, 0, -14.5, 0.55, Toward::Goal, 0, Move::GoToPose,
              Move::GoToPose},
    SkillCase{"key13_our_corner", "corner_kick_left", 13, 9, 8.75, 0, 15 - 2.165063509461097,
              10 - 1.2499999999999998, Toward::Given, 0.5235987755982988, Move::GoToPose, Move::GoToPose},
    // Their kick-off: every role stops.
    SkillCase{"key12_their_kick_off", "KickOff_Right", 12, -2, 5, 0, -2, 2, Toward::Ball, 0, Move::Stop,
              Move::Stop},
    SkillCase{"key5_their_kick_off", "KickOff_Right", 5, -10, 4, 0, -12.5, -2.5, Toward::Ball, 0, Move::Stop,
              Move::Stop}),
  [](::testing::TestParamInfo<SkillCase> const &info) { return std::string(info.param.name); });

// ---- estimates without a number ------------------------------------------------

TEST_F(PositionalRole, EstimatesWithoutANumberNeverReachTheCommands)
{
  for (int key : positionalKeys)
  {
    SCOPED_TRACE("key " + std::to_string(key));
    RoleBench &r = bench(key);
    r.ball(V3(nan, nan, nan));
    r.teammate(6, nan, nan);
    r.opponent(1, nan, 0);
    r.agent.formationTargets[key - 2] = V3(nan, nan, nan);
    for (char const *mode : {"PlayOn", "free_kick_left", "corner_kick_right"})
    {
      r.mode(mode);
      RoleBench::clearJointCommands();
      r.agent.playPositionalRole(key);
      for (double v : jointVelocityCommand)
        EXPECT_TRUE(std::isfinite(v));
      for (double w : r.agent.walkCommand)
        EXPECT_TRUE(std::isfinite(w));
    }
  }
}

} // namespace
