// Role dispatch by player number: the key each dispatcher plays for a player
// number and its entry of `roles`, which behaviour that key runs, and each
// dispatcher's get-up flag, also under the agent's think.

#include "skills/RoleBench.h"

#include "skills/KraspAgent.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using namespace rolebench;

enum class Dispatcher { Uniforms2to4, Uniforms5to6, Uniforms7to10, Uniform11 };

char const *name(Dispatcher d)
{
  switch (d)
  {
  case Dispatcher::Uniforms2to4: return "playUniforms2to4";
  case Dispatcher::Uniforms5to6: return "playUniforms5to6";
  case Dispatcher::Uniforms7to10: return "playUniforms7to10";
  case Dispatcher::Uniform11: return "playUniform11";
  }
  return "?";
}

void dispatch(Role &agent, Dispatcher d)
{
  switch (d)
  {
  case Dispatcher::Uniforms2to4: agent.playUniforms2to4(); break;
  case Dispatcher::Uniforms5to6: agent.playUniforms5to6(); break;
  case Dispatcher::Uniforms7to10: agent.playUniforms7to10(); break;
  case Dispatcher::Uniform11: agent.playUniform11(); break;
  }
}

/// The key the dispatcher's role choice picks (0: no role).
int chosenKey(Role const &agent, Dispatcher d)
{
  switch (d)
  {
  case Dispatcher::Uniforms2to4: return agent.defaultRoleKey(2, 4);
  case Dispatcher::Uniforms5to6: return agent.defaultRoleKey(5, 6);
  case Dispatcher::Uniforms7to10: return agent.defaultRoleKey(7, 10);
  case Dispatcher::Uniform11: return agent.heldRoleKey();
  }
  return -1;
}

bool &flag(Role &agent, Dispatcher d)
{
  switch (d)
  {
  case Dispatcher::Uniforms2to4: return agent.dispatchState.gettingUp2to4;
  case Dispatcher::Uniforms5to6: return agent.dispatchState.gettingUp5to6;
  case Dispatcher::Uniforms7to10: return agent.dispatchState.gettingUp7to10;
  case Dispatcher::Uniform11: break;
  }
  return agent.dispatchState.gettingUp11;
}

/// Which behaviour a call ran, as its traces show: the chaser notes its first
/// call, the goalkeeper simulates the ball's path, a positional role pans the
/// head at full speed (the other two track the ball slowly, as it lies ahead).
enum class Ran { Nothing, Chaser, Goalie, Positional, Other };

char const *name(Ran r)
{
  switch (r)
  {
  case Ran::Nothing: return "nothing";
  case Ran::Chaser: return "chaser";
  case Ran::Goalie: return "goalie";
  case Ran::Positional: return "positional";
  case Ran::Other: return "other commands";
  }
  return "?";
}

Ran observe(Role const &agent)
{
  if (agent.chaserState.started)
    return Ran::Chaser;
  if (!agent.goalieState.trajectory.pathPoints.empty())
    return Ran::Goalie;
  if (std::fabs(jointVelocityCommand[dovu::Types::HEAD1]) == 6.139544709740452)
    return Ran::Positional;
  return RoleBench::noJointCommand() ? Ran::Nothing : Ran::Other;
}

struct ChoiceCase
{
  Dispatcher dispatcher;
  int player;
  int roleKey;
  int key;
  Ran ran;
};

std::ostream &operator<<(std::ostream &os, ChoiceCase const &c)
{
  return os << name(c.dispatcher) << " player " << c.player << " roles " << c.roleKey;
}

class RoleChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(RoleChoice, PlaysTheKeyOfTheNumberOrOfRoles)
{
  ChoiceCase const &c = GetParam();
  // The bench's world needs a real player; the number under test is set after.
  RoleBench r(c.player >= 1 && c.player <= 11 ? c.player : 5);
  r.agent.playerNumber = c.player;
  std::fill(r.agent.roles, r.agent.roles + 11, 0);
  if (c.player >= 1 && c.player <= 11)
    r.agent.roles[c.player - 1] = c.roleKey;
  r.pose(-2, 0, 0);
  r.ball(-1, 0);
  r.fallen(false);
  r.mode("PlayOn");
  EXPECT_EQ(c.key, chosenKey(r.agent, c.dispatcher));
  RoleBench::clearJointCommands();
  dispatch(r.agent, c.dispatcher);
  EXPECT_STREQ(name(c.ran), name(observe(r.agent)));
}

INSTANTIATE_TEST_SUITE_P(
  Cases, RoleChoice,
  ::testing::Values(
    ChoiceCase{Dispatcher::Uniforms2to4, 4, 1, 1, Ran::Chaser},
    ChoiceCase{Dispatcher::Uniforms2to4, 4, 5, 5, Ran::Positional},
    // Any value but 1: the default key of the number, not the key in roles.
    ChoiceCase{Dispatcher::Uniforms2to4, 4, 2, 5, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms2to4, 4, 6, 5, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms2to4, 2, 0, 3, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms2to4, 3, 9, 4, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms5to6, 5, 7, 7, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms5to6, 6, 8, 8, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms5to6, 6, 1, 1, Ran::Chaser},
    ChoiceCase{Dispatcher::Uniforms7to10, 7, 9, 9, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms7to10, 8, 10, 10, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms7to10, 9, 11, 11, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms7to10, 10, 12, 12, Ran::Positional},
    ChoiceCase{Dispatcher::Uniforms7to10, 10, 1, 1, Ran::Chaser},
    // A number outside the dispatcher's list: nothing, unless it chases.
    ChoiceCase{Dispatcher::Uniforms5to6, 7, 9, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniforms5to6, 7, 1, 1, Ran::Chaser},
    ChoiceCase{Dispatcher::Uniforms2to4, 11, 4, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniforms7to10, 1, 2, 0, Ran::Nothing},
    // Player 11 plays the key roles holds for it.
    ChoiceCase{Dispatcher::Uniform11, 11, 2, 2, Ran::Goalie},
    ChoiceCase{Dispatcher::Uniform11, 11, 12, 12, Ran::Positional},
    ChoiceCase{Dispatcher::Uniform11, 11, 3, 3, Ran::Positional},
    ChoiceCase{Dispatcher::Uniform11, 11, 14, 14, Ran::Positional},
    ChoiceCase{Dispatcher::Uniform11, 11, 1, 1, Ran::Chaser},
    ChoiceCase{Dispatcher::Uniform11, 11, 6, 6, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, 11, 0, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, 11, 15, 15, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, 11, -7, -7, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, 11, INT_MIN, INT_MIN, Ran::Nothing},
    // A number outside 1 to 11 reads nothing and plays nothing.
    ChoiceCase{Dispatcher::Uniform11, 0, 0, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, 12, 0, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniform11, INT_MIN, 0, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniforms2to4, -1, 0, 0, Ran::Nothing},
    ChoiceCase{Dispatcher::Uniforms7to10, 100, 0, 0, Ran::Nothing}),
                         testsupport::PrintedName());

// ---- get-up flag ----------------------------------------------------------------

class GettingUp : public ::testing::TestWithParam<std::pair<Dispatcher, int>>
{
};

TEST_P(GettingUp, RunsTheGetUpUntilItFinishesThenPlaysAgain)
{
  Dispatcher const d = GetParam().first;
  int const player = GetParam().second;
  RoleBench r(player);
  r.agent.roles[player - 1] = 1; // the chaser notes its first call
  r.pose(-2, 0, 0);
  r.ball(-1, 0);
  r.mode("PlayOn");

  struct Call
  {
    char const *what;
    bool lying;
    /// The get-up is in its last step and finishes in this call.
    bool getUpFinishes;
    bool flagAfter;
    bool getUpRan;
    bool rolePlayed;
  };
  Call const calls[] = {
    {"standing", false, false, false, false, true},
    {"falls: get-up in the same call", true, false, true, true, false},
    {"still lying", true, false, true, true, false},
    {"standing again, get-up not done", false, false, true, true, false},
    {"get-up finishes", false, true, false, true, false},
    {"plays again", false, false, false, false, true},
  };
  for (Call const &c : calls)
  {
    SCOPED_TRACE(c.what);
    r.fallen(c.lying);
    r.agent.fallReactionEnabled = true; // the get-up clears it, and sets it when done
    r.agent.chaserState.started = false;
    if (c.getUpFinishes)
      r.agent.getUpState.getUp = 5;
    r.mode("PlayOn");
    dispatch(r.agent, d);
    EXPECT_EQ(c.flagAfter, flag(r.agent, d));
    bool const getUpRan = c.getUpFinishes ? r.agent.getUpState.getUp == 0 : !r.agent.fallReactionEnabled;
    EXPECT_EQ(c.getUpRan, getUpRan);
    EXPECT_EQ(c.rolePlayed, r.agent.chaserState.started);
  }
  // The other dispatchers' flags are their own.
  for (Dispatcher other : {Dispatcher::Uniforms2to4, Dispatcher::Uniforms5to6, Dispatcher::Uniforms7to10,
                           Dispatcher::Uniform11})
  {
    if (other != d)
    {
      EXPECT_FALSE(flag(r.agent, other));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dispatchers, GettingUp,
                         ::testing::Values(std::make_pair(Dispatcher::Uniforms2to4, 3),
                                           std::make_pair(Dispatcher::Uniforms5to6, 6),
                                           std::make_pair(Dispatcher::Uniforms7to10, 9),
                                           std::make_pair(Dispatcher::Uniform11, 11)),
                         [](::testing::TestParamInfo<std::pair<Dispatcher, int>> const &info) {
                           return testsupport::caseName(std::string(name(info.param.first)) + " player " +
                                                        std::to_string(info.param.second));
                         });

TEST(GettingUpFlag, KeepsItsValueWhateverTheRoleOrPlayMode)
{
  RoleBench r(4);
  r.fallen(true);
  r.mode("PlayOn");
  r.agent.playUniforms2to4();
  ASSERT_TRUE(r.agent.dispatchState.gettingUp2to4);
  // Standing, another role, another play mode, a long pause: still getting up.
  r.fallen(false);
  r.agent.roles[3] = 1;
  r.now += 30;
  r.mode("KickIn_Right");
  r.agent.playUniforms2to4();
  EXPECT_TRUE(r.agent.dispatchState.gettingUp2to4);
  EXPECT_FALSE(r.agent.chaserState.started);
}

} // namespace

// ---- under think ----------------------------------------------------------------

namespace {

TEST(DispatchUnderThink, AFallenFieldPlayerIsHeldInTheGetUpByThinkItself)
{
  scripted::ScriptedWorld world(4);
  scripted::SensedBody body(world);
  KraspAgent agent("KRASP", "", "localhost", 3100, 4);
  world.localizer().setPose(-5, 2, 0);
  world.localizer().see(dovu::Types::BALL, V3(0, 0, ballHeight));
  double now = 0.02;
  auto cycle = [&] {
    now += 0.02;
    world.setGame(now, 100 + now, "PlayOn");
    agent.think();
  };
  // Lying on the back until the filtered reading says so.
  body.setAccelerometer(V3(10.5, 0, 0));
  for (int i = 0; i < 40 && !agent.isFallen(); ++i)
    cycle();
  ASSERT_TRUE(agent.isFallen());
  for (int i = 0; i < 5; ++i)
    cycle();
  EXPECT_FALSE(agent.thinkState.readyToPlay);
  // Standing again, the get-up done: the dispatcher plays at once.
  body.setAccelerometer(V3(0, 0, 9.81));
  for (int i = 0; i < 60 && agent.isFallen(); ++i)
    cycle();
  ASSERT_FALSE(agent.isFallen());
  agent.getUpState.getUp = 5;
  cycle();
  EXPECT_TRUE(agent.thinkState.readyToPlay);
  cycle();
  EXPECT_FALSE(agent.dispatchState.gettingUp2to4);
  EXPECT_TRUE(agent.fallReactionEnabled); // no get-up ran in the dispatcher
}

} // namespace
