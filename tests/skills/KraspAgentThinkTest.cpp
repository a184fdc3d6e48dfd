// The agent's per-cycle think: the kick-off places of both builds, the
// kick-off branch (beam, one walk reset, head scan, arms up), which kick-off
// modes stop through the step shaping, the fall and get-up rule for field
// players and the goalkeeper, and player numbers the server never gives.

#include "recognition/ScriptedWorld.h"
#include "recognition/SensedBody.h"

#include "agent/Variant.h"
#include "comm/AgentSocketComm.h"
#include "model/Types.h"
#include "skills/KraspAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using dovu::Types;

namespace {

/// A row of the kick-off table: player, BEFORE_KICKOFF, GOAL_THEM and
/// GOAL_US places (x, y, facing in degrees); x is written as the number the
/// place has on a 30 m field.
struct KickOffCase
{
  int player;
  double before[3], goalThem[3], goalUs[3];
};

KickOffCase const mainTable[] = {
  {1, {-14.5, 0, 0}, {-14.5, 0, 0}, {-14.5, 0, 0}},
  {2, {-11.5, 0.3, 0}, {-11.5, 0.3, 0}, {-11.5, 0.3, 0}},
  {3, {-10.5, 3, 0}, {-10.5, 3, 0}, {-10.5, 3, 0}},
  {4, {-10.5, -3, 0}, {-10.5, -3, 0}, {-10.5, -3, 0}},
  {5, {-6.5, 0.5, 0}, {-6.5, 0.5, 0}, {-6.5, 0.5, 0}},
  {6, {-8.5, -0.5, 0}, {-8.5, -0.5, 0}, {-8.5, -0.5, 0}},
  {7, {-4, -0.3, 0}, {-4, -0.3, 0}, {-2, -0.3, 0}},
  {8, {-3, 2.5, 0}, {-3, 2.5, 0}, {-3, 2.5, 0}},
  {9, {-3, -2.5, 0}, {-3, -2.5, 0}, {-3, -2.5, 0}},
  {10, {-7, 0, 0}, {-7, 0, 0}, {-0.5, 2.5, 0}},
  {11, {-1.509, -0.058, 0}, {-1.509, -0.058, 0}, {-0.5, -2.5, 0}},
};

KickOffCase const altTable[] = {
  {1, {-14.5, 0, 0}, {-14.5, 0, 0}, {-14.5, 0, 0}},
  {2, {-11.5, 0.3, 0}, {-11.5, 0.3, 0}, {-11.5, 0.3, 0}},
  {3, {-10.5, 3, 0}, {-10.5, 3, 0}, {-10.5, 3, 0}},
  {4, {-10.5, -3, 0}, {-10.5, -3, 0}, {-10.5, -3, 0}},
  {5, {-6.5, 0.5, 0}, {-6.5, 0.5, 0}, {-6.5, 0.5, 0}},
  {6, {-8.5, -0.5, 0}, {-8.5, -0.5, 0}, {-8.5, -0.5, 0}},
  {7, {-4, -0.3, 0}, {-2, -0.3, 0}, {-2, -0.3, 0}},
  {8, {-3, 2.5, 0}, {-3, 2.5, 0}, {-3, 2.5, 0}},
  {9, {-3, -2.5, 0}, {-3, -2.5, 0}, {-3, -2.5, 0}},
  {10, {-3, 0, 0}, {-2.5, 1.5, 0}, {-0.5, 2.5, 0}},
  {11,
   {-0.18686699307846907, -0.1101168783511928, 14.999999999999998},
   {-0.21589641468423343, 0.020826380542319632, 10.0},
   {-0.5, -2.5, 0}},
};

void expectPlace(double const (&want)[3], Eigen::Vector3d const &got)
{
  // The first six rows are computed from the field length: equal within
  // rounding of 0.5 - 15 and so on.
  EXPECT_NEAR(want[0], got.x(), 1e-12);
  EXPECT_EQ(want[1], got.y());
  EXPECT_EQ(want[2], got.z());
}

} // namespace

TEST(KraspAgentKickOff, PlacesOfEveryPlayerAndModeInThisBuild)
{
  KickOffCase const *table = Variant::alt ? altTable : mainTable;
  for (int i = 0; i < 11; ++i)
  {
    KickOffCase const &c = table[i];
    SCOPED_TRACE(c.player);
    Eigen::Vector3d pose;
    ASSERT_TRUE(KraspAgent::kickOffPose(c.player, Types::BEFORE_KICKOFF, 30, pose));
    expectPlace(c.before, pose);
    ASSERT_TRUE(KraspAgent::kickOffPose(c.player, Types::GOAL_THEM, 30, pose));
    expectPlace(c.goalThem, pose);
    ASSERT_TRUE(KraspAgent::kickOffPose(c.player, Types::GOAL_US, 30, pose));
    expectPlace(c.goalUs, pose);
  }
  // The goalkeeper's place follows the field length; the field players'
  // places from 7 on do not.
  Eigen::Vector3d pose;
  ASSERT_TRUE(KraspAgent::kickOffPose(1, Types::BEFORE_KICKOFF, 20, pose));
  EXPECT_EQ(-9.5, pose.x());
  ASSERT_TRUE(KraspAgent::kickOffPose(8, Types::BEFORE_KICKOFF, 20, pose));
  EXPECT_EQ(-3.0, pose.x());
}

TEST(KraspAgentKickOff, NoPlaceForOtherNumbersOrModes)
{
  Eigen::Vector3d pose(7, 7, 7);
  for (int unum : {-1, 0, 12, 99})
    EXPECT_FALSE(KraspAgent::kickOffPose(unum, Types::BEFORE_KICKOFF, 30, pose)) << unum;
  for (int mode : {0, int(Types::PLAY_ON), int(Types::KICKOFF_US), int(Types::GAME_OVER), 999})
    EXPECT_FALSE(KraspAgent::kickOffPose(5, mode, 30, pose)) << mode;
  EXPECT_EQ(Eigen::Vector3d(7, 7, 7), pose);
}

namespace {

class KraspAgentThink : public ::testing::Test
{
protected:
  void build(int unum)
  {
    // The old world goes first: it takes its singletons with it.
    agent.reset();
    body.reset();
    world.reset();
    now = 0;
    world.reset(new scripted::ScriptedWorld(unum >= 1 && unum <= 11 ? unum : 5));
    body.reset(new scripted::SensedBody(*world));
    testing::internal::CaptureStdout();
    agent.reset(new KraspAgent("KRASP", "", "localhost", 3100, unum));
    testing::internal::GetCapturedStdout();
    standing();
  }

  void standing() { body->setAccelerometer(Eigen::Vector3d(0, 0, 9.81)); }

  /// Lying on the back: the filtered and the raw reading agree, so the
  /// filter holds the value through the next cycles.
  void lying()
  {
    Eigen::Vector3d const a(-9.8, 0, 0.5);
    body->setFilteredAcceleration(*agent, a);
    body->setAccelerometer(a);
  }

  /// One cycle: the game state, then think; returns what the cycle queued
  /// for the server.
  std::string cycle(char const *playMode)
  {
    now += 0.02;
    world->setGame(now, now, playMode);
    dovu::AgentSocketComm &comm = dovu::Singleton<dovu::AgentSocketComm>::getInstance();
    std::string const before = comm.getQueueText();
    agent->think();
    std::string const after = comm.getQueueText();
    std::copy(lastJointVelocity, lastJointVelocity + 22, sent);
    body->follow();
    return after.substr(before.size() <= after.size() ? before.size() : 0);
  }

  std::unique_ptr<scripted::ScriptedWorld> world;
  std::unique_ptr<scripted::SensedBody> body;
  std::unique_ptr<KraspAgent> agent;
  double now = 0;
  /// The joint velocities the last cycle sent.
  double sent[22] = {};
};

} // namespace

TEST_F(KraspAgentThink, BeforeKickOffBeamsResetsTheWalkOnceScansAndRaisesTheArms)
{
  build(5);
  std::string const first = cycle("BeforeKickOff");
  EXPECT_NE(std::string::npos, first.find("(beam -6.5 0.5 0)")) << first;
  EXPECT_TRUE(agent->thinkState.walkInitialised);
  EXPECT_TRUE(agent->thinkState.readyToPlay);
  // The scan pans at full speed; both shoulder pitches go toward 90 degrees
  // with gain 200 (clamped at the joint speed limit from straight down).
  EXPECT_EQ(-AgentControl::maxJointVelocity, sent[Types::HEAD1]);
  EXPECT_EQ(AgentControl::maxJointVelocity, sent[Types::LARM1]);
  EXPECT_EQ(AgentControl::maxJointVelocity, sent[Types::RARM1]);
  EXPECT_EQ(0, agent->walkEngine.getStepCount());

  // The walk is not reset again: the engine's state carries on.
  agent->walkEngine.setStepPeriod(0.3);
  std::string const second = cycle("BeforeKickOff");
  EXPECT_NE(std::string::npos, second.find("(beam -6.5 0.5 0)")) << second;
  EXPECT_DOUBLE_EQ(0.3, agent->walkEngine.getStepPeriod());
}

TEST_F(KraspAgentThink, FallenFieldPlayerGetsUpBeforeItPlaysTheGoalkeeperKeepsItsRole)
{
  build(4);
  cycle("PlayOn");
  EXPECT_TRUE(agent->thinkState.readyToPlay);
  lying();
  cycle("PlayOn");
  EXPECT_FALSE(agent->thinkState.readyToPlay);
  EXPECT_FALSE(agent->thinkState.walkInitialised);
  // The get-up took the cycle: it switches the arms' fall reaction off.
  EXPECT_FALSE(agent->fallReactionEnabled);
  // A kick-off mode still beams and stands, fallen or not.
  std::string const kickOff = cycle("BeforeKickOff");
  EXPECT_NE(std::string::npos, kickOff.find("(beam -10.5 -3 0)")) << kickOff;
  EXPECT_FALSE(agent->thinkState.readyToPlay);

  build(1);
  lying();
  cycle("PlayOn");
  EXPECT_TRUE(agent->thinkState.readyToPlay);
  EXPECT_EQ(5, agent->goalieState.state);
}

TEST_F(KraspAgentThink, GoalModesSetReadyToPlayAgainAndBeamTheLyingPlayer)
{
  build(7);
  lying();
  cycle("PlayOn");
  ASSERT_FALSE(agent->thinkState.readyToPlay);
  std::string const goal = cycle("Goal_Left"); // the own team scored
  EXPECT_TRUE(agent->thinkState.readyToPlay);
  EXPECT_NE(std::string::npos, goal.find(Variant::alt ? "(beam -2 -0.3 0)" : "(beam -2 -0.3 0)")) << goal;
  // Lying in GOAL_US: the walk is reset and at once marked for the next cycle.
  EXPECT_FALSE(agent->thinkState.walkInitialised);
  std::string const theirs = cycle("Goal_Right");
  EXPECT_TRUE(agent->thinkState.readyToPlay);
  EXPECT_TRUE(agent->thinkState.walkInitialised);
  EXPECT_NE(std::string::npos, theirs.find(Variant::alt ? "(beam -2 -0.3 0)" : "(beam -4 -0.3 0)")) << theirs;
}

TEST_F(KraspAgentThink, NumbersTheServerNeverGivesPlayNoRoleButStillSendTheCycle)
{
  for (int unum : {0, 12})
  {
    SCOPED_TRACE(unum);
    build(unum);
    std::string const kickOff = cycle("BeforeKickOff");
    EXPECT_EQ(std::string::npos, kickOff.find("(beam")) << kickOff;
    std::string const play = cycle("PlayOn");
    // No role ran: the head is not commanded, yet the cycle's joint commands
    // (all 22, zeros included) went out.
    EXPECT_EQ(0.0, sent[Types::HEAD1]);
    EXPECT_NE(std::string::npos, play.find("he1")) << play;
  }
}

TEST_F(KraspAgentThink, AfterTheirGoalTheEngineStopsWithoutTheStepShaping)
{
  // Step commands left from open play, and a new step due at the next
  // shaping: a walk call would shape them toward rest; after their goal the
  // walk cycle alone stops the engine and the commands wait as they are.
  struct Case
  {
    char const *mode;
    bool shapes;
  };
  double const left[9] = {0.05, 0.05, 0.01, 0.03, 0.03, 0.02, 0.2, 0.16, 0.1};
  for (Case const c : {Case{"BeforeKickOff", true}, Case{"Goal_Left", true}, Case{"Goal_Right", false}})
  {
    SCOPED_TRACE(c.mode);
    build(7);
    cycle("PlayOn");
    std::copy(left, left + 9, agent->walkCommand);
    agent->walkShaping.started = true;
    agent->walkShaping.lastShapedStepCount = agent->walkEngine.getStepCount() + 5;
    agent->walkShaping.lastShapeTime = now;
    double const shapedAt = agent->walkShaping.lastShapeTime;
    cycle(c.mode);
    EXPECT_EQ(c.shapes, !std::equal(left, left + 9, agent->walkCommand));
    EXPECT_EQ(c.shapes, agent->walkShaping.lastShapeTime != shapedAt);
  }
}
