// Saying the team message: the say slot, the ball cost with its penalties,
// the text and the own entries, the cases in which nothing is said, and two
// players agreeing on the chaser through what they said.

#include "recognition/SensedBody.h"
#include "recognition/TeamWorld.h"

#include "agent/Variant.h"
#include "model/Action.h"
#include "model/SayAction.h"
#include "model/Types.h"
#include "skills/KraspAgent.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using dovu::Types;

namespace {

double const notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(SaySlot, OneCycleInEveryPointFourFourSeconds)
{
  struct Case
  {
    double gameTime;
    int player;
    bool speaks;
  } const cases[] = {
    {12.12, 3, false}, {12.44, 3, true},  {12.01, 7, false}, {12.02, 7, false}, {0.0, 11, true},
    {0.44, 11, true},  {0.88, 11, true},  {0.04, 1, true},   {0.40, 10, true},  {0.42, 10, false},
    {0.39, 10, true},  {0.0, 0, false},   {0.0, 12, false},  {0.48, -1, false}, {notANumber, 11, false},
    {1e300, 11, false}, {-1e300, 11, false}, {std::numeric_limits<double>::infinity(), 11, false},
  };
  for (Case const &c : cases)
    EXPECT_EQ(c.speaks, KRASPAction::isSayingSlot(c.gameTime, c.player)) << c.gameTime << " " << c.player;

  // Each of the eleven speaks in exactly one of 22 successive cycles.
  for (int player = 1; player <= 11; ++player)
  {
    int slots = 0;
    for (int cycle = 0; cycle < 22; ++cycle)
      slots += KRASPAction::isSayingSlot(100.0 + 0.02 * cycle, player);
    EXPECT_EQ(1, slots) << player;
  }
}

class SayTest : public teamtest::TeamWorldTest
{
protected:
  // Player 5 speaks at k = 20, e.g. at game time 12.52.
  KraspAgent agent{"KRASP", "", "localhost", 3100, 5};
  static constexpr double slot = 12.52;

  /// The texts of the say actions of this cycle.
  std::vector<std::string> said()
  {
    std::vector<std::string> texts;
    for (dovu::rf<dovu::Action> const &a : cerebellum().getActions())
      if (auto *say = dynamic_cast<dovu::SayAction const *>(&*a))
        texts.push_back(say->getText());
    return texts;
  }

  /// Places the agent and the ball (player axes: relative to the agent).
  void ballRelative(double facing, double bx, double by)
  {
    standAt(1, -2, facing);
    ballAt(1 + std::cos(facing) * bx - std::sin(facing) * by, -2 + std::sin(facing) * bx + std::cos(facing) * by);
  }
};

TEST_F(SayTest, BallCostAndItsPenalties)
{
  struct Case
  {
    double facing, bx, by;
    bool fallen, detour;
    double cost;
  } const cases[] = {
    {0, 2, 0, false, false, 2.0},          // straight ahead
    {0, 2, -1, false, false, 3.5},         // sideways weighs 1.5
    {0, -1, 1, false, false, 4.0},         // behind: 1.5 + 1.5, plus 1 m nearer the own goal
    {M_PI, -1, 1, false, false, 3.0},      // behind, but toward the opponents' goal
    {0, 2, 0, true, true, 4.5},            // a fall and a detour: x 2.25
    {0, 2, 0, false, true, 3.0},
    {0, 1.2, 0, true, false, Variant::alt ? 1.8 : 1.2},  // the ball near a fallen player
    {0, 1.6, 0, true, false, 2.4},
  };
  for (Case const &c : cases)
  {
    ballRelative(c.facing, c.bx, c.by);
    agent.obstacleDetour = c.detour;
    EXPECT_NEAR(c.cost, agent.computeBallCost(c.fallen), 1e-12)
      << c.facing << " " << c.bx << " " << c.by << " " << c.fallen << " " << c.detour;
  }
  agent.obstacleDetour = false;
  agent.ballDetour = true;
  ballRelative(0, 2, 0);
  EXPECT_NEAR(3.0, agent.computeBallCost(false), 1e-12);
}

TEST_F(SayTest, SaysInItsSlotAndWritesItsOwnEntries)
{
  ballRelative(0, 2, 0);
  setGame(slot - 0.02);
  EXPECT_EQ("Nosay", agent.sayTeamMessage());
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(9999.0, agent.ballCosts[4]);

  setGame(slot);
  EXPECT_EQ("KR0125050200+010-020", agent.sayTeamMessage());
  EXPECT_EQ(std::vector<std::string>{"KR0125050200+010-020"}, said());
  EXPECT_EQ(2.0, agent.ballCosts[4]);
  EXPECT_DOUBLE_EQ(1.0, agent.heardPositions[4].x());
  EXPECT_DOUBLE_EQ(-2.0, agent.heardPositions[4].y());
  EXPECT_EQ(0.0, agent.heardTimes[4]);
}

TEST_F(SayTest, LyingPlayerSaysTheRaisedCost)
{
  scripted::SensedBody body(world);
  body.setFilteredAcceleration(agent, Eigen::Vector3d(-9.5, 0.3, 1.0));
  ASSERT_TRUE(agent.isFallen());
  ballRelative(0, 2, 0);
  setGame(slot);
  EXPECT_EQ("KR0125050300+010-020", agent.sayTeamMessage());
  EXPECT_EQ(3.0, agent.ballCosts[4]);
}

TEST_F(SayTest, OwnCostIsWhatTeammatesRead)
{
  ballRelative(0, 1.234, 0);
  setGame(slot);
  std::string text = agent.sayTeamMessage();
  Recognition::TeamMessage read;
  ASSERT_TRUE(Recognition::readTeamMessage(text, read));
  EXPECT_EQ(read.cost(), agent.ballCosts[4]);
  EXPECT_EQ(123 * 0.01, agent.ballCosts[4]);
}

TEST_F(SayTest, FarBallStillGivesTwentyCharacters)
{
  standAt(-140, 0.05, 0);
  ballAt(-16.6, 0.05);  // 123.4 m ahead
  setGame(slot);
  std::string text = agent.sayTeamMessage();
  EXPECT_EQ("KR0125059999-999+000", text);
  EXPECT_EQ(20u, text.size());
  EXPECT_DOUBLE_EQ(99.99, agent.ballCosts[4]);
  EXPECT_DOUBLE_EQ(-99.9, agent.heardPositions[4].x());
}

TEST_F(SayTest, NothingSaidForAValueThatIsNotANumber)
{
  standAt(0, 0, 0);
  ballAt(notANumber, 0);
  setGame(slot);
  EXPECT_EQ("Nosay", agent.sayTeamMessage());
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(9999.0, agent.ballCosts[4]);

  setGame(1e300);  // no slot for such a time
  ballAt(1, 0);
  EXPECT_EQ("Nosay", agent.sayTeamMessage());
  EXPECT_TRUE(said().empty());
}

TEST_F(SayTest, NumberZeroSaysNothingAtAll)
{
  KraspAgent zero("KRASP", "", "localhost", 3100, 0);
  ballAt(1, 0);
  for (double t : {44.0, 44.02, 44.04, 44.4})
  {
    setGame(t);
    EXPECT_EQ("Nosay", zero.sayTeamMessage()) << t;
  }
  EXPECT_TRUE(said().empty());
  for (double c : zero.ballCosts)
    EXPECT_EQ(9999.0, c);
}

TEST_F(SayTest, NoCerebellumFailsInEveryCycle)
{
  dovu::Singleton<dovu::Cerebellum>::destroy();
  setGame(slot - 0.02);
  EXPECT_THROW(agent.sayTeamMessage(), std::runtime_error);
  setGame(slot);
  EXPECT_THROW(agent.sayTeamMessage(), std::runtime_error);
}

TEST_F(SayTest, PlayersWithCostsCloseTogetherAgreeOnTheChaser)
{
  KraspAgent three("KRASP", "", "localhost", 3100, 3);
  KraspAgent six("KRASP", "", "localhost", 3100, 6);

  // Player 3 at k = 12 with cost 1.234; player 6 at k = 24 with cost 1.236.
  standAt(0, 0, 0);
  ballAt(1.234, 0);
  setGame(12.44);
  std::string fromThree = three.sayTeamMessage();
  standAt(0, 4, 0);
  ballAt(1.236, 4);
  setGame(12.56);
  std::string fromSix = six.sayTeamMessage();
  ASSERT_EQ(20u, fromThree.size());
  ASSERT_EQ(20u, fromSix.size());

  hearAt(12.58, {fromSix});
  three.hearTeamMessages();
  hearAt(12.58, {fromThree});
  six.hearTeamMessages();
  three.assignRoles();
  six.assignRoles();
  EXPECT_EQ(six.roleAssignment.chaser, three.roleAssignment.chaser);
  EXPECT_EQ(5, three.roleAssignment.chaser);  // equal costs: the higher number
}
