// The ball-chaser choice: lowest heard cost, ties to the higher number, the
// goalkeeper and the kick-off taker left out, silent teammates aged out, and
// the role keys written for every player.

#include "TeamWorld.h"

#include "model/Types.h"
#include "skills/KraspAgent.h"

#include <array>
#include <limits>
#include <string>

using dovu::Types;

class BallChaserTest : public teamtest::TeamWorldTest
{
protected:
  // Player 5 decides.
  KraspAgent agent{"KRASP", "", "localhost", 3100, 5};

  /// A teammate's cost as heard at game time `at`.
  void heard(int player, double cost, double at)
  {
    agent.ballCosts[player - 1] = cost;
    agent.heardTimes[player - 1] = at;
  }

  /// The number of the player chosen at this game time and play mode.
  int chaserAt(double gameTime, std::string const &playMode = "PlayOn")
  {
    setGame(gameTime, playMode);
    agent.assignRoles();
    for (int i = 0; i < 11; ++i)
      if (agent.roles[i] == 1)
        return i + 1;
    return 0;
  }

  std::array<int, 11> roles() const
  {
    std::array<int, 11> r;
    std::copy(agent.roles, agent.roles + 11, r.begin());
    return r;
  }
};

TEST_F(BallChaserTest, NothingHeardGoesToPlayerEleven)
{
  EXPECT_EQ(11, chaserAt(3.0));
  EXPECT_EQ((std::array<int, 11>{2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 1}), roles());
}

TEST_F(BallChaserTest, LowestCostWinsTiesToTheHigherNumber)
{
  heard(3, 1.2, 3.0);
  heard(7, 1.2, 3.0);
  heard(9, 1.3, 3.0);
  EXPECT_EQ(7, chaserAt(3.0));

  heard(3, 1.19, 3.0);
  EXPECT_EQ(3, chaserAt(3.0));

  // A cost that is not a number is never chosen.
  heard(3, std::numeric_limits<double>::quiet_NaN(), 3.0);
  EXPECT_EQ(7, chaserAt(3.0));
}

TEST_F(BallChaserTest, RolesOfTheChaserAndPlayerEleven)
{
  heard(4, 1.0, 3.0);
  EXPECT_EQ(4, chaserAt(3.0));
  EXPECT_EQ((std::array<int, 11>{2, 3, 4, 1, 7, 8, 9, 10, 11, 12, 5}), roles());

  heard(11, 0.5, 3.0);
  EXPECT_EQ(11, chaserAt(3.0));
  EXPECT_EQ((std::array<int, 11>{2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 1}), roles());
}

TEST_F(BallChaserTest, GoalkeeperNeverChasesOutsideAKickOff)
{
  heard(1, 0.1, 3.0);
  heard(6, 0.9, 3.0);
  EXPECT_EQ(6, chaserAt(3.0));
}

TEST_F(BallChaserTest, KickOffTakerWaitsTwentySeconds)
{
  heard(9, 0.5, 0.3);
  heard(1, 2.0, 0.3);
  heard(3, 3.0, 0.3);
  EXPECT_EQ(9, chaserAt(0.3, "KickOff_Left"));

  // Play on: the taker is left out and the goalkeeper may chase, handing
  // its key to player 11.
  EXPECT_EQ(1, chaserAt(0.5));
  EXPECT_EQ((std::array<int, 11>{1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 2}), roles());

  for (int p : {1, 3, 9})
    agent.heardTimes[p - 1] = 20.0;
  EXPECT_EQ(1, chaserAt(20.0));
  EXPECT_EQ(9, chaserAt(20.02));
}

TEST_F(BallChaserTest, KickOffLateInTheGameExcludesNobodyButTheGoalkeeper)
{
  heard(9, 0.5, 149.9);
  heard(1, 0.1, 149.9);
  EXPECT_EQ(9, chaserAt(149.9, "KickOff_Left"));
  EXPECT_EQ(9, chaserAt(150.0));
}

TEST_F(BallChaserTest, SilentTeammateIsNoLongerChosen)
{
  agent.ballCosts[4] = 5.0;  // own entry, said long ago: never aged
  agent.heardTimes[4] = 0.0;
  heard(7, 1.0, 10.0);
  EXPECT_EQ(7, chaserAt(11.5));
  EXPECT_EQ(7, chaserAt(12.0));  // exactly 2 s: still counts
  EXPECT_EQ(5, chaserAt(13.0));  // silent for 3 s
  // Heard again: back in the choice.
  heard(7, 1.0, 13.0);
  EXPECT_EQ(7, chaserAt(13.1));
}

TEST_F(BallChaserTest, AMessageDatedAheadAgesFromTheGameTimeItWasHeard)
{
  // The text says 999.9 s; it is heard at 10 s.
  agent.hearTeamMessageTexts({"KR9999070050+000+000"}, 10.0);
  EXPECT_EQ(7, chaserAt(10.0));
  EXPECT_EQ(7, chaserAt(12.0));
  EXPECT_EQ(11, chaserAt(13.0));   // silent for 3 s
  EXPECT_EQ(11, chaserAt(300.0));  // and long after
}
