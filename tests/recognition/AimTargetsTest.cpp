// Aim points: the shot's point on the opponents' goal line with the players
// standing across it, and the escape direction away from close opponents.

#include "recognition/ScriptedWorld.h"

#include "localisation/PlayerInfo.h"
#include "model/Types.h"
#include "recognition/Recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using V3 = Eigen::Vector3d;
using dovu::PlayerInfo;
using dovu::Types;

/// The agent's uniform number in these tests.
int const me = 4;

class AimWorld : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{me};
  Recognition agent{"KRASP", "", "localhost", 3100, me};

  scripted::ScriptedLocalizer &loc() { return world.localizer(); }
  PlayerInfo &player(int id) { return static_cast<PlayerInfo &>(*loc().record(id)); }
};

// ---- shoot target ----------------------------------------------------------------

/// A player standing at `at` (field frame) with its feet at these offsets
/// from it (field axes), as the localiser keeps them.
struct Feet
{
  int id;
  V3 at;
  V3 left;
  V3 right;
};

struct ShootCase
{
  char const *name;
  V3 me;   ///< the agent's field x, y (its torso stands at the scripted height)
  V3 ball;
  std::vector<Feet> players;
  double y; ///< the target's y; x is the goal line, z 0.8
  V3 from = V3(9999, 0, 0); ///< the shot's start; the agent's position when x is 9999
};

void PrintTo(ShootCase const &c, std::ostream *os) { *os << c.name; }

class ShootTarget : public AimWorld, public ::testing::WithParamInterface<ShootCase>
{
};

V3 const feetAcross(0, 0.2, 0);

TEST_P(ShootTarget, AimsAtTheGoalLinePastThePlayersInTheWay)
{
  ShootCase const c = GetParam();
  loc().setPose(c.me.x(), c.me.y(), 0);
  loc().see(Types::BALL, c.ball);
  for (Feet const &f : c.players)
  {
    if (f.id != me) // the agent's own record stays where the pose puts it
      loc().see(f.id, f.at);
    player(f.id).limbGlobal[PlayerInfo::LEFT_FOOT] = f.left;
    player(f.id).limbGlobal[PlayerInfo::RIGHT_FOOT] = f.right;
  }
  V3 const from = c.from.x() == 9999 ? agent.getGlobalPosition(-1) : c.from;
  V3 const target = agent.getShootTarget(from);
  EXPECT_EQ(15.0, target.x());
  EXPECT_NEAR(c.y, target.y(), 1e-12);
  EXPECT_EQ(0.8, target.z());
}

INSTANTIATE_TEST_SUITE_P(
    Bands, ShootTarget,
    ::testing::Values(
        // Far from the goal the whole field's width (less 1) is the band,
        // and the shot goes straight ahead whatever the ball's line.
        ShootCase{"FarAimsStraightAhead", V3(-5, 3, 0), V3(-4, 2, 0.04), {}, 3},
        ShootCase{"FarIgnoresTheBallLine", V3(0, 1, 0), V3(1, 2, 0.04), {}, 1},
        ShootCase{"JustShortOfTheGoalBand", V3(5.4999, 0.2, 0), V3(6.5, 0.3, 0.35), {}, 0.2},
        ShootCase{"LeftOfTheFieldBandAimsAtItsRightEdge", V3(-3, 9.6, 0), V3(-2, 9, 0.04), {}, -9.5},
        ShootCase{"RightOfTheFieldBandAimsAtItsLeftEdge", V3(-3, -9.7, 0), V3(-2, -9, 0.04), {}, 9.5},
        // From x = 5.5 on the band is the goal less 0.4.
        ShootCase{"GoalBandFromItsStart", V3(5.5, 3, 0), V3(6.5, 3, 0.04), {}, -0.85},
        ShootCase{"GoalBandFromTheRight", V3(8, -3, 0), V3(9, -3, 0.04), {}, 0.85},
        // Inside it the line from the agent through the ball decides, with the
        // y of the 3-D unit vector (the ball lies lower than the torso).
        ShootCase{"BallLineInsideTheGoal", V3(10, 0.2, 0), V3(11, 0.3, 0.04), {}, 0.6754149211542746},
        ShootCase{"BallLineOutsideTheGoal", V3(10, 0.2, 0), V3(11, 0.5, 0.35), {}, 0.2},
        ShootCase{"BallOnTheAgent", V3(10, 0.2, 0), V3(10, 0.2, 0.35), {}, 0.2}),
    [](::testing::TestParamInfo<ShootCase> const &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Players, ShootTarget,
    ::testing::Values(
        ShootCase{"FeetAcrossTheShotMoveItLeft", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 0, 0.35), feetAcross, -feetAcross}}, 0.5},
        ShootCase{"ATeammateBlocksToo", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{2, V3(12, 0, 0.35), feetAcross, -feetAcross}}, 0.5},
        ShootCase{"TheAgentsOwnRecordTakesPart", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{me, V3::Zero(), V3(2, 0.2, 0), V3(2, -0.2, 0)}}, 0.5},
        // The second push lands beyond the band; the next test wraps it.
        ShootCase{"BeyondTheBandWrapsToItsRightEdge", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 0, 0.35), feetAcross, -feetAcross},
                   {13, V3(13, 0.4, 0.35), feetAcross, -feetAcross}},
                  -0.85},
        // No test follows the last player's push.
        ShootCase{"TheLastPushIsKept", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{21, V3(12, 0, 0.35), feetAcross, -feetAcross},
                   {22, V3(13, 0.4, 0.35), feetAcross, -feetAcross}},
                  1.0},
        // The feet are offsets from the player: read as field points these
        // would stand across the shot.
        ShootCase{"FeetAreOffsetsFromThePlayer", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(0, 5, 0.35), V3(12, 0.2, 0), V3(12, -0.2, 0)}}, 0},
        ShootCase{"UnseenFeetNeverBlock", V3(10, 0, 0), V3(11, 0, 0.35), {{12, V3(12, 0, 0.35), V3::Zero(), V3::Zero()}}, 0},
        ShootCase{"AFootOnTheLineDoesNotBlock", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 0, 0.35), V3::Zero(), V3(0, -0.4, 0)}}, 0},
        ShootCase{"FeetAlongTheLineDoNotBlock", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 0, 0.35), V3(-0.1, 0, 0), V3(0.1, 0, 0)}}, 0},
        ShootCase{"FeetBeyondTheGoalLineDoNotBlock", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(15.5, 0, 0.35), feetAcross, -feetAcross}}, 0},
        // The crossing is taken from the shot's start, the band from the agent.
        ShootCase{"FromAnotherStart", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 1.2, 0.35), feetAcross, -feetAcross}}, 0.5, V3(10, 2, 0.35)},
        ShootCase{"FromAnotherStartMissed", V3(10, 0, 0), V3(11, 0, 0.35),
                  {{12, V3(12, 0, 0.35), feetAcross, -feetAcross}}, 0, V3(10, 2, 0.35)}),
    [](::testing::TestParamInfo<ShootCase> const &i) { return std::string(i.param.name); });

// A short team has records for its own players only, and findPlayer answers
// teammate 1 for the numbers beyond it: that player still blocks only once.
TEST(ShootTargetTeamSize, EveryPlayerBlocksOnceWhateverTheTeamSize)
{
  for (int players : {5, 11})
  {
    SCOPED_TRACE(players);
    scripted::ScriptedWorld world(me, players);
    Recognition agent{"KRASP", "", "localhost", 3100, me};
    scripted::ScriptedLocalizer &loc = world.localizer();
    loc.setPose(10, 0, 0);
    loc.see(Types::BALL, V3(11, 0, 0.35));
    loc.see(Types::TEAMMATE1, V3(12, 0, 0.35));
    // Wide enough to stand across the shot again after its first push.
    PlayerInfo &one = static_cast<PlayerInfo &>(*loc.record(Types::TEAMMATE1));
    one.limbGlobal[PlayerInfo::LEFT_FOOT] = V3(0, 0.6, 0);
    one.limbGlobal[PlayerInfo::RIGHT_FOOT] = V3(0, -0.6, 0);
    EXPECT_NEAR(0.5, agent.getShootTarget(agent.getGlobalPosition(-1)).y(), 1e-12);
  }
}

// ---- escape target ---------------------------------------------------------------

/// An opponent at a place relative to the agent (player axes: x forward, y left).
struct Near
{
  int id;
  double forward;
  double left;
  bool seen;
};

struct EscapeCase
{
  char const *name;
  V3 pose; ///< x, y, facing
  std::vector<Near> players;
  int side; ///< +1: the target lies to the agent's left, -1: to its right
};

void PrintTo(EscapeCase const &c, std::ostream *os) { *os << c.name; }

class EscapeTarget : public AimWorld, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P(EscapeTarget, LiesFarToTheSideAwayFromCloseOpponents)
{
  EscapeCase const c = GetParam();
  loc().setPose(c.pose.x(), c.pose.y(), c.pose.z());
  V3 const forward(std::cos(c.pose.z()), std::sin(c.pose.z()), 0);
  V3 const left(-std::sin(c.pose.z()), std::cos(c.pose.z()), 0);
  V3 const at(c.pose.x(), c.pose.y(), scripted::ScriptedLocalizer::standingHeight);
  for (Near const &n : c.players)
  {
    loc().place(n.id, at + n.forward * forward + n.left * left);
    // The local estimate exactly as given (library axes), so that equal
    // forward coordinates stay equal through the pose's rotation.
    loc().setLocalState(n.id, V3(-n.left, n.forward, 0));
    loc().setVisible(n.id, n.seen);
  }
  V3 const expected = at + 0.05 * forward + c.side * (2 + 9999.0) * left;
  V3 const target = agent.getEscapeTarget();
  EXPECT_NEAR(expected.x(), target.x(), 1e-9);
  EXPECT_NEAR(expected.y(), target.y(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeTarget,
    ::testing::Values(
        EscapeCase{"NoOpponentNearGoesRight", V3(0, 0, 0), {}, -1},
        EscapeCase{"RightWouldLeaveTheFieldSideways", V3(0, -6, 0), {}, +1},
        EscapeCase{"RightWouldLeaveTheFieldLengthways", V3(9, 0, M_PI / 2), {}, +1},
        EscapeCase{"CloseOnTheLeftGoesRight", V3(0, 0, 0), {{12, 0.5, 1, true}}, -1},
        EscapeCase{"CloseOnTheRightGoesLeft", V3(1, 2, 0.3), {{16, 0.5, -1, true}}, +1},
        EscapeCase{"CloseBehindDecides", V3(0, 0, 0), {{12, 2, 1, true}, {13, -0.5, -0.3, true}}, +1},
        EscapeCase{"SmallestForwardDecides", V3(0, 0, 0), {{12, 0.8, 1, true}, {13, 0.2, -1, true}}, +1},
        EscapeCase{"SameForwardLowerIdDecides", V3(0, 0, 0), {{14, 0.5, 1, true}, {15, 0.5, -1, true}}, -1},
        EscapeCase{"AllAheadAwayFromTheirMeanOnTheRight", V3(0, 0, 0), {{12, 2, 1, true}, {13, 1.5, -2, true}}, +1},
        EscapeCase{"AllAheadAwayFromTheirMeanOnTheLeft", V3(0, 0, 0), {{12, 2, 1, true}, {13, 1.5, 0.5, true}}, -1},
        EscapeCase{"UnseenOpponentsDoNotCount", V3(0, 0, 0), {{12, 0.5, -1, false}}, -1},
        EscapeCase{"FarOpponentsDoNotCount", V3(0, 0, 0), {{12, 2.5, -2, true}}, -1},
        EscapeCase{"TeammatesDoNotCount", V3(0, 0, 0), {{2, 0.5, -1, true}}, -1},
        EscapeCase{"AwayFromTheOpponentButOffTheField", V3(0, 6, 0), {{12, 0.5, -1, true}}, -1}),
    [](::testing::TestParamInfo<EscapeCase> const &i) { return std::string(i.param.name); });

} // namespace
