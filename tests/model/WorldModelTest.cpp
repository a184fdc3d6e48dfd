// The world model: configuration, cycle counting, side, play modes, score
// and kick-off, fed by real perception messages through the Cochlea and
// the server-driven clock.

#include "model/WorldModel.h"

#include "model/Types.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/MessageText.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

using dovu::Clock;
using dovu::Cochlea;
using dovu::Conf;
using dovu::Singleton;
using dovu::Types;
using dovu::WorldModel;

namespace {

using testsupport::parseMessage;

// A configuration document with the given elements under parameters.
std::string writeConf(std::string const &parameters)
{
  // The process id plus a per-process counter gives each written configuration its own path in the
  // shared temporary directory.
  static int count = 0;
  std::string path = testing::TempDir() + "worldmodel-conf-" + std::to_string(::getpid()) + "-" +
                     std::to_string(count++) + ".xml";
  std::ofstream out(path);
  // Parameters are inserted verbatim. An empty string gives a configuration with no parameters, so
  // every value takes its default.
  out << "<?xml version=\"1.0\"?>\n<conf><parameters>" << parameters << "</parameters></conf>\n";
  return path;
}

void installConf(std::string const &parameters)
{
  std::string path = writeConf(parameters);
  // The file is deleted as soon as the Conf is built. Later readers, such as each world model
  // construction, see only what Conf loaded then.
  Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf(path)));
  std::remove(path.c_str());
}

class WorldModelTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Conf comes first because the world model reads it during construction, and the world model
    // comes last, after the Cochlea and clock it updates from.
    installConf("");
    Singleton<Cochlea>::initialize();
    Singleton<Cochlea>::getInstance().setTeamName("Krasp");
    Singleton<Clock>::initialize<dovu::RC3DClock>();
    Singleton<WorldModel>::initialize();
  }
  void TearDown() override
  {
    // Torn down in reverse order of construction.
    Singleton<WorldModel>::destroy();
    Singleton<Clock>::destroy();
    Singleton<Cochlea>::destroy();
    Singleton<Conf>::destroy();
  }

  // One pass of the main loop's perception steps.
  void step(std::string const &message)
  {
    // Text that does not parse fails the current test instead of feeding an empty tree onward.
    dovu::rf<dovu::Predicate> root = parseMessage(message);
    ASSERT_TRUE(root) << message;
    // The main loop's order: the Cochlea stores the perceived values, the clock takes its time
    // from them, and the world model then reads both for the cycle.
    Singleton<Cochlea>::getInstance().update(root);
    Singleton<Clock>::getInstance().update();
    wm().update();
  }

  // One pass from a store set directly, as a hostile message could leave
  // it: the values given, freshly stamped at server time t.
  void storedStep(double t, std::initializer_list<std::pair<Cochlea::InfoID, double>> values)
  {
    // iNow is written first, and every value carries the same stamp t, so all of them are fresh
    // for this cycle. Each scalar sits in the first component of a Vector4d.
    cochlea().setInfo(Cochlea::iNow, Eigen::Vector4d(t, 0, 0, 0), t);
    for (auto const &value : values)
      cochlea().setInfo(value.first, Eigen::Vector4d(value.second, 0, 0, 0), t);
    Singleton<Clock>::getInstance().update();
    wm().update();
  }

  // A message at server time t with the given game state.
  void state(double t, std::string const &gameState)
  {
    // For example, state(0.02, "(pm PlayOn)") sends "(time (now 0.020000))(GS (pm PlayOn))", since
    // std::to_string writes six decimals.
    step("(time (now " + std::to_string(t) + "))(GS " + gameState + ")");
  }

  WorldModel &wm() { return Singleton<WorldModel>::getInstance(); }
  Cochlea &cochlea() { return Singleton<Cochlea>::getInstance(); }
};

// Before any message, the side is 2 (neither LEFT 0 nor RIGHT 1) and the first time is -1. The
// game time delta starts at 0.04, and the play mode at 0.
TEST_F(WorldModelTest, StartsWithDefaults)
{
  EXPECT_EQ(0.0, wm().getTime());
  EXPECT_EQ(0.0, wm().getGameTime());
  EXPECT_EQ(0.04, wm().getGameTimeDelta());
  EXPECT_EQ(0, wm().getPlayMode());
  EXPECT_EQ(2, wm().getTeamSide());
  EXPECT_EQ(0, wm().getGoalsUs());
  EXPECT_EQ(0, wm().getGoalsThem());
  EXPECT_EQ(-1.0, wm().getFirstTime());
  EXPECT_EQ(0u, wm().getCycleCount());
  EXPECT_FALSE(wm().getKickOff());
  EXPECT_TRUE(wm().getHalfTimeRestart());
  EXPECT_EQ(0.042, wm().getBallRadius());
  EXPECT_EQ(30.0, wm().getFieldLength());
  EXPECT_EQ(20.0, wm().getFieldWidth());
  EXPECT_EQ(2.1, wm().getGoalWidth());
  EXPECT_EQ(0.8, wm().getGoalHeight());
  EXPECT_EQ(1.8, wm().getPenaltyXLength());
  EXPECT_EQ(3.9, wm().getPenaltyYLength());
  EXPECT_EQ(11, wm().getNumberOfPlayers());
}

TEST_F(WorldModelTest, ReadsTheFieldFromTheConfiguration)
{
  // installConf only replaces Conf, so the world model is built again to read it. The ball radius
  // is not among these parameters and keeps 0.042.
  installConf("<field><fieldlength>9</fieldlength><fieldwidth>6</fieldwidth></field>"
              "<goalwidth>1.4</goalwidth><goalheight>0.5</goalheight><penaltyxlength>0.6</penaltyxlength>"
              "<penaltyylength>2.2</penaltyylength><numberofplayers>3</numberofplayers>"
              "<halftimerestart>0</halftimerestart>");
  Singleton<WorldModel>::initialize();
  EXPECT_EQ(9.0, wm().getFieldLength());
  EXPECT_EQ(6.0, wm().getFieldWidth());
  EXPECT_EQ(1.4, wm().getGoalWidth());
  EXPECT_EQ(0.5, wm().getGoalHeight());
  EXPECT_EQ(0.6, wm().getPenaltyXLength());
  EXPECT_EQ(2.2, wm().getPenaltyYLength());
  EXPECT_EQ(3, wm().getNumberOfPlayers());
  EXPECT_FALSE(wm().getHalfTimeRestart());
  EXPECT_EQ(0.042, wm().getBallRadius());
}

TEST_F(WorldModelTest, HalfTimeRestartOnlyForOne)
{
  struct Case
  {
    char const *parameters;
    bool restart;
  } const cases[] = {
    {"", true},
    {"<halftimerestart>1</halftimerestart>", true},
    {"<halftimerestart>0</halftimerestart>", false},
    {"<halftimerestart>2</halftimerestart>", false},
    {"<halftimerestart>-1</halftimerestart>", false},
  };
  for (auto const &entry : cases)
  {
    installConf(entry.parameters);
    Singleton<WorldModel>::initialize();
    EXPECT_EQ(entry.restart, wm().getHalfTimeRestart()) << entry.parameters;
  }
}

TEST_F(WorldModelTest, ConfigurationOutOfRangeEndsStartUp)
{
  struct Case
  {
    char const *parameters;
    char const *message; // null: accepted
  } const cases[] = {
    {"<numberofplayers>0</numberofplayers>", "(WorldModel::WorldModel) /numberofplayers must lie in 1 to 11, not 0"},
    {"<numberofplayers>12</numberofplayers>", "(WorldModel::WorldModel) /numberofplayers must lie in 1 to 11, not 12"},
    {"<numberofplayers>-3</numberofplayers>", "(WorldModel::WorldModel) /numberofplayers must lie in 1 to 11, not -3"},
    {"<numberofplayers>1</numberofplayers>", nullptr},
    {"<numberofplayers>11</numberofplayers>", nullptr},
    {"<fieldlength>0</fieldlength>", "(WorldModel::WorldModel) /fieldlength must be a positive number of metres, not 0"},
    {"<fieldlength>-30</fieldlength>", "(WorldModel::WorldModel) /fieldlength must be a positive number of metres, not -30"},
    {"<fieldwidth>-1</fieldwidth>", "(WorldModel::WorldModel) /fieldwidth must be a positive number of metres, not -1"},
    {"<goalwidth>0</goalwidth>", "(WorldModel::WorldModel) /goalwidth must be a positive number of metres, not 0"},
    {"<goalheight>-0.5</goalheight>", "(WorldModel::WorldModel) /goalheight must be a positive number of metres, not -0.5"},
    {"<penaltyxlength>0</penaltyxlength>", "(WorldModel::WorldModel) /penaltyxlength must be a positive number of metres, not 0"},
    {"<penaltyylength>-2</penaltyylength>", "(WorldModel::WorldModel) /penaltyylength must be a positive number of metres, not -2"},
    {"<fieldlength>0.001</fieldlength>", nullptr},
  };
  for (auto const &entry : cases)
  {
    installConf(entry.parameters);
    if (!entry.message)
    {
      EXPECT_NO_THROW(Singleton<WorldModel>::initialize()) << entry.parameters;
      continue;
    }
    // Rejection raises an error naming the constructor and the element path, with the offending
    // value as written.
    EXPECT_EQ(entry.message, testsupport::errorText([] { Singleton<WorldModel>::initialize(); }))
        << entry.parameters;
  }
}

// Built with no Conf singleton, the world model raises the singleton's initialization error.
TEST_F(WorldModelTest, NeedsTheConfiguration)
{
  Singleton<Conf>::destroy();
  EXPECT_EQ("A Singleton<PN4dovu4ConfE> must be initialized before use. Call initialize first.",
            testsupport::errorText([] { WorldModel model; }));
}

// mapPlayMode is static, so no world model is needed. Side 0 is left, 1 right and 2 unknown. With
// the side unknown, each side-specific mode takes the THEM form. Modes without a side, and modes
// already in the US or THEM form, pass through.
TEST(WorldModelMapping, PlayModesInTheUsThemForm)
{
  struct Case
  {
    int server, left, right, unknown; // the mode for a team on the left, the right, no side yet
  } const cases[] = {
    {Types::KICKOFF_LEFT, Types::KICKOFF_US, Types::KICKOFF_THEM, Types::KICKOFF_THEM},
    {Types::KICKOFF_RIGHT, Types::KICKOFF_THEM, Types::KICKOFF_US, Types::KICKOFF_THEM},
    {Types::FREEKICK_LEFT, Types::FREEKICK_US, Types::FREEKICK_THEM, Types::FREEKICK_THEM},
    {Types::FREEKICK_RIGHT, Types::FREEKICK_THEM, Types::FREEKICK_US, Types::FREEKICK_THEM},
    {Types::GOAL_LEFT, Types::GOAL_US, Types::GOAL_THEM, Types::GOAL_THEM},
    {Types::GOAL_RIGHT, Types::GOAL_THEM, Types::GOAL_US, Types::GOAL_THEM},
    {Types::GOAL_KICK_LEFT, Types::GOAL_KICK_US, Types::GOAL_KICK_THEM, Types::GOAL_KICK_THEM},
    {Types::GOAL_KICK_RIGHT, Types::GOAL_KICK_THEM, Types::GOAL_KICK_US, Types::GOAL_KICK_THEM},
    {Types::CORNER_KICK_LEFT, Types::CORNER_KICK_US, Types::CORNER_KICK_THEM, Types::CORNER_KICK_THEM},
    {Types::CORNER_KICK_RIGHT, Types::CORNER_KICK_THEM, Types::CORNER_KICK_US, Types::CORNER_KICK_THEM},
    {Types::KICKIN_LEFT, Types::KICKIN_US, Types::KICKIN_THEM, Types::KICKIN_THEM},
    {Types::KICKIN_RIGHT, Types::KICKIN_THEM, Types::KICKIN_US, Types::KICKIN_THEM},
    {Types::BEFORE_KICKOFF, Types::BEFORE_KICKOFF, Types::BEFORE_KICKOFF, Types::BEFORE_KICKOFF},
    {Types::PLAY_ON, Types::PLAY_ON, Types::PLAY_ON, Types::PLAY_ON},
    {Types::GAME_OVER, Types::GAME_OVER, Types::GAME_OVER, Types::GAME_OVER},
    {Types::GOAL_US, Types::GOAL_US, Types::GOAL_US, Types::GOAL_US},
  };
  for (auto const &entry : cases)
  {
    EXPECT_EQ(entry.left, WorldModel::mapPlayMode(entry.server, 0)) << entry.server;
    EXPECT_EQ(entry.right, WorldModel::mapPlayMode(entry.server, 1)) << entry.server;
    EXPECT_EQ(entry.unknown, WorldModel::mapPlayMode(entry.server, 2)) << entry.server;
  }
}

// The first message carries no team, so the side stays 2. Once a side is set, a later team value
// is ignored.
TEST_F(WorldModelTest, SideTakenOnceFromAFreshValue)
{
  state(0.02, "(pm BeforeKickOff)");
  EXPECT_EQ(2, wm().getTeamSide());
  state(0.04, "(unum 3) (team right) (pm BeforeKickOff)");
  EXPECT_EQ(Types::RIGHT, wm().getTeamSide());
  state(0.06, "(team left)");
  EXPECT_EQ(Types::RIGHT, wm().getTeamSide());
}

TEST_F(WorldModelTest, PlayModeForOurSide)
{
  // On the left, KickOff_Right becomes KICKOFF_THEM.
  state(0.02, "(team left) (pm KickOff_Right)");
  EXPECT_EQ(Types::KICKOFF_THEM, wm().getPlayMode());
  state(0.04, "(pm KickOff_Left)");
  EXPECT_EQ(Types::KICKOFF_US, wm().getPlayMode());
  // The previous play mode is the one held before the last change.
  EXPECT_EQ(Types::KICKOFF_THEM, wm().getPrevPlayMode());
  // A message without a play mode leaves it.
  state(0.06, "(t 3)");
  EXPECT_EQ(Types::KICKOFF_US, wm().getPlayMode());
  EXPECT_EQ(Types::KICKOFF_THEM, wm().getPrevPlayMode());
  // An unknown mode name reads as 0: not carried.
  state(0.08, "(pm GameOver)");
  EXPECT_EQ(Types::KICKOFF_US, wm().getPlayMode());
}

// Three cycles of Goal_Right in a row count one goal, because a goal counts on the change into the
// goal mode. After PlayOn, a new Goal_Right counts again. As the right team, Goal_Right is our
// goal.
TEST_F(WorldModelTest, EachGoalCountsOnce)
{
  state(0.02, "(team right) (pm PlayOn)");
  for (double t : {0.04, 0.06, 0.08})
    state(t, "(pm Goal_Right)");
  EXPECT_EQ(1, wm().getGoalsUs());
  EXPECT_EQ(0, wm().getGoalsThem());
  state(0.10, "(pm PlayOn)");
  state(0.12, "(pm Goal_Right)");
  EXPECT_EQ(2, wm().getGoalsUs());
  state(0.14, "(pm Goal_Left)");
  EXPECT_EQ(1, wm().getGoalsThem());
  EXPECT_TRUE(wm().getKickOff()); // after their goal we kick off
}

// With no side yet, Goal_Left reads as GOAL_THEM and is counted against us. When the side becomes
// left, the same server mode turns into GOAL_US. That is a change of mode, so one goal is added
// for us and the earlier count is kept.
TEST_F(WorldModelTest, ModeBeforeTheSideIsTheirs)
{
  state(0.02, "(pm Goal_Left)");
  EXPECT_EQ(Types::GOAL_THEM, wm().getPlayMode());
  EXPECT_EQ(1, wm().getGoalsThem());
  EXPECT_EQ(0, wm().getGoalsUs());
  state(0.04, "(team left) (pm Goal_Left)");
  EXPECT_EQ(Types::LEFT, wm().getTeamSide());
  EXPECT_EQ(Types::GOAL_US, wm().getPlayMode());
  EXPECT_EQ(1, wm().getGoalsUs());
}

// A game time of 0 is treated as absent. The delta keeps its 0.04 default, and after t 5 a later t
// 0 leaves 5. Going from 5 to 5.5 sets the previous time to 5 and the delta to 0.5.
TEST_F(WorldModelTest, GameTimeZeroIsNotTaken)
{
  state(0.02, "(t 0)");
  EXPECT_EQ(0.0, wm().getGameTime());
  EXPECT_EQ(0.04, wm().getGameTimeDelta());
  state(0.04, "(t 5)");
  state(0.06, "(t 0)");
  EXPECT_EQ(5.0, wm().getGameTime());
  state(0.08, "(t 5.5)");
  EXPECT_EQ(5.5, wm().getGameTime());
  EXPECT_EQ(5.0, wm().getPrevGameTime());
  EXPECT_EQ(0.5, wm().getGameTimeDelta());
}

// The first cycle also fixes the first time, which later cycles leave at 0.02.
TEST_F(WorldModelTest, CyclesCountDistinctServerTimes)
{
  state(0.02, "(pm BeforeKickOff)");
  EXPECT_EQ(1u, wm().getCycleCount());
  EXPECT_EQ(0.02, wm().getTime());
  EXPECT_EQ(0.02, wm().getFirstTime());
  // The same time again: no new cycle and the message is not taken.
  state(0.02, "(pm PlayOn)");
  EXPECT_EQ(1u, wm().getCycleCount());
  EXPECT_EQ(Types::BEFORE_KICKOFF, wm().getPlayMode());
  // No time at all: the clock keeps its time.
  step("(GS (pm PlayOn))");
  EXPECT_EQ(1u, wm().getCycleCount());
  state(0.04, "(pm PlayOn)");
  EXPECT_EQ(2u, wm().getCycleCount());
  EXPECT_EQ(Types::PLAY_ON, wm().getPlayMode());
  EXPECT_EQ(0.04, wm().getTime());
  EXPECT_EQ(0.02, wm().getFirstTime());
}

TEST_F(WorldModelTest, UnreadableTimesAreNoCycles)
{
  // None of these time texts counts as a server time: not-a-number, infinity, the hexadecimal
  // form, or an out-of-range exponent. So none starts a cycle, and their play modes are not taken.
  state(0.02, "(pm BeforeKickOff)");
  for (char const *time : {"nan", "inf", "-nan", "0x1p4", "1e999"})
    step(std::string("(time (now ") + time + "))(GS (pm PlayOn))");
  EXPECT_EQ(1u, wm().getCycleCount());
  EXPECT_EQ(Types::BEFORE_KICKOFF, wm().getPlayMode());
}

TEST_F(WorldModelTest, RealMessagesOfOneGame)
{
  // Each of the 200 lines carries its own server time, so each is one cycle. The game ends up
  // before kick-off on the left with the kick-off ours, and the first time of 0.24 comes from the
  // file.
  auto path = testpaths::data("server-messages.txt");
  std::ifstream in(path);
  std::string line;
  unsigned messages = 0;
  while (std::getline(in, line))
  {
    step(line);
    ++messages;
  }
  ASSERT_EQ(200u, messages);
  EXPECT_EQ(200u, wm().getCycleCount());
  EXPECT_EQ(Types::LEFT, wm().getTeamSide());
  EXPECT_EQ(Types::BEFORE_KICKOFF, wm().getPlayMode());
  EXPECT_EQ(0.24, wm().getFirstTime());
  EXPECT_TRUE(wm().getKickOff());
}

TEST_F(WorldModelTest, OnlySidesAndModesOfTheTable)
{
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  // The only sides accepted are exactly 0 and 1. Modes must be whole numbers inside the table's 0
  // to 27, so fractions, out-of-range and non-finite values are refused.
  double const badSides[] = {2.0, 5.0, -1.0, 0.5, 1.5, 99.0, nan, inf, -inf};
  double const badModes[] = {-1.0, 0.5, 2.5, 28.0, 99.0, -6.0, 1e300, nan, inf};
  state(0.02, "(pm PlayOn)");
  cochlea().setInfo(Cochlea::iPlayMode, Eigen::Vector4d::Zero(), 0.02);
  double t = 0.02;
  for (double value : badSides)
  {
    t += 0.02;
    storedStep(t, {{Cochlea::iTeam, value}});
    EXPECT_EQ(2, wm().getTeamSide()) << value;
  }
  for (double value : badModes)
  {
    t += 0.02;
    storedStep(t, {{Cochlea::iPlayMode, value}});
    EXPECT_EQ(Types::PLAY_ON, wm().getPlayMode()) << value;
    // A refused mode is no change, so the previous mode stays at its initial 0.
    EXPECT_EQ(0, wm().getPrevPlayMode()) << value;
  }
  // Each stored step still counts as a cycle even though its value is refused: 1 + 9 + 9 = 19.
  EXPECT_EQ(1 + std::size(badSides) + std::size(badModes), wm().getCycleCount());
  // The checks let real values through.
  t += 0.02;
  // Side 1 is right, so GOAL_RIGHT reads as GOAL_US.
  storedStep(t, {{Cochlea::iTeam, 1}, {Cochlea::iPlayMode, Types::GOAL_RIGHT}});
  EXPECT_EQ(Types::RIGHT, wm().getTeamSide());
  EXPECT_EQ(Types::GOAL_US, wm().getPlayMode());
}

TEST_F(WorldModelTest, KickOffBeforeTheKickOff)
{
  struct Case
  {
    bool restart;
    char const *side; // null: not yet known
    double gameTime;  // 0: none carried
    bool kickOff;
  } const cases[] = {
    {true, "left", 0, true},      {true, "left", 0.5, true},     {true, "left", 250, false},
    {true, "left", 300.5, true},  {true, "left", 300, true},     {true, "left", 301, true},
    {true, "left", 301.5, false}, {true, "left", 180.5, true},   {true, "left", 179.9, false},
    {true, "right", 0, false},    {true, "right", 300.5, false}, {true, nullptr, 0, false},
    {false, "left", 0, true},     {false, "left", 5, false},     {false, "right", 300, true},
    {false, "right", 0, false},   {false, nullptr, 0, false},    {false, nullptr, 300, false},
  };
  for (auto const &entry : cases)
  {
    // The Conf, clock and world model are all built again for each case. The fresh clock is needed
    // because every case sends server time 1.0, and a repeated time would not count as a new
    // cycle.
    installConf(entry.restart ? "" : "<halftimerestart>0</halftimerestart>");
    Singleton<Clock>::initialize<dovu::RC3DClock>();
    Singleton<WorldModel>::initialize();
    std::string gs = "(pm BeforeKickOff)";
    if (entry.side)
      gs += std::string(" (team ") + entry.side + ")";
    // A game time of 0 is simply left out, which matches how the world model ignores t 0.
    if (entry.gameTime != 0)
      gs += " (t " + std::to_string(entry.gameTime) + ")";
    state(1.0, gs);
    EXPECT_EQ(entry.kickOff, wm().getKickOff())
      << entry.restart << " " << (entry.side ? entry.side : "?") << " " << entry.gameTime;
  }
}

// The kick-off flag changes only in BeforeKickOff. Their goal sets it; it survives PlayOn;
// BeforeKickOff at game time 250 clears it. KickOff_Left leaves it clear even though that kick-off
// is ours.
TEST_F(WorldModelTest, KickOffKeptInOtherModes)
{
  state(0.02, "(team left) (pm Goal_Right)");
  EXPECT_TRUE(wm().getKickOff());
  state(0.04, "(pm PlayOn)");
  EXPECT_TRUE(wm().getKickOff());
  state(0.06, "(t 250) (pm BeforeKickOff)");
  EXPECT_FALSE(wm().getKickOff());
  state(0.08, "(pm KickOff_Left)");
  EXPECT_FALSE(wm().getKickOff());
}

} // namespace
