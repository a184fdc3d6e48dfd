// Ball-handling skills: dribbling (approach distance, aim point, mode switch),
// attacking the ball near the border, and the three kicking skills (their kick
// points, windows, rest tests, kick by the ball's side, restart after a
// pause), and what they do while the ball or the own pose has no finite
// estimate.

#include "skills/BallScene.h"
#include "support/CaseName.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ballscene;

// ---- dribble ---------------------------------------------------------------------

/// Runs `skill` and one reference agent per candidate pose in the same
/// cycles; the index of the reference whose step commands the skill's match
/// in every cycle, -1 when none does. Aborts the test when two candidates
/// cannot be told apart by their commands.
class DribbleScene : public BallScene
{
protected:
  int matchingPose(std::function<void()> const &skill, std::vector<V3> const &poses, int cycles = 40)
  {
    std::vector<std::unique_ptr<Role>> refs;
    for (std::size_t k = 0; k < poses.size(); ++k)
      refs.emplace_back(new Role("KRASP", "", "localhost", 3100, 7));
    std::vector<bool> same(poses.size(), true);
    std::vector<std::vector<double>> trace(poses.size());
    for (int c = 0; c < cycles; ++c)
    {
      // Every cycle a new step, so each one shapes its commands toward its request.
      newStepNext(agent);
      for (std::unique_ptr<Role> &r : refs)
        newStepNext(*r);
      cycle();
      skill();
      for (std::size_t k = 0; k < poses.size(); ++k)
      {
        refs[k]->goToPose(poses[k], V3(1, 1, 1));
        for (int i = 0; i < 9; ++i)
        {
          same[k] = same[k] && std::fabs(refs[k]->walkCommand[i] - agent.walkCommand[i]) < 1e-9;
          trace[k].push_back(refs[k]->walkCommand[i]);
        }
      }
    }
    for (std::size_t a = 0; a < poses.size(); ++a)
      for (std::size_t b = a + 1; b < poses.size(); ++b)
        if (farthest(trace[a], trace[b]) < 1e-6)
          ADD_FAILURE() << "poses " << a << " and " << b << " walk alike: the scene cannot tell them apart";
    for (std::size_t k = 0; k < poses.size(); ++k)
      if (same[k])
        return static_cast<int>(k);
    return -1;
  }

  static double farthest(std::vector<double> const &a, std::vector<double> const &b)
  {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
  }

  /// The approach pose behind the ball at distance e from it, away from the aim point T.
  static V3 approachPose(V3 const &ball, V3 const &T, double e)
  {
    V3 const u = (ball - T) / (ball - T).norm();
    return V3(ball.x() + e * u.x(), ball.y() + e * u.y(), std::atan2(T.y() - ball.y(), T.x() - ball.x()));
  }
};

struct ApproachCase
{
  double targetBearingDeg;
  double ballBearingDeg;
  bool opponentAtPlayer;
  double e;
};

std::ostream &operator<<(std::ostream &os, ApproachCase const &c)
{
  return os << "target " << c.targetBearingDeg << " deg, ball " << c.ballBearingDeg << " deg, opponent "
            << c.opponentAtPlayer;
}

class DribbleApproach : public DribbleScene, public ::testing::WithParamInterface<ApproachCase>
{
};

TEST_P(DribbleApproach, WalksToTheApproachPointAtItsDistanceBehindTheBall)
{
  ApproachCase const c = GetParam();
  // From (0, 0) the aim point is (15, 0, 0.8): facing -tb puts it at bearing tb.
  setPose(0, 0, -c.targetBearingDeg * degree);
  double const bb = c.ballBearingDeg * degree;
  ballAhead(0.4 * std::cos(bb), 0.4 * std::sin(bb));
  if (c.opponentAtPlayer)
    opponentAhead(-0.04, -0.03); // 0.05 m from the player, behind it
  V3 const T(15, 0, 0.8);
  V3 const ball = world.localizer().globalPosition(Types::BALL);
  std::vector<V3> const poses = {approachPose(ball, T, 0.05), approachPose(ball, T, 0.13),
                                 approachPose(ball, T, 0.18)};
  int const expected = c.e == 0.05 ? 0 : c.e == 0.13 ? 1 : 2;
  EXPECT_EQ(expected, matchingPose([this] { agent.dribble(); }, poses));
  EXPECT_EQ(0, agent.ballSkills.dribbleMode);
}

INSTANTIATE_TEST_SUITE_P(Skills, DribbleApproach,
                         ::testing::Values(ApproachCase{15, 30, false, 0.13}, ApproachCase{25, 30, false, 0.18},
                                           ApproachCase{-25, 30, false, 0.18}, ApproachCase{5, 30, false, 0.05},
                                           ApproachCase{5, 60, false, 0.13}, ApproachCase{5, -60, false, 0.13},
                                           ApproachCase{25, 30, true, 0.05}, ApproachCase{15, 30, true, 0.05},
                                           ApproachCase{5, 60, true, 0.05}),
                         testsupport::PrintedName());

TEST_F(DribbleScene, NearTheOpponentGoalAimsAtItsCentreThenAcrossTheField)
{
  struct Row
  {
    V3 ball;
    V3 aim;
    double facingDeg;
  };
  // Ball 2.5 m from the goal line, outside the goal's width: the goal centre;
  // 0.8 m from it: straight across the field at the ball's x. The player
  // stands 1.5 m behind the ball on the line from the aim point, facing 25
  // degrees (the row's sign) off it: the aim lies more than 20 degrees off
  // (distance 0.18), and the walk turns toward its target point, within 30
  // degrees, so the candidates ask for different turns.
  Row const rows[] = {{V3(12.5, 1.5, ballZ), V3(15, 0, 0), 25},
                      {V3(14.2, 1.5, ballZ), V3(14.2, 0, 0), 25},
                      {V3(14.2, -1.5, ballZ), V3(14.2, 0, 0), -25},
                      {V3(14.2, 0.5, ballZ), V3(15, 0, 0), 25}};
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "ball " << r.ball.transpose());
    agent = Role("KRASP", "", "localhost", 3100, 7);
    V3 const toAim = V3(r.aim.x() - r.ball.x(), r.aim.y() - r.ball.y(), 0).normalized();
    setPose(r.ball.x() - 1.5 * toAim.x(), r.ball.y() - 1.5 * toAim.y(),
            std::atan2(toAim.y(), toAim.x()) - r.facingDeg * degree);
    world.localizer().see(Types::BALL, r.ball);
    V3 const other = r.aim.x() == 15 ? V3(r.ball.x(), 0, 0) : V3(15, 0, 0);
    V3 const shoot = agent.getShootTarget(world.localizer().globalPosition(-1));
    std::vector<V3> const poses = {approachPose(r.ball, r.aim, 0.18), approachPose(r.ball, other, 0.18),
                                   approachPose(r.ball, shoot, 0.18)};
    EXPECT_EQ(0, matchingPose([this] { agent.dribble(); }, poses));
  }
}

TEST_F(BallScene, DribbleSwitchesBetweenApproachAndPushByTheBallsPlace)
{
  struct Row
  {
    int mode;
    double bx, by;
    int next;
  };
  Row const rows[] = {
    {0, 0.5, 0.05, 1},  {0, 0.5, -0.05, 1}, {0, 0.5, 0.06, 0},  {0, -0.01, 0, 1},  {0, -0.03, 0, 0},
    {0, 10.9, 0, 1},    {0, 11.1, 0, 0},    {1, 0.5, 0.05, 1},  {1, 0.5, 0.12, 0}, {1, 0.5, -0.12, 0},
    {1, 0.5, 0.097, 1}, {1, -0.09, 0, 1},   {1, -0.11, 0, 0},   {1, 12.7, 0, 1},   {1, 12.9, 0, 0},
  };
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << ", ball (" << r.bx << ", " << r.by << ")");
    setPose(-13, 0, 0);
    ballAhead(r.bx, r.by);
    agent.ballSkills.dribbleMode = r.mode;
    cycle();
    EXPECT_EQ(1, agent.dribble());
    EXPECT_EQ(r.next, agent.ballSkills.dribbleMode);
  }
}

TEST_F(BallScene, DribbleKeepsPushingAcrossALongPause)
{
  // 0.08 m to the side: pushing goes on, a fresh approach would not push yet.
  ballAhead(0.5, 0.08);
  agent.ballSkills.dribbleMode = 1;
  cycle(5);
  agent.dribble();
  EXPECT_EQ(1, agent.ballSkills.dribbleMode);
  agent.ballSkills.dribbleMode = 0;
  cycle(5);
  agent.dribble();
  EXPECT_EQ(0, agent.ballSkills.dribbleMode);
}

TEST_F(BallScene, PushingWalksStraightAtTheBallTurningToIt)
{
  setPose(0, 0, 0);
  ballAhead(0.6, 0.04);
  agent.ballSkills.dribbleMode = 1;
  Role ref("KRASP", "", "localhost", 3100, 7);
  V3 const polar = toPolar(V3(0.6, 0.04, ballZ - scripted::ScriptedLocalizer::standingHeight));
  bool moved = false;
  for (int c = 0; c < 40; ++c)
  {
    cycle();
    agent.dribble();
    ref.walk(V3(1, 1, 1), true, polar[0], polar[1], polar[1]);
    for (int i = 0; i < 9; ++i)
      ASSERT_NEAR(ref.walkCommand[i], agent.walkCommand[i], 1e-9) << "cycle " << c << ", entry " << i;
    moved = moved || agent.walkCommand[0] > 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(1, agent.ballSkills.dribbleMode);
}

// ---- attackBall ------------------------------------------------------------------

TEST_F(BallScene, AttackBallDribblesOnlyNearTheFieldBorder)
{
  struct Row
  {
    double x, y;
    bool dribbles;
  };
  // Field 30 x 20: within 1 m of a side line or 1.5 m of a goal line it dribbles.
  Row const rows[] = {{0, 8.8, false}, {0, 9.2, true},   {0, -9.2, true},  {13.4, 0, false},
                      {13.6, 0, true}, {-13.6, 0, true}, {-13.4, -8.9, false}};
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "player at (" << r.x << ", " << r.y << ")");
    setPose(r.x, r.y, 0);
    ballAhead(0.5, 0); // a dribble would switch to pushing at once
    agent.ballSkills.dribbleMode = 0;
    cycle();
    agent.attackBall();
    EXPECT_EQ(r.dribbles ? 1 : 0, agent.ballSkills.dribbleMode);
  }
}

// ---- kickApproach ----------------------------------------------------------------

TEST_F(BallScene, KickApproachFrontKickRightAfterTheWalkHasSettled)
{
  // Facing +y: the player stands at smaller field y than the ball; the target
  // lies 80 degrees to its right.
  setPose(0, 0, pi / 2);
  ballAhead(0.15, -0.03);
  V3 const target = targetAt(-80 * degree);
  cycle();
  ASSERT_EQ(1, agent.kickApproach(target));
  cycle();
  ASSERT_EQ(5, agent.kickApproach(target)); // nothing commanded yet: settled
  int state = 5;
  for (int c = 0; c < 100 && state == 5; ++c)
  {
    cycle();
    state = agent.kickApproach(target);
  }
  ASSERT_EQ(7, state);
  cycle();
  EXPECT_EQ(7, agent.kickApproach(target));
  EXPECT_TRUE(ranThisCycle(agent.kickMemories.frontKickAimRight));
  EXPECT_FALSE(ranThisCycle(agent.kickMemories.frontKickAimLeft));
}

struct WindowCase
{
  char const *name;
  double facing;         // rad
  double targetBearing;  // rad
  double bx, by;         // ball entering the window
  int entered;
  double mx, my;         // the ball moved to, while the walk is not at rest
  int next;
};

std::ostream &operator<<(std::ostream &os, WindowCase const &c) { return os << c.name; }

class KickApproachWindows : public BallScene, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(KickApproachWindows, LeaveOnlyWhereTheTableSays)
{
  WindowCase const c = GetParam();
  setPose(0, 0, c.facing);
  ballAhead(c.bx, c.by);
  V3 const target = targetAt(c.targetBearing);
  cycle();
  ASSERT_EQ(c.entered, agent.kickApproach(target));
  // A turn command still running: not settled.
  setWalkCommand({0, 0, 0, 0, 0, 0, 0.2, 0, 0});
  noNewStepNext();
  ballAhead(c.mx, c.my);
  cycle();
  EXPECT_EQ(c.next, agent.kickApproach(target));
}

double const right80 = -80 * degree, left80 = 80 * degree;

INSTANTIATE_TEST_SUITE_P(
  Skills, KickApproachWindows,
  ::testing::Values(
    // Target right (s = +1), the player below the ball in field y.
    WindowCase{"FrontRightStays", pi / 2, right80, 0.15, -0.03, 1, 0.16, -0.05, 1},
    WindowCase{"FrontRightBallOnTheLine", pi / 2, right80, 0.15, -0.03, 1, 0.15, -0.004, 0},
    WindowCase{"FrontRightTooFar", pi / 2, right80, 0.15, -0.03, 1, 0.176, -0.03, 0},
    WindowCase{"FrontRightTooNear", pi / 2, right80, 0.15, -0.03, 1, 0.114, -0.03, 0},
    WindowCase{"BesideRightStays", pi / 2, right80, 0.15, -0.15, 3, 0.15, -0.12, 3},
    WindowCase{"BesideRightBallInwardKicks", pi / 2, right80, 0.15, -0.15, 3, 0.15, -0.1, 6},
    WindowCase{"BesideRightBallOutwardKicks", pi / 2, right80, 0.15, -0.15, 3, 0.15, -0.146, 6},
    // Target left (s = -1), the player above the ball.
    WindowCase{"FrontLeftStays", -pi / 2, left80, 0.15, 0.03, 2, 0.16, 0.05, 2},
    WindowCase{"FrontLeftBallOutward", -pi / 2, left80, 0.15, 0.03, 2, 0.15, 0.066, 0},
    WindowCase{"BesideLeftStays", -pi / 2, left80, 0.15, 0.15, 4, 0.15, 0.12, 4},
    WindowCase{"BesideLeftBallInwardBack", -pi / 2, left80, 0.15, 0.15, 4, 0.15, 0.1, 0},
    // Outside every window of the approach.
    WindowCase{"FrontRightTargetOff", pi / 2, right80 + 11 * degree, 0.15, -0.03, 0, 0.15, -0.03, 0},
    WindowCase{"WrongSideOfTheBall", pi / 2, right80, 0.15, 0.03, 0, 0.15, 0.03, 0},
    WindowCase{"BetweenFrontAndBeside", pi / 2, right80, 0.15, -0.1, 0, 0.15, -0.1, 0},
    WindowCase{"TooClose", pi / 2, right80, 0.124, -0.03, 0, 0.124, -0.03, 0}),
  [](::testing::TestParamInfo<WindowCase> const &info) { return std::string(info.param.name); });

TEST_F(BallScene, KickApproachBesideKickAfterTheBallLeftStateThree)
{
  setPose(0, 0, pi / 2);
  ballAhead(0.15, -0.15);
  V3 const target = targetAt(right80);
  cycle();
  ASSERT_EQ(3, agent.kickApproach(target));
  setWalkCommand({0, 0, 0, 0, 0, 0, 0.2, 0, 0});
  noNewStepNext();
  ballAhead(0.15, -0.1);
  cycle();
  ASSERT_EQ(6, agent.kickApproach(target));
  int state = 6;
  for (int c = 0; c < 100 && state == 6; ++c)
  {
    cycle();
    state = agent.kickApproach(target);
  }
  ASSERT_EQ(8, state);
  cycle();
  agent.kickApproach(target);
  EXPECT_TRUE(ranThisCycle(agent.kickMemories.besideKickAimRight));
  EXPECT_FALSE(ranThisCycle(agent.kickMemories.besideKickAimLeft));
}

TEST_F(BallScene, KickApproachRestTestReadsTheCommandsShapedThisCycle)
{
  setPose(0, 0, pi / 2);
  ballAhead(0.15, -0.03);
  V3 const target = targetAt(right80);
  cycle();
  ASSERT_EQ(1, agent.kickApproach(target));
  // A small forward command before the turn; the new step's zero request
  // brings it to rest within this cycle.
  setWalkCommand({0.02, 0, 0, 0, 0, 0, 0, 0, 0});
  newStepNext();
  cycle();
  EXPECT_EQ(5, agent.kickApproach(target));
  EXPECT_EQ(0, agent.walkCommand[0]);
}

// ---- alignAndKick ----------------------------------------------------------------

/// A ball (agent's axes) and a target bearing, and the state a kick skill's
/// first call from a fresh approach answers.
struct WindowRow
{
  double bx, by, targetBearingDeg;
  int state;
};

void expectWindow(BallScene &s, std::vector<WindowRow> const &rows, int &skillState,
                  int (KRASPAction::*skill)(V3 const &))
{
  for (WindowRow const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "ball (" << r.bx << ", " << r.by << "), target " << r.targetBearingDeg);
    skillState = 0;
    s.setPose(0, 0, 0);
    s.ballExactlyAhead(r.bx, r.by);
    s.cycle();
    EXPECT_EQ(r.state, (s.agent.*skill)(s.targetAt(r.targetBearingDeg * degree)));
  }
}

TEST_F(BallScene, AlignAndKickApproachWindowIsLongerForABallOnTheRight)
{
  std::vector<WindowRow> const rows = {{0.19, -0.03, 0, 1}, {0.19, 0.03, 0, 0},  {0.17, 0.03, 0, 1},  {0.011, 0.03, 0, 1},
                      {0.009, 0.03, 0, 0}, {0.1, 0.064, 0, 1},  {0.1, 0.066, 0, 0},  {0.1, -0.066, 0, 0},
                      {0.1, 0, 0, 0},      {0.1, 0.03, 9, 1},   {0.1, 0.03, 11, 0},  {0.1, -0.03, -11, 0},
                      {0.201, -0.03, 0, 0}};
  expectWindow(*this, rows, agent.ballSkills.alignAndKick.state, &KRASPAction::alignAndKick);
}

TEST_F(BallScene, AlignAndKickSettleStateLeavesWhenTheBallMovesAway)
{
  struct Row
  {
    double mx, my;
    int next;
  };
  Row const rows[] = {{0.24, 0.09, 1}, {0.26, 0, 0}, {-0.03, 0, 1}, {-0.05, 0, 0}, {0.1, 0.1, 0}, {0.1, -0.1, 0}};
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "ball moved to (" << r.mx << ", " << r.my << ")");
    setPose(0, 0, 0);
    ballAhead(0.15, 0.03);
    agent.ballSkills.alignAndKick.state = 0;
    cycle();
    ASSERT_EQ(1, agent.alignAndKick(targetAt(0)));
    // The sideways term of the previous step is still moving: not settled.
    setWalkCommand({0, 0, 0, 0, 0, 0.03, 0, 0, 0});
    noNewStepNext();
    ballAhead(r.mx, r.my);
    cycle();
    EXPECT_EQ(r.next, agent.alignAndKick(targetAt(0)));
  }
}

TEST_F(BallScene, AlignAndKickRestTestReadsTheTermsShapedThisCycle)
{
  setPose(0, 0, 0);
  ballAhead(0.15, 0.03);
  cycle();
  ASSERT_EQ(1, agent.alignAndKick(targetAt(0)));
  // Settled before the turn, but the new step shifts a sideways command of
  // 0.03 into the previous term: not settled after it.
  setWalkCommand({0, 0, 0, 0, 0.03, 0, 0, 0, 0});
  newStepNext();
  cycle();
  EXPECT_EQ(1, agent.alignAndKick(targetAt(0)));
  EXPECT_EQ(0.03, agent.walkCommand[5]);
}

TEST_F(BallScene, AlignAndKickKicksWithTheFootOnTheBallsSide)
{
  struct Row
  {
    double by;
    int kickState;
    bool left;
  };
  Row const rows[] = {{0.03, 3, true}, {-0.03, 4, false}};
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "ball y " << r.by);
    cycle(0.5); // a pause: every skill and kick starts afresh
    setPose(0, 0, 0);
    ballAhead(0.15, r.by);
    int state = agent.alignAndKick(targetAt(0));
    ASSERT_EQ(1, state);
    for (int c = 0; c < 100 && state != r.kickState; ++c)
    {
      cycle();
      state = agent.alignAndKick(targetAt(0));
      ASSERT_TRUE(state == 1 || state == 2 || state == r.kickState) << state;
    }
    ASSERT_EQ(r.kickState, state);
    cycle();
    agent.alignAndKick(targetAt(0));
    EXPECT_EQ(r.left, ranThisCycle(agent.kickMemories.kickLeft));
    EXPECT_EQ(!r.left, ranThisCycle(agent.kickMemories.kickRight));
  }
}

// ---- alignAndStrongKick ----------------------------------------------------------

TEST_F(BallScene, AlignAndStrongKickWindowExcludesTheForwardLine)
{
  std::vector<WindowRow> const rows = {{0.18, 0.01, 0, 2},  {0.18, -0.01, 0, 2}, {0.18, 0, 0, 0},    {0.156, 0.07, 0, 2},
                      {0.154, 0.01, 0, 0}, {0.206, 0.01, 0, 0}, {0.18, 0.076, 0, 0}, {0.18, -0.076, 0, 0},
                      {0.18, 0.01, 11, 0}, {0.18, 0.01, -9, 2}};
  expectWindow(*this, rows, agent.ballSkills.alignAndStrongKick.state, &KRASPAction::alignAndStrongKick);
}

TEST_F(BallScene, AlignAndStrongKickWithTheBallOnTheForwardLineNeverLeavesTheApproach)
{
  setPose(0, 0, 0);
  for (int c = 0; c < 100; ++c)
  {
    ballExactlyAhead(0.18, 0);
    cycle();
    ASSERT_EQ(0, agent.alignAndStrongKick(targetAt(0))) << "cycle " << c;
  }
}

TEST_F(BallScene, AlignAndStrongKickChoosesTheFootAnewInEveryKickCycle)
{
  setPose(0, 0, 0);
  ballAhead(0.18, 0.02);
  cycle();
  int state = agent.alignAndStrongKick(targetAt(0));
  ASSERT_EQ(2, state);
  for (int c = 0; c < 100 && state == 2; ++c)
  {
    cycle();
    state = agent.alignAndStrongKick(targetAt(0));
  }
  ASSERT_EQ(3, state);
  cycle();
  EXPECT_EQ(3, agent.alignAndStrongKick(targetAt(0)));
  EXPECT_TRUE(ranThisCycle(agent.kickMemories.strongKickLeft));
  EXPECT_FALSE(ranThisCycle(agent.kickMemories.strongKickRight));
  ballAhead(0.18, -0.02);
  cycle();
  EXPECT_EQ(3, agent.alignAndStrongKick(targetAt(0)));
  EXPECT_TRUE(ranThisCycle(agent.kickMemories.strongKickRight));
  EXPECT_FALSE(ranThisCycle(agent.kickMemories.strongKickLeft));
}

// ---- kick points --------------------------------------------------------------------

enum class KickSkill { Align, Strong, Sideways };

struct KickPointCase
{
  char const *name;
  KickSkill skill;
  /// The player at the origin facing this way (rad); the ball in its axes.
  double facing, bx, by;
  /// The target 10 m away at this bearing from the player.
  double targetBearingDeg;
  /// Distance of the kick point from the ball, behind it (align skills) or
  /// beside it across the kick direction (sideways kick), m.
  double distance;
  /// Shift of the kick point along the player's y axis, m.
  double shift;
  /// The pose's heading off the direction from the ball to the target, degrees.
  double turnDeg;
};

std::ostream &operator<<(std::ostream &os, KickPointCase const &c) { return os << c.name; }

class KickPoint : public DribbleScene, public ::testing::WithParamInterface<KickPointCase>
{
protected:
  /// The approach pose of the case's skill with this distance and shift.
  V3 approachPose(KickPointCase const &c, double distance, double shift) const
  {
    double const torso = scripted::ScriptedLocalizer::standingHeight;
    V3 const B(c.bx, c.by, ballZ - torso);
    double const tb = c.targetBearingDeg * degree;
    V3 const u = (B - V3(10 * std::cos(tb), 10 * std::sin(tb), -torso)).normalized();
    V3 P(B.x() + distance * u.x(), B.y() + distance * u.y(), 0);
    if (c.skill == KickSkill::Sideways)
    {
      // Beside the ball, on the nearer of its two sides.
      V3 const left(B.x() - distance * u.y(), B.y() + distance * u.x(), 0);
      V3 const right(B.x() + distance * u.y(), B.y() - distance * u.x(), 0);
      P = left.norm() < right.norm() ? left : right;
    }
    V3 const at = field(P.x(), P.y() + shift);
    V3 const ball = field(c.bx, c.by), target = targetAt(tb);
    double const heading = std::atan2(target.y() - ball.y(), target.x() - ball.x()) + c.turnDeg * degree;
    return V3(at.x(), at.y(), heading);
  }
};

TEST_P(KickPoint, WalksToItsKickPointByTheBall)
{
  KickPointCase const &c = GetParam();
  setPose(0, 0, c.facing);
  ballExactlyAhead(c.bx, c.by);
  // The ball 0.25 m or more ahead: outside every kick window, the skill keeps
  // approaching. The case's pose first, then the same with the other skills'
  // distances, with the shift the other way, and with the other skills' shift.
  std::vector<V3> poses = {approachPose(c, c.distance, c.shift)};
  for (double other : {0.15, 0.165, 0.18})
    if (other != c.distance)
      poses.push_back(approachPose(c, other, c.shift));
  poses.push_back(approachPose(c, c.distance, -c.shift));
  double const otherShift = std::fabs(c.shift) == 0.025 ? 0.075 : 0.025;
  poses.push_back(approachPose(c, c.distance, std::copysign(otherShift, c.shift)));
  V3 const target = targetAt(c.targetBearingDeg * degree);
  std::function<void()> skill;
  KRASPAction::KickSkillMemory const *memory = nullptr;
  switch (c.skill)
  {
  case KickSkill::Align:
    skill = [&] { agent.alignAndKick(target); };
    memory = &agent.ballSkills.alignAndKick;
    break;
  case KickSkill::Strong:
    skill = [&] { agent.alignAndStrongKick(target); };
    memory = &agent.ballSkills.alignAndStrongKick;
    break;
  case KickSkill::Sideways:
    skill = [&] { agent.kickApproach(target); };
    memory = &agent.ballSkills.kickApproach;
    break;
  }
  EXPECT_EQ(0, matchingPose(skill, poses, 20));
  EXPECT_EQ(0, memory->state);
}

INSTANTIATE_TEST_SUITE_P(
  Skills, KickPoint,
  ::testing::Values(
    // 0.15 m behind the ball; 0.025 m toward smaller y when the target lies
    // at larger field y than the player, else toward larger y, wherever the
    // ball lies.
    KickPointCase{"AlignTargetLeft", KickSkill::Align, 0, 0.25, 0.05, 5, 0.15, -0.025, 0},
    KickPointCase{"AlignBallLeftTargetRight", KickSkill::Align, 0, 0.25, 0.01, -5, 0.15, 0.025, 0},
    // Facing +y, the target on the player's right lies at larger field y.
    KickPointCase{"AlignFacingUpTargetRight", KickSkill::Align, pi / 2, 0.25, -0.04, -5, 0.15, -0.025, 0},
    // 0.18 m behind the ball.
    KickPointCase{"StrongTargetLeft", KickSkill::Strong, 0, 0.28, 0.04, 5, 0.18, -0.025, 0},
    // Facing -x, the target on the player's left lies at smaller field y.
    KickPointCase{"StrongFacingBackTargetLeft", KickSkill::Strong, pi, 0.28, 0.04, 5, 0.18, 0.025, 0},
    // 0.165 m beside the ball; 0.075 m to the right for a target on the
    // right, to the left for one on the left; turned 80 degrees from the kick
    // direction, away from the ball's side.
    KickPointCase{"SidewaysTargetRight", KickSkill::Sideways, 0, 0.25, 0.03, -70, 0.165, 0.075, 80},
    KickPointCase{"SidewaysTargetLeft", KickSkill::Sideways, 0, 0.25, -0.03, 70, 0.165, -0.075, -80}),
  [](::testing::TestParamInfo<KickPointCase> const &info) { return std::string(info.param.name); });

// ---- restart after a pause -------------------------------------------------------

// The scenes and calls the restart and lost-estimate cases share.
void seeBall(BallScene &s, double x, double y) { s.world.localizer().see(Types::BALL, V3(x, y, ballZ)); }
/// Facing +y with the ball ahead: the kick approach turns to a target 10 degrees left.
void sidewaysBall(BallScene &s)
{
  s.world.localizer().setPose(0, 0, pi / 2);
  seeBall(s, 0.03, 0.15);
}
int kickApproachTurning(Role &a) { return a.kickApproach(V3(10 * std::cos(10 * degree), 10 * std::sin(10 * degree), 0)); }
int alignAndKickAhead(Role &a) { return a.alignAndKick(V3(10, 0, 0)); }
int alignAndStrongKickAhead(Role &a) { return a.alignAndStrongKick(V3(10, 0, 0)); }
int dribbleMode(Role &a) { return a.ballSkills.dribbleMode; }
int alignAndKickState(Role &a) { return a.ballSkills.alignAndKick.state; }
int alignAndStrongKickState(Role &a) { return a.ballSkills.alignAndStrongKick.state; }
int kickApproachState(Role &a) { return a.ballSkills.kickApproach.state; }

struct RestartCase
{
  char const *name;
  /// Brings the skill into its kick state; returns the skill of one cycle.
  std::function<int(BallScene &, Role &)> setUp;
  std::function<int(Role &)> call;
  int kickState;
  int afterRestart;
};

std::ostream &operator<<(std::ostream &os, RestartCase const &c) { return os << c.name; }

class KickSkillRestart : public BallScene, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(KickSkillRestart, StartsAgainOnlyAfterMoreThanATenthOfASecond)
{
  RestartCase const &c = GetParam();
  int state = c.setUp(*this, agent);
  for (int k = 0; k < 100 && state != c.kickState; ++k)
  {
    cycle();
    state = c.call(agent);
  }
  ASSERT_EQ(c.kickState, state);
  cycle(0.08);
  EXPECT_EQ(c.kickState, c.call(agent)) << "a pause of 0.08 s keeps the kick";
  cycle(0.15);
  EXPECT_EQ(c.afterRestart, c.call(agent)) << "a pause of 0.15 s approaches afresh";
}

INSTANTIATE_TEST_SUITE_P(
  Skills, KickSkillRestart,
  ::testing::Values(
    RestartCase{"kickApproach",
                [](BallScene &s, Role &a) {
                  sidewaysBall(s);
                  s.cycle();
                  return kickApproachTurning(a);
                },
                kickApproachTurning, 7, 1},
    RestartCase{"alignAndKick",
                [](BallScene &s, Role &a) {
                  seeBall(s, 0.15, 0.03);
                  s.cycle();
                  return alignAndKickAhead(a);
                },
                alignAndKickAhead, 3, 1},
    RestartCase{"alignAndStrongKick",
                [](BallScene &s, Role &a) {
                  seeBall(s, 0.18, 0.02);
                  s.cycle();
                  return alignAndStrongKickAhead(a);
                },
                alignAndStrongKickAhead, 3, 2}),
  [](::testing::TestParamInfo<RestartCase> const &info) { return std::string(info.param.name); });

// ---- estimates that are not numbers ----------------------------------------------

/// What is lost in a case: the ball's estimate or the own pose.
enum class Lost
{
  Ball,
  Pose
};

struct LostCase
{
  char const *name;
  Lost lost;
  /// Puts the skill in the state under test, with the ball in its window.
  std::function<void(BallScene &, Role &)> setUp;
  std::function<int(Role &)> call;
  /// The kept state the call must not change.
  std::function<int(Role &)> state;
};

std::ostream &operator<<(std::ostream &os, LostCase const &c) { return os << c.name; }

class LostBallSkillEstimate : public BallScene, public ::testing::WithParamInterface<LostCase>
{
};

TEST_P(LostBallSkillEstimate, HoldsTheTransitionAndGivesTheWalkAZeroRequest)
{
  LostCase const &c = GetParam();
  c.setUp(*this, agent);
  int const before = c.state(agent);
  // A small forward command on its way: a zero request brings it to 0 at the
  // next step, a request to undo the committed step would reverse it.
  setWalkCommand({0.02, 0.02, 0, 0, 0, 0, 0, 0, 0});
  newStepNext();
  if (c.lost == Lost::Ball)
    loseEstimate(Types::BALL);
  else
    setPose(notANumber, notANumber, notANumber);
  std::fill(jointVelocityCommand, jointVelocityCommand + AgentControl::numJoints, 0.0);
  cycle();
  c.call(agent);
  EXPECT_EQ(before, c.state(agent));
  EXPECT_TRUE(commandsFinite());
  EXPECT_EQ(0, agent.walkCommand[0]);
  EXPECT_EQ(0, agent.walkCommand[3]);
  EXPECT_EQ(0, agent.walkCommand[6]);
}

/// The align-and-kick skill one cycle into its settle state.
void alignAndKickSettling(BallScene &s, Role &a)
{
  seeBall(s, 0.15, 0.03);
  s.cycle();
  alignAndKickAhead(a);
}

/// The kick approach one cycle into its turn.
void kickApproachTurned(BallScene &s, Role &a)
{
  sidewaysBall(s);
  s.cycle();
  kickApproachTurning(a);
}

int dribble(Role &a) { return a.dribble(); }
int attackBall(Role &a) { return a.attackBall(); }

LostCase const lostCases[] = {
  {"DribbleApproachBall", Lost::Ball, [](BallScene &s, Role &) { seeBall(s, 0.5, 0.02); }, dribble, dribbleMode},
  {"DribblePushBall", Lost::Ball,
   [](BallScene &s, Role &a) {
     seeBall(s, 0.5, 0.2);
     a.ballSkills.dribbleMode = 1;
   },
   dribble, dribbleMode},
  {"DribblePose", Lost::Pose, [](BallScene &s, Role &) { seeBall(s, 0.5, 0.02); }, dribble, dribbleMode},
  {"AttackBallBall", Lost::Ball, [](BallScene &, Role &) {}, attackBall, dribbleMode},
  {"AttackBallPose", Lost::Pose, [](BallScene &, Role &) {}, attackBall, dribbleMode},
  {"AlignAndKickApproachBall", Lost::Ball, [](BallScene &s, Role &) { seeBall(s, 0.15, 0.03); }, alignAndKickAhead,
   alignAndKickState},
  {"AlignAndKickSettleBall", Lost::Ball, alignAndKickSettling, alignAndKickAhead, alignAndKickState},
  {"AlignAndKickSettlePose", Lost::Pose, alignAndKickSettling, alignAndKickAhead, alignAndKickState},
  {"StrongKickApproachBall", Lost::Ball, [](BallScene &s, Role &) { seeBall(s, 0.18, 0.02); }, alignAndStrongKickAhead,
   alignAndStrongKickState},
  {"StrongKickApproachPose", Lost::Pose, [](BallScene &s, Role &) { seeBall(s, 0.18, 0.02); }, alignAndStrongKickAhead,
   alignAndStrongKickState},
  {"KickApproachApproachBall", Lost::Ball, [](BallScene &s, Role &) { sidewaysBall(s); },
   [](Role &a) { return a.kickApproach(V3(10, 2, 0)); }, kickApproachState},
  {"KickApproachTurnBall", Lost::Ball, kickApproachTurned, kickApproachTurning, kickApproachState},
  {"KickApproachTurnPose", Lost::Pose, kickApproachTurned, kickApproachTurning, kickApproachState},
};

INSTANTIATE_TEST_SUITE_P(Skills, LostBallSkillEstimate, ::testing::ValuesIn(lostCases),
                         [](::testing::TestParamInfo<LostCase> const &info) { return std::string(info.param.name); });

TEST_F(BallScene, AKickUnderWayGoesOnWithoutAnEstimateOnTheSideOfTheLastOne)
{
  // The strong kick on the left foot, then the ball estimate is lost.
  ballAhead(0.18, 0.02);
  int state = 0;
  for (int c = 0; c < 100 && state != 3; ++c)
  {
    cycle();
    state = agent.alignAndStrongKick(targetAt(0));
  }
  ASSERT_EQ(3, state);
  loseEstimate(Types::BALL);
  for (int c = 0; c < 5; ++c)
  {
    cycle();
    EXPECT_EQ(3, agent.alignAndStrongKick(targetAt(0)));
    EXPECT_TRUE(ranThisCycle(agent.kickMemories.strongKickLeft));
    EXPECT_FALSE(ranThisCycle(agent.kickMemories.strongKickRight));
    EXPECT_TRUE(commandsFinite());
  }
}

TEST_F(BallScene, TheSidewaysKickGoesOnWithoutAnEstimate)
{
  setPose(0, 0, pi / 2);
  ballAhead(0.15, -0.03);
  V3 const target = targetAt(right80);
  int state = 0;
  for (int c = 0; c < 100 && state != 7; ++c)
  {
    cycle();
    state = agent.kickApproach(target);
  }
  ASSERT_EQ(7, state);
  loseEstimate(Types::BALL);
  for (int c = 0; c < 5; ++c)
  {
    cycle();
    EXPECT_EQ(7, agent.kickApproach(target));
    EXPECT_TRUE(ranThisCycle(agent.kickMemories.frontKickAimRight));
    EXPECT_FALSE(ranThisCycle(agent.kickMemories.frontKickAimLeft));
    EXPECT_TRUE(commandsFinite());
  }
}

TEST_F(BallScene, AlignAndKickChoosesNoFootWithoutAnEstimate)
{
  ballAhead(0.15, -0.03);
  int state = 0;
  for (int c = 0; c < 100 && state != 2; ++c)
  {
    cycle();
    state = agent.alignAndKick(targetAt(0));
  }
  ASSERT_EQ(2, state);
  loseEstimate(Types::BALL);
  for (int c = 0; c < 30; ++c)
  {
    cycle();
    ASSERT_EQ(2, agent.alignAndKick(targetAt(0)));
  }
  ballAhead(0.15, -0.03);
  cycle();
  EXPECT_EQ(4, agent.alignAndKick(targetAt(0)));
}

} // namespace
