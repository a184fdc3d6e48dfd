// The ball chaser: waiting poses in the opponents' set plays, the kick-off,
// the decision rules in play (side kicks, the opponent rules, the shot range,
// dribbling), the side kick held to its end, the restart after a pause of
// the game time, and a ball estimate that is not a number.

#include "skills/BallScene.h"

#include "agent/Variant.h"
#include "support/CaseName.h"

#include <algorithm>
#include <string>

namespace {

using namespace ballscene;

/// The skill a decision ran in the cycle, as its traces show.
enum class Ran
{
  SideKickLeft,
  SideKickRight,
  Dribble,
  QuickKick,
  StrongKick,
  Attack
};

class Chaser : public BallScene
{
public:
  /// One call of the role in the next cycle, from zeroed joint commands.
  int chase(double dt = 0.02)
  {
    std::fill(jointVelocityCommand, jointVelocityCommand + AgentControl::numJoints, 0.0);
    cycle(dt);
    return agent.playChaser();
  }

  void SetUp() override
  {
    BallScene::SetUp();
    // Beyond its reversal point: a scan turns its direction round, which
    // stays visible after the ball tracking that follows it in the cycle.
    world.setJointAngle(Types::HEAD1, -101 * degree);
  }

  bool headScanned() const { return !agent.headState.scanTowardNegative; }
  bool quickKickRan() const { return agent.ballSkills.alignAndKick.lastTime == static_cast<float>(now); }
  bool strongKickRan() const { return agent.ballSkills.alignAndStrongKick.lastTime == static_cast<float>(now); }

  /// The skill of the cycle that just passed, from what each one leaves behind.
  void expectRan(Ran r) const
  {
    EXPECT_EQ(r == Ran::SideKickLeft, ranThisCycle(agent.kickMemories.sideKickLeft));
    EXPECT_EQ(r == Ran::SideKickRight, ranThisCycle(agent.kickMemories.sideKickRight));
    EXPECT_EQ(r == Ran::QuickKick, quickKickRan());
    EXPECT_EQ(r == Ran::StrongKick, strongKickRan());
    EXPECT_EQ(r == Ran::Attack, headScanned());
    if (r == Ran::Dribble || r == Ran::Attack)
    {
      EXPECT_GT(agent.walkShaping.lastShapeTime, 0); // a walking skill ran
    }
  }
};

// ---- set plays and kick-off ------------------------------------------------------

struct SetPlayCase
{
  char const *mode;
  V3 ball;
  V3 pose;
};

std::ostream &operator<<(std::ostream &os, SetPlayCase const &c)
{
  return os << c.mode << ", ball " << c.ball.transpose();
}

class ChaserSetPlay : public Chaser, public ::testing::WithParamInterface<SetPlayCase>
{
};

TEST_P(ChaserSetPlay, WalksToItsWaitingPose)
{
  SetPlayCase const &c = GetParam();
  playMode = c.mode;
  world.localizer().see(Types::BALL, c.ball);
  // Standing on the pose: reached. A little beside it or turned: not yet.
  setPose(c.pose.x(), c.pose.y(), c.pose.z());
  EXPECT_EQ(1, chase());
  setPose(c.pose.x() + 0.06 * std::sin(c.pose.z()), c.pose.y() - 0.06 * std::cos(c.pose.z()), c.pose.z());
  EXPECT_EQ(0, chase());
  setPose(c.pose.x(), c.pose.y(), c.pose.z() + 0.2);
  EXPECT_EQ(0, chase());
  EXPECT_EQ(0, agent.chaserState.state);
  EXPECT_TRUE(agent.chaserState.decide);
  EXPECT_FALSE(quickKickRan() || strongKickRan());
}

INSTANTIATE_TEST_SUITE_P(
  Skills, ChaserSetPlay,
  ::testing::Values(SetPlayCase{"free_kick_right", V3(2, 1, ballZ), V3(0.2, 1, 0)},
                    SetPlayCase{"KickIn_Right", V3(-3, -9.9, ballZ), V3(-4.8, -9.9, 0)},
                    SetPlayCase{"goal_kick_right", V3(13, 2, ballZ), V3(12, 0, 0)},
                    SetPlayCase{"corner_kick_right", V3(15, 9, ballZ),
                                V3(1.4142135623730951 - 7.5, 5 - 1.414213562373095, 2.356194490192345)},
                    SetPlayCase{"corner_kick_right", V3(15, -9, ballZ),
                                V3(1.4142135623730951 - 7.5, 1.414213562373095 - 5, 3.9269908169872414)}),
                         testsupport::PrintedName());

TEST_F(Chaser, CornerPoseOnTheDefaultField)
{
  // 2 m from (-L/4, W/4) toward the middle of a 30 x 20 field.
  playMode = "corner_kick_right";
  world.localizer().see(Types::BALL, V3(15, 9, ballZ));
  setPose(-6.0857864376269, 3.5857864376269, 2.356194490192345);
  EXPECT_EQ(1, chase());
}

TEST_F(Chaser, BeforeKickOffAndTheirKickOffOnlyTrackTheBall)
{
  for (char const *mode : {"BeforeKickOff", "KickOff_Right"})
  {
    SCOPED_TRACE(mode);
    playMode = mode;
    setPose(0, 0, -0.5);
    ballAhead(0.02, 0.2); // in the side-kick window
    EXPECT_EQ(0, chase());
    for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
      EXPECT_EQ(0, jointVelocityCommand[j]) << "joint " << j;
    EXPECT_NE(0, jointVelocityCommand[Types::HEAD2]); // the head tracks
    EXPECT_EQ(0, agent.walkShaping.lastShapeTime);
    EXPECT_FALSE(ranThisCycle(agent.kickMemories.sideKickLeft));
    EXPECT_FALSE(quickKickRan() || strongKickRan());
    EXPECT_EQ(0, agent.chaserState.state);
    EXPECT_TRUE(agent.chaserState.decide);
  }
}

TEST_F(Chaser, OwnKickOffKicksStronglyAtTheShootTargetInEveryCall)
{
  playMode = "KickOff_Left";
  setPose(0, 0, -0.5);
  ballAhead(0.02, 0.2);     // in the side-kick window
  opponentAhead(0.5, 0.25); // and an opponent close in front
  for (int c = 0; c < 3; ++c)
  {
    chase();
    EXPECT_EQ(1, agent.chaserState.state);
    EXPECT_TRUE(agent.chaserState.decide);
    expectRan(Ran::StrongKick);
  }
}

// ---- decisions in play -----------------------------------------------------------

struct DecisionCase
{
  char const *name;
  V3 pose; // x, y, facing (degrees)
  double bx, by;
  bool opponent;
  double ox, oy, vx, vy;
  int state, altState;
  Ran ran, altRan;
};

std::ostream &operator<<(std::ostream &os, DecisionCase const &c) { return os << c.name; }

class ChaserDecision : public Chaser, public ::testing::WithParamInterface<DecisionCase>
{
};

TEST_P(ChaserDecision, TakesTheFirstRuleThatApplies)
{
  DecisionCase const &c = GetParam();
  setPose(c.pose.x(), c.pose.y(), c.pose.z() * degree);
  ballAhead(c.bx, c.by);
  if (c.opponent)
    opponentAhead(c.ox, c.oy, c.vx, c.vy);
  chase();
  EXPECT_EQ(Variant::alt ? c.altState : c.state, agent.chaserState.state);
  expectRan(Variant::alt ? c.altRan : c.ran);
}

// From x < 5.5 the shoot target is (15, me.y, 0.8): facing -f puts it at bearing f.
INSTANTIATE_TEST_SUITE_P(
  Skills, ChaserDecision,
  ::testing::Values(
    DecisionCase{"SideKickLeft", V3(0, 0, -28.6), 0.02, 0.2, false, 0, 0, 0, 0, 6, 6, Ran::SideKickLeft,
                 Ran::SideKickLeft},
    DecisionCase{"SideKickRight", V3(0, 0, 28.6), 0.02, -0.2, false, 0, 0, 0, 0, 7, 7, Ran::SideKickRight,
                 Ran::SideKickRight},
    DecisionCase{"BeyondTheRightWindow", V3(0, 0, 28.6), 0.02, -0.22, false, 0, 0, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"LeftWindowWithTheTargetRight", V3(0, 0, 28.6), 0.02, 0.2, false, 0, 0, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"LeftWindowBallTooFarForward", V3(0, 0, -28.6), 0.05, 0.2, false, 0, 0, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"SideKickInsideTheSideLineMargin", V3(0, 8.7, -28.6), 0.02, 0.2, false, 0, 0, 0, 0, 6, 6,
                 Ran::SideKickLeft, Ran::SideKickLeft},
    DecisionCase{"NoSideKickNearTheSideLine", V3(0, 8.9, -28.6), 0.02, 0.2, false, 0, 0, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"BallNearTheirGoalDribbles", V3(13.3, 0, 0), 0.3, 0.1, true, 0.8, 0.1, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"OpponentCloseInFrontQuickKick", V3(0, 0, 0), 0.3, 0.1, true, 0.8, 0.1, 0, 0, 2, 2, Ran::QuickKick,
                 Ran::QuickKick},
    DecisionCase{"OpponentCloseOffTheLineAttack", V3(0, 0, 0), 0.3, 0.1, true, 0.8, 0.3, 0, 0, 12, 12, Ran::Attack,
                 Ran::Attack},
    DecisionCase{"OpponentLateralBetweenTheBuilds", V3(0, 0, 0), 0.3, 0.1, true, 0.8, 0.17, 0, 0, 2, 12,
                 Ran::QuickKick, Ran::Attack},
    DecisionCase{"OpponentTwoMetresStrongKick", V3(0, 0, 0), 0.3, 0.1, true, 2.3, 0.1, 0, 0, 1, 1, Ran::StrongKick,
                 Ran::StrongKick},
    DecisionCase{"OpponentBehindIgnored", V3(0, 0, 0), 0.3, 0.1, true, -0.5, 0.1, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"OpponentOneSecondAhead", V3(0, 0, 0), 0.3, 0.1, true, -0.5, 0.1, 1.3, 0, 2, 2, Ran::QuickKick,
                 Ran::QuickKick},
    DecisionCase{"SlowOpponentWhereItIs", V3(0, 0, 0), 0.3, 0.1, true, -0.5, 0.1, 0.39, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"OpponentBeyondThreeMetres", V3(0, 0, 0), 0.3, 0.1, true, 3.3, 0.1, 0, 0, 0, 0, Ran::Dribble,
                 Ran::Dribble},
    DecisionCase{"OpponentMuchNearerToTheBall", V3(0, 0, 0), 4, 0, true, 5, 0, 0, 0, 1, 12, Ran::StrongKick,
                 Ran::Attack}),
  [](::testing::TestParamInfo<DecisionCase> const &info) { return std::string(info.param.name); });

TEST_F(Chaser, QuickKickAimsAtTheGoalCentre)
{
  // From (3, 6) the shoot target is (15, 6, 0.8); facing the goal centre it
  // lies 26.6 degrees to the left, outside the quick kick's 10 degrees.
  setPose(3, 6, std::atan2(-6.0, 12.0));
  ballAhead(0.15, -0.03);
  opponentAhead(0.65, 0.1);
  chase();
  ASSERT_EQ(2, agent.chaserState.state);
  EXPECT_EQ(1, agent.ballSkills.alignAndKick.state);
}

TEST_F(Chaser, ShotRangeQuickKick)
{
  struct Row
  {
    double distance, aDeg, facingDeg;
    int state;
  };
  // From (12, 1) the shoot target is (15, -0.85, 0.8), 31.7 degrees to the
  // right when facing along the field. distance: ball to target in 3-D;
  // a: heading from the ball to the target.
  Row const rows[] = {{3, 30, 0, 2},  {2.6, 30, 0, 2},  {2.4, 30, 0, 0},  {3.9, 30, 0, 2},   {4.1, 30, 0, 0},
                      {3.9, 64, 0, 2}, {3.9, 66, 0, 0}, {3.9, -64, 0, 2}, {3, 30, 25, 2},    {3, 30, 30, 0}};
  for (Row const &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "distance " << r.distance << ", a " << r.aDeg << ", facing " << r.facingDeg);
    setPose(12, 1, r.facingDeg * degree);
    V3 const T = agent.getShootTarget(world.localizer().globalPosition(-1));
    ASSERT_NEAR(15, T.x(), 1e-12);
    ASSERT_NEAR(-0.85, T.y(), 1e-12);
    double const h = std::sqrt(r.distance * r.distance - (T.z() - ballZ) * (T.z() - ballZ));
    double const a = r.aDeg * degree;
    world.localizer().see(Types::BALL, V3(T.x() - h * std::cos(a), T.y() - h * std::sin(a), ballZ));
    chase();
    EXPECT_EQ(r.state, agent.chaserState.state);
    EXPECT_EQ(r.state == 2, quickKickRan());
  }
}

// ---- the side kick held, and the restart -----------------------------------------

class ChaserSideKick : public Chaser
{
public:
  /// Starts the left side kick: ball beside the left foot, target left.
  void startSideKick()
  {
    setPose(0, 0, -28.6 * degree);
    ballAhead(0.02, 0.2);
    chase();
    ASSERT_EQ(6, agent.chaserState.state);
    ASSERT_FALSE(agent.chaserState.decide);
  }
  /// The body follows the cycle's joint commands.
  void followCommands()
  {
    for (int j = 0; j < AgentControl::numJoints; ++j)
      world.setJointAngle(j, agent.getJointAngle(j) + jointVelocityCommand[j] * 0.02);
    world.updatePosture();
  }
};

TEST_F(ChaserSideKick, RunsToItsEndWhateverTheBallDoesThenDecidesAgain)
{
  startSideKick();
  // The ball rolls away and an opponent comes close: the kick goes on.
  ballAhead(0.3, 0.1);
  opponentAhead(0.8, 0.1);
  int cycles = 0;
  while (!agent.chaserState.decide && cycles < 500)
  {
    followCommands();
    chase();
    ++cycles;
    ASSERT_EQ(6, agent.chaserState.state);
    ASSERT_TRUE(ranThisCycle(agent.kickMemories.sideKickLeft));
    ASSERT_FALSE(quickKickRan());
  }
  ASSERT_TRUE(agent.chaserState.decide) << "the side kick did not end in 500 cycles";
  EXPECT_GT(cycles, 1);
  chase();
  EXPECT_EQ(2, agent.chaserState.state);
  EXPECT_TRUE(quickKickRan());
}

TEST_F(ChaserSideKick, AGapOfMoreThanATenthOfASecondAbandonsIt)
{
  startSideKick();
  ballAhead(0.3, 0.1);
  chase(0.08);
  EXPECT_EQ(6, agent.chaserState.state);
  EXPECT_TRUE(ranThisCycle(agent.kickMemories.sideKickLeft));
  chase(0.15);
  EXPECT_EQ(0, agent.chaserState.state);
  EXPECT_TRUE(agent.chaserState.decide);
  EXPECT_FALSE(ranThisCycle(agent.kickMemories.sideKickLeft));
}

// ---- a ball estimate that is not a number ---------------------------------------

TEST_F(Chaser, NoWaitingPoseFromALostBall)
{
  for (char const *mode : {"free_kick_right", "KickIn_Right", "corner_kick_right", "PlayOn"})
  {
    SCOPED_TRACE(mode);
    playMode = mode;
    setPose(0, 0, 0);
    ballAhead(1, 0.5);
    chase();
    setWalkCommand({0.02, 0.02, 0, 0, 0, 0, 0, 0, 0});
    newStepNext();
    loseEstimate(Types::BALL);
    chase();
    EXPECT_TRUE(commandsFinite());
    // A zero request brings the small forward command to rest.
    EXPECT_EQ(0, agent.walkCommand[0]);
    EXPECT_EQ(0, agent.walkCommand[6]);
  }
}

} // namespace
