// The team message: its text field by field, the limits of each field, the
// strict reader, and hearing (freshness, own number, last one wins).

#include "TeamWorld.h"

#include "recognition/Recognition.h"
#include "skills/KraspAgent.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Message = Recognition::TeamMessage;

// Non-finite inputs for the cases that makeTeamMessage must refuse.
double const notANumber = std::numeric_limits<double>::quiet_NaN();
double const infinity = std::numeric_limits<double>::infinity();

// Builds and formats a message; a refused one yields a text that no case expects, so the
// comparison fails with a readable value.
std::string compose(double gameTime, int player, double cost, double x, double y)
{
  Message m;
  if (!Recognition::makeTeamMessage(gameTime, player, cost, x, y, m))
    return "(nothing)";
  return Recognition::formatTeamMessage(m);
}

} // namespace

TEST(TeamMessageFormat, ExampleBothWays)
{
  // Field by field: tag KR, time 0125 in tenths of a second, player 05, cost 0125 in hundredths,
  // then x -033 and y +025 in signed tenths. Here -3.25 m becomes -33 tenths, so it reads back as
  // -3.3.
  EXPECT_EQ("KR0125050125-033+025", compose(12.5, 5, 1.25, -3.25, 2.5));

  Message m;
  ASSERT_TRUE(Recognition::readTeamMessage("KR0125050125-033+025", m));
  EXPECT_DOUBLE_EQ(12.5, m.time());
  EXPECT_EQ(5, m.player);
  EXPECT_DOUBLE_EQ(1.25, m.cost());
  EXPECT_DOUBLE_EQ(-3.3, m.x());
  EXPECT_DOUBLE_EQ(2.5, m.y());
}

TEST(TeamMessageFormat, EveryFieldKeepsItsWidth)
{
  struct Case
  {
    double time;
    int player;
    double cost, x, y;
    char const *text;
  } const cases[] = {
    {0.0, 1, 0.0, 0.0, 0.0, "KR0000010000+000+000"},
    {12.5, 10, 2.0, 0.05, -0.05, "KR0125100200+000-001"},  // sign from the unrounded value
    {12.5, 11, 2.0, -0.0, 99.95, "KR0125110200+000+999"},
    {12.5, 3, 123.4, 1, 1, "KR0125039999+010+010"},        // cost beyond the field: 99.99
    {1234.5, 3, 1, 1, 1, "KR9999030100+010+010"},          // time beyond the field: stale anyway
    {12.5, 3, 1, 150, -150, "KR0125030100+999-999"},       // off the field: 99.9 m
    {12.5, 3, 1e300, 1e300, -1e300, "KR0125039999+999-999"},
    {-3.0, 3, -1, 1, 1, "KR0000030000+010+010"},           // below zero: 0
  };
  for (Case const &c : cases)
  {
    std::string text = compose(c.time, c.player, c.cost, c.x, c.y);
    EXPECT_EQ(c.text, text) << c.time << " " << c.player << " " << c.cost << " " << c.x << " " << c.y;
    // Clamped values still fill exactly their fields, so the text length never changes.
    EXPECT_EQ(Recognition::teamMessageLength, text.size());
  }
}

// Player numbers outside 1 to 11 and any non-finite value are refused outright, while finite
// values out of range are clamped. For example, a cost of -1 gives 0, but a cost of -infinity is
// refused.
TEST(TeamMessageFormat, NothingToSayForABadNumberOrValue)
{
  struct Case
  {
    double time;
    int player;
    double cost, x, y;
  } const cases[] = {
    {12.5, 0, 1, 1, 1},   {12.5, 12, 1, 1, 1},   {12.5, -1, 1, 1, 1},  {notANumber, 3, 1, 1, 1},
    {infinity, 3, 1, 1, 1},    {12.5, 3, notANumber, 1, 1},  {12.5, 3, infinity, 1, 1}, {12.5, 3, 1, notANumber, 1},
    {12.5, 3, 1, 1, -infinity}, {12.5, 3, -infinity, 1, 1},
  };
  for (Case const &c : cases)
  {
    Message m;
    EXPECT_FALSE(Recognition::makeTeamMessage(c.time, c.player, c.cost, c.x, c.y, m))
      << c.time << " " << c.player << " " << c.cost << " " << c.x << " " << c.y;
  }
}

TEST(TeamMessageFormat, ReaderTakesOnlyWellFormedTexts)
{
  char const *const rejected[] = {
    "",
    "K",
    "XR0125050125-033+025",   // another tag
    "kr0125050125-033+025",
    "KR0125050125-033+02",    // 19 characters
    "KR0125050125-033+0250",  // 21: a longer text shifts every field
    "KR01250501250-033+025",
    "KR+125050125-033+025",   // a sign where digits belong
    "KR012 050125-033+025",
    "KR0125x50125-033+025",
    "KR01250501a5-033+025",
    "KR01250501250033+025",   // the position without its sign
    "KR0125050125*033+025",
    "KR0125050125-0-3+025",
    "KR0125050125-033+02.",
    "KR0125000125-033+025",   // player 0
    "KR0125120125-033+025",   // player 12
    "KR0125990125-033+025",
    "KR0125050125-033+025\n",
  };
  for (char const *text : rejected)
  {
    Message m;
    // A sentinel player number shows whether a rejected read wrote anything.
    m.player = 42;
    EXPECT_FALSE(Recognition::readTeamMessage(text, m)) << '"' << text << '"';
    EXPECT_EQ(42, m.player) << "a rejected text leaves the fields alone";
  }
  // Twenty characters with a NUL as the last one: the right length alone does not make a text
  // acceptable.
  std::string withNul("KR0125050125-033+02\0", 20);
  Message m;
  EXPECT_FALSE(Recognition::readTeamMessage(withNul, m));

  // The extremes the reader accepts: time 9999 tenths is 999.9 s, player 11, x +000 and y -001
  // tenths.
  ASSERT_TRUE(Recognition::readTeamMessage("KR9999110000+000-001", m));
  EXPECT_DOUBLE_EQ(999.9, m.time());
  EXPECT_EQ(11, m.player);
  EXPECT_EQ(0.0, m.x());
  EXPECT_DOUBLE_EQ(-0.1, m.y());
  ASSERT_TRUE(Recognition::readTeamMessage("KR0000019999-999+999", m));
  EXPECT_EQ(1, m.player);
  EXPECT_DOUBLE_EQ(99.99, m.cost());
  EXPECT_DOUBLE_EQ(-99.9, m.x());
}

// The listening agent's own number is 2, its last constructor argument; ballCosts, heardTimes and
// heardPositions are indexed by player number minus 1.
class HearingTest : public teamtest::TeamWorldTest
{
protected:
  // Player 2 listens.
  KraspAgent agent{"KRASP", "", "localhost", 3100, 2};
};

TEST_F(HearingTest, FreshTeammateMessageFillsItsEntries)
{
  // Said at 12.5 s and heard at 12.68 s, the message is 0.18 s old and so fresh; player 5 lands at
  // index 4.
  hearAt(12.68, {"KR0125050125-033+025"});
  agent.hearTeamMessages();
  EXPECT_DOUBLE_EQ(1.25, agent.ballCosts[4]);
  EXPECT_DOUBLE_EQ(12.5, agent.heardTimes[4]);
  EXPECT_DOUBLE_EQ(-3.3, agent.heardPositions[4].x());
  EXPECT_DOUBLE_EQ(2.5, agent.heardPositions[4].y());
  for (int i = 0; i < 11; ++i)
  {
    if (i != 4)
    {
      // 9999 is what an entry holds when nothing was heard for that player.
      EXPECT_EQ(9999.0, agent.ballCosts[i]) << i;
    }
  }
}

TEST_F(HearingTest, StaleForeignOrOwnMessagesChangeNothing)
{
  // At 0.22 s old the message is past the freshness bound, which the next test places between 0.19
  // and 0.21 s.
  hearAt(12.72, {"KR0125050125-033+025"});  // 0.22 s old
  agent.hearTeamMessages();
  // Neither a foreign tag nor a message carrying the listener's own number 2 is taken.
  hearAt(12.68, {"XY0125050125-033+025", "KR0125020125-033+025"});  // another tag; our own number
  agent.hearTeamMessages();
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(9999.0, agent.ballCosts[i]) << i;
    EXPECT_EQ(0.0, agent.heardTimes[i]) << i;
  }
}

TEST_F(HearingTest, FreshnessBoundAndTimesAhead)
{
  // Said at 12.5 s. A text dated ahead counts as said when it was heard,
  // and never before 0, the earliest time a message can carry.
  struct Case
  {
    double gameTime;
    bool taken;
    double stored;
  } const cases[] = {{12.5, true, 12.5}, {12.0, true, 12.0},      {12.69, true, 12.5}, {12.71, false, 0},
                     {13.0, false, 0},   {notANumber, false, 0}, {-5.0, true, 0},     {-HUGE_VAL, true, 0}};
  for (Case const &c : cases)
  {
    // The entries are reset before each case because one agent serves the whole loop, and a
    // refused text must leave exactly these values.
    agent.ballCosts[4] = 9999.0;
    agent.heardTimes[4] = 0;
    // A text said at 12.5 s and heard at 12.0 s stores 12.0; a heard time of -5 or minus infinity
    // stores 0, and a NaN game time refuses the text.
    agent.hearTeamMessageTexts({"KR0125050125-033+025"}, c.gameTime);
    EXPECT_EQ(c.taken, agent.ballCosts[4] == 1.25) << c.gameTime;
    EXPECT_EQ(c.stored, agent.heardTimes[4]) << c.gameTime;
  }
}

TEST_F(HearingTest, LastOfSeveralWinsAndNumbersReachBothEnds)
{
  // Player 7 speaks twice, and the second text, cost 3.00 at (2.0, -2.0), replaces the first;
  // players 1 and 11 map to indices 0 and 10.
  agent.hearTeamMessageTexts({"KR0125070125+010+010", "KR0125070300+020-020", "KR0125010050+000+000",
                              "KR0125110075+000+000"},
                             12.6);
  EXPECT_DOUBLE_EQ(3.0, agent.ballCosts[6]);
  EXPECT_DOUBLE_EQ(2.0, agent.heardPositions[6].x());
  EXPECT_DOUBLE_EQ(-2.0, agent.heardPositions[6].y());
  EXPECT_DOUBLE_EQ(0.5, agent.ballCosts[0]);
  EXPECT_DOUBLE_EQ(0.75, agent.ballCosts[10]);
}
