/*
 * Checks the Types enums and classifiers. Each name lookup is compared with an independent table,
 * and spot checks confirm the enumerator values. Opponent and flag tests must work from fixed id
 * ranges with no world model present. Teammate, player, keeper and unum queries read the team size
 * from the world model singleton: without it they raise the singleton error, unless an id is
 * rejected first. The fixture builds Conf, then the world model, from a test configuration.
 * Invalid unums write one stderr line each, which is captured and compared exactly.
 */
#include "model/Types.h"

#include "model/AgentModel.h"
#include "model/WorldModel.h"
#include "runtime/Conf.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using dovu::Types;

// An independent transcription of every name table, in value order.
std::vector<std::string> const objectNames = {
    "BALL", "TEAMMATE1", "TEAMMATE2", "TEAMMATE3", "TEAMMATE4", "TEAMMATE5", "TEAMMATE6", "TEAMMATE7",
    "TEAMMATE8", "TEAMMATE9", "TEAMMATE10", "TEAMMATE11", "OPPONENT1", "OPPONENT2", "OPPONENT3",
    "OPPONENT4", "OPPONENT5", "OPPONENT6", "OPPONENT7", "OPPONENT8", "OPPONENT9", "OPPONENT10",
    "OPPONENT11", "FLAG1US", "FLAG2US", "FLAG1THEM", "FLAG2THEM", "GOAL1US", "GOAL2US", "GOAL1THEM",
    "GOAL2THEM", "???", "NOBJECTS"};
// Twenty-two joints before the NJOINTS sentinel, matching getNumberOfJoints below.
std::vector<std::string> const jointNames = {
    "HEAD1", "HEAD2", "LLEG1", "LLEG2", "LLEG3", "LLEG4", "LLEG5", "LLEG6", "RLEG1", "RLEG2", "RLEG3", "RLEG4",
    "RLEG5", "RLEG6", "LARM1", "LARM2", "LARM3", "LARM4", "RARM1", "RARM2", "RARM3", "RARM4", "NJOINTS"};
std::vector<std::string> const jointTypeNames = {"???", "UNIVERSAL_JOINT", "HINGE_JOINT", "TORQUE_JOINT",
                                                 "JOINTTYPE"};
std::vector<std::string> const bodyPartNames = {
    "HEAD", "NECK", "TORSO", "LOWERTORSO", "LSHOULDER", "LUPPERARM", "LELBOW", "LLOWERARM", "LHAND1", "LHAND2",
    "RSHOULDER", "RUPPERARM", "RELBOW", "RLOWERARM", "RHAND1", "RHAND2", "LHIP1", "LHIP2", "LUPPERLEG",
    "LLOWERLEG", "LANKLE", "LFOOT", "RHIP1", "RHIP2", "RUPPERLEG", "RLOWERLEG", "RANKLE", "RFOOT", "NBODYPARTS"};
std::vector<std::string> const playModeNames = {
    "???", "BEFORE_KICKOFF", "KICKOFF_LEFT", "KICKOFF_RIGHT", "KICKOFF_US", "KICKOFF_THEM", "PLAY_ON",
    "FREEKICK_LEFT", "FREEKICK_RIGHT", "FREEKICK_US", "FREEKICK_THEM", "GOAL_LEFT", "GOAL_RIGHT", "GOAL_US",
    "GOAL_THEM", "GOAL_KICK_LEFT", "GOAL_KICK_RIGHT", "GOAL_KICK_US", "GOAL_KICK_THEM", "CORNER_KICK_LEFT",
    "CORNER_KICK_RIGHT", "CORNER_KICK_US", "CORNER_KICK_THEM", "KICKIN_LEFT", "KICKIN_RIGHT", "KICKIN_US",
    "KICKIN_THEM", "GAME_OVER"};
std::vector<std::string> const sideNames = {"LEFT", "RIGHT"};

// Name of value v, for any int; "???" past the table's end and before 0.
template <class Enum>
void expectNames(std::vector<std::string> const &names, std::string (*name)(Enum), char const *what)
{
  // Every in-table value, including a trailing sentinel such as NOBJECTS or NJOINTS, must give its
  // own name.
  for (int v = 0; v < static_cast<int>(names.size()); ++v)
    EXPECT_EQ(names[v], name(static_cast<Enum>(v))) << what << " " << v;
  for (int v : {-1, static_cast<int>(names.size()), static_cast<int>(names.size()) + 1, 1000, INT_MIN, INT_MAX})
    EXPECT_EQ("???", name(static_cast<Enum>(v))) << what << " " << v;
}

TEST(TypesNames, EveryValueHasItsEnumeratorNameOrQuestionMarks)
{
  // Each getter is taken as a function pointer, so it must be a static function taking the enum by
  // value and returning std::string.
  expectNames(objectNames, &Types::getObjectName, "object");
  expectNames(jointNames, &Types::getJointName, "joint");
  expectNames(jointTypeNames, &Types::getJointTypeName, "joint type");
  expectNames(bodyPartNames, &Types::getBodyPartName, "body part");
  expectNames(playModeNames, &Types::getPlayModeName, "play mode");
  expectNames(sideNames, &Types::getSideName, "side");
}

TEST(TypesNames, EnumeratorsHaveTheirValues)
{
  struct Case
  {
    int value;
    int expected;
  };
  Case const cases[] = {
      {Types::BALL, 0},         {Types::TEAMMATE11, 11},   {Types::OPPONENT1, 12},       {Types::OPPONENT11, 22},
      {Types::FLAG1US, 23},     {Types::GOAL2THEM, 30},    {Types::NOBJECTS, 32},        {Types::RLEG1, 8},
      {Types::LARM1, 14},       {Types::NJOINTS, 22},      {Types::UNIVERSAL_JOINT, 1},  {Types::JOINTTYPE, 4},
      {Types::LHIP1, 16},       {Types::NBODYPARTS, 28},   {Types::BEFORE_KICKOFF, 1},   {Types::PLAY_ON, 6},
      {Types::GOAL_KICK_US, 17}, {Types::GAME_OVER, 27},   {Types::LEFT, 0},             {Types::RIGHT, 1},
  };
  for (auto const &c : cases)
    EXPECT_EQ(c.expected, c.value);
  EXPECT_EQ(22, Types::getNumberOfJoints());
}

TEST(TypesClassifiers, OpponentsFlagsAndTheirNumbersNeedNoWorldModel)
{
  // The world model is removed first, so none of these classifiers may consult it. Opponents are
  // ids 12 to 22 and map to unum id - 11; 12 gives unum 1, the keeper.
  dovu::SWorldModel::destroy();
  for (int id = -2; id <= 40; ++id)
  {
    EXPECT_EQ(id >= 12 && id <= 22, Types::isOpponent(id)) << id;
    if (id >= 12 && id <= 22)
    {
      EXPECT_EQ(id - 11, Types::getUnum(id)) << id;
      EXPECT_EQ(id == 12, Types::isKeeper(id)) << id;
    }
  }
  // isFlag takes unsigned ids. Only 23 to 26 are flags, and the largest unsigned value must not
  // wrap into that range.
  for (unsigned id : {0u, 22u, 23u, 24u, 25u, 26u, 27u, 30u, 31u, 4294967295u})
    EXPECT_EQ(id >= 23 && id <= 26, Types::isFlag(id)) << id;
  // Ids below 1 are no teammates, whatever the world model says.
  EXPECT_EQ(-1, Types::getUnum(0));
  // Zero and negative ids give unum -1 without consulting the world model.
  EXPECT_EQ(-1, Types::getUnum(-5));
  EXPECT_FALSE(Types::isTeamMate(0));
  EXPECT_FALSE(Types::isPlayer(0));
  EXPECT_FALSE(Types::isKeeper(0));
}

TEST(TypesClassifiers, UnumLookupsReportInvalidNumbers)
{
  dovu::SWorldModel::destroy();
  struct Case
  {
    unsigned unum;
    Types::Object expected;
    std::string error;
  };
  // Opponent unums 1 to 11 are accepted without a world model. Anything else returns NOBJECTS and
  // prints one line with the unum as an unsigned number.
  Case const opponents[] = {
      {1, Types::OPPONENT1, ""},
      {4, Types::OPPONENT4, ""},
      {11, Types::OPPONENT11, ""},
      {0, Types::NOBJECTS, "(Types::getOpponentWithUnum) Invalid unum: 0\n"},
      {12, Types::NOBJECTS, "(Types::getOpponentWithUnum) Invalid unum: 12\n"},
      {4294967295u, Types::NOBJECTS, "(Types::getOpponentWithUnum) Invalid unum: 4294967295\n"},
  };
  for (auto const &c : opponents)
  {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.expected, Types::getOpponentWithUnum(c.unum)) << c.unum;
    EXPECT_EQ(c.error, testing::internal::GetCapturedStderr()) << c.unum;
  }
  // 0 is rejected before the (missing) world model is consulted.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Types::NOBJECTS, Types::getTeamMateWithUnum(0));
  EXPECT_EQ("(Types::getTeamMateWithUnum) Invalid unum: 0\n", testing::internal::GetCapturedStderr());
}

// The message a Singleton raises when it is used before initialize.
std::string singletonError(char const *type)
{
  return std::string("A Singleton<") + type + "> must be initialized before use. Call initialize first.";
}

TEST(TypesClassifiers, WithoutAWorldModelTheTeamQueriesThrow)
{
  dovu::SWorldModel::destroy();
  std::string const expected = singletonError("PN4dovu10WorldModelE");
  // getUnum(23) also throws: a flag id reaches the world model lookup, while ids below 1 are
  // answered before it.
  std::vector<std::function<void()>> const calls = {
      [] { Types::getNumberOfPlayers(); },  [] { Types::getTeamMateWithUnum(1); },
      [] { Types::isTeamMate(1); },         [] { Types::isPlayer(3); },
      [] { Types::getUnum(5); },            [] { Types::isKeeper(1); },
      [] { Types::getUnum(23); },
  };
  for (auto const &call : calls)
    EXPECT_EQ(expected, testsupport::errorText(call));
}

// A world model made from a configuration with the given number of players.
class TypesWithWorldModel : public ::testing::Test
{
protected:
  // The agent model is cleared so it cannot carry over between cases. Conf must exist before the
  // world model, which reads its settings from Conf while it is built.
  void useConf(std::string const &file)
  {
    dovu::Singleton<dovu::AgentModel>::destroy();
    dovu::Singleton<dovu::Conf>::initialize(file, dovu::Conf::IgnoreFailure());
    dovu::SWorldModel::initialize();
  }
  // Singletons are destroyed in reverse order of dependence.
  void TearDown() override
  {
    dovu::SWorldModel::destroy();
    dovu::Singleton<dovu::AgentModel>::destroy();
    dovu::Singleton<dovu::Conf>::destroy();
  }
};

TEST_F(TypesWithWorldModel, ThreePlayersPerTeam)
{
  // With three players, teammates are ids 1 to 3, and id 4 is no one. Opponents keep the full
  // range 12 to 22, so id 22 still has unum 11. Unum 1 is the keeper on each side.
  useConf(testpaths::data("conf-players-3.xml"));
  EXPECT_EQ(3, Types::getNumberOfPlayers());
  struct Case
  {
    int id;
    bool teamMate;
    bool player;
    bool keeper;
    int unum;
  };
  Case const cases[] = {
      {0, false, false, false, -1},  {1, true, true, true, 1},      {3, true, true, false, 3},
      {4, false, false, false, -1},  {11, false, false, false, -1}, {12, false, true, true, 1},
      {15, false, true, false, 4},   {22, false, true, false, 11},  {23, false, false, false, -1},
      {31, false, false, false, -1}, {-1, false, false, false, -1},
  };
  for (auto const &c : cases)
  {
    EXPECT_EQ(c.teamMate, Types::isTeamMate(c.id)) << c.id;
    EXPECT_EQ(c.player, Types::isPlayer(c.id)) << c.id;
    EXPECT_EQ(c.keeper, Types::isKeeper(c.id)) << c.id;
    EXPECT_EQ(c.unum, Types::getUnum(c.id)) << c.id;
  }
  // Only the teammate lookup of 4 prints; the opponent lookup of 4 is accepted because the team
  // size does not limit opponents.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Types::TEAMMATE3, Types::getTeamMateWithUnum(3));
  EXPECT_EQ(Types::NOBJECTS, Types::getTeamMateWithUnum(4));
  EXPECT_EQ(Types::OPPONENT4, Types::getOpponentWithUnum(4));
  EXPECT_EQ("(Types::getTeamMateWithUnum) Invalid unum: 4\n", testing::internal::GetCapturedStderr());
}

TEST_F(TypesWithWorldModel, ElevenPlayersByDefault)
{
  // A configuration without numberofplayers gives eleven, so unum 12 is the first one rejected.
  useConf(testpaths::data("conf-no-params.xml"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Types::TEAMMATE11, Types::getTeamMateWithUnum(11));
  EXPECT_EQ(Types::NOBJECTS, Types::getTeamMateWithUnum(12));
  EXPECT_EQ("(Types::getTeamMateWithUnum) Invalid unum: 12\n", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(Types::isTeamMate(11));
  EXPECT_EQ(11, Types::getUnum(11));
}

TEST_F(TypesWithWorldModel, IsMeComparesWithTheBodyModelsNumber)
{
  useConf(testpaths::data("conf-players-3.xml"));
  // isMe reads the agent model, so it throws until that singleton exists.
  EXPECT_THROW(Types::isMe(1), std::runtime_error); // no body model yet
  dovu::Singleton<dovu::AgentModel>::initialize();
  dovu::Singleton<dovu::AgentModel>::getInstance().setUnum(2);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(Types::isMe(2));
  EXPECT_FALSE(Types::isMe(1));
  // Id 13 is the opponent with unum 2, so the agent's unum alone does not make an id its own.
  EXPECT_FALSE(Types::isMe(13)); // the opponent wearing 2
  EXPECT_EQ("", testing::internal::GetCapturedStderr());

  struct Case
  {
    int unum;
    std::string error;
  };
  // The agent unum -1 prints as 4294967295: the unum is shown as an unsigned number.
  Case const invalid[] = {
      {0, "(Types::getTeamMateWithUnum) Invalid unum: 0\n"},
      {4, "(Types::getTeamMateWithUnum) Invalid unum: 4\n"},
      {-1, "(Types::getTeamMateWithUnum) Invalid unum: 4294967295\n"},
  };
  for (auto const &c : invalid)
  {
    dovu::Singleton<dovu::AgentModel>::getInstance().setUnum(c.unum);
    testing::internal::CaptureStderr();
    // With the agent's own unum invalid, isMe matches only NOBJECTS, the value the teammate lookup
    // returns. Each of the two calls prints the invalid-unum line once, hence the doubled message.
    EXPECT_FALSE(Types::isMe(c.unum)) << c.unum;
    EXPECT_TRUE(Types::isMe(Types::NOBJECTS)) << c.unum;
    EXPECT_EQ(c.error + c.error, testing::internal::GetCapturedStderr()) << c.unum;
  }
}

} // namespace
