// Every perception of a server message, as the store keeps and stamps it.

#include "perception/CochleaTestHelpers.h"

#include "model/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

using dovu::Cochlea;
using dovu::rf;
using dovu::Predicate;

namespace {

double const pi = 3.141592653589793;
double const degree = pi / 180.0;

// Each test owns a Cochlea for team "Krasp" and feeds parsed text through update(root). The
// readers take plain ints so case tables can list ids as numbers.
class CochleaParse : public ::testing::Test
{
protected:
  void feed(std::string const &text)
  {
    rf<Predicate> root = cochleatest::parseMessage(text);
    // A text that fails to parse stops here; otherwise update would get an empty tree and keep the
    // previous message's values.
    ASSERT_TRUE(root) << text;
    c->update(root);
  }
  Eigen::Vector4d info(int id) const { return c->getInfo(static_cast<Cochlea::InfoID>(id)); }
  double stampOf(int id) const { return c->getTimestamp(static_cast<Cochlea::InfoID>(id)); }
  double dtOf(int id) const { return c->getDt(static_cast<Cochlea::InfoID>(id)); }

  // Ids whose value is not zero; value 3 counts when it is not 2 (no side).
  std::vector<int> storedIds() const
  {
    std::vector<int> ids;
    for (int i = 0; i < Cochlea::iInfoCount; ++i)
    {
      Eigen::Vector4d v = info(i);
      // iTeam holds (2,0,0,0) when no side is known, so only a different value lists it. Every
      // other id is listed when any component is non-zero; after "(time (now 12.5) (step 0.02))"
      // that is iNow and iStep only.
      if (i == Cochlea::iTeam ? v != Eigen::Vector4d(2, 0, 0, 0) : !v.isZero())
        ids.push_back(i);
    }
    return ids;
  }

  std::unique_ptr<Cochlea> c = cochleatest::makeCochlea("Krasp");
};

TEST_F(CochleaParse, MessageWithOnlyATime)
{
  feed("(time (now 12.5) (step 0.02))");
  EXPECT_EQ((std::vector<int>{Cochlea::iNow, Cochlea::iStep}), storedIds());
  EXPECT_EQ(Eigen::Vector4d(2, 0, 0, 0), info(Cochlea::iTeam));
  EXPECT_EQ(Eigen::Vector4d(12.5, 0, 0, 0), info(Cochlea::iNow));
  EXPECT_EQ(Eigen::Vector4d(0.02, 0, 0, 0), info(Cochlea::iStep));
  EXPECT_TRUE(c->getHeardMessages().empty());
  EXPECT_TRUE(c->getVisibleLines().empty());
  // The step is stamped with the message's time, read just before it.
  EXPECT_EQ(12.5, stampOf(Cochlea::iStep));
  EXPECT_EQ(0.0, stampOf(Cochlea::iTime)); // the time predicate itself is not stamped
  EXPECT_EQ(0.0, stampOf(Cochlea::iNow));  // stamped before its own number is read
}

TEST_F(CochleaParse, StampsCarryTheTimeReadSoFar)
{
  feed("(time (now 3))(GS (unum 7))");
  EXPECT_EQ(3.0, stampOf(Cochlea::iUnum));
  // dt is the stamp minus the earlier stamp: 3 − 0 = 3, as the unum had none.
  EXPECT_EQ(3.0, dtOf(Cochlea::iUnum));

  // A time predicate after the game state: the unum still carries the
  // previous message's time, the later perceptions the new one.
  feed("(GS (unum 7))(time (now 5))(ACC (n torso) (a 1 2 3))");
  EXPECT_EQ(3.0, stampOf(Cochlea::iUnum));
  // The unum is read before the new time, so its stamp stays 3 and dt becomes 3 − 3 = 0.
  EXPECT_EQ(0.0, dtOf(Cochlea::iUnum));
  EXPECT_EQ(5.0, stampOf(Cochlea::iAcc));
  EXPECT_EQ(5.0, info(Cochlea::iNow).x());
  // The time itself is stamped before its number is read.
  EXPECT_EQ(3.0, stampOf(Cochlea::iNow));
}

TEST_F(CochleaParse, ValuesAreClearedButStampsKept)
{
  feed("(time (now 1))(See (B (pol 3 10 -5)))(hear 0.5 30 hi)");
  ASSERT_FALSE(info(Cochlea::iBall).isZero());
  ASSERT_EQ(1u, c->getHeardMessages().size());
  feed("(time (now 1.02))");
  // Every update clears the previous message's values and heard texts. The stamps of ball and
  // vision stay at 1 because nothing new stamped them.
  EXPECT_TRUE(info(Cochlea::iBall).isZero());
  EXPECT_EQ(1.0, stampOf(Cochlea::iBall));
  EXPECT_EQ(1.0, stampOf(Cochlea::iVision));
  EXPECT_TRUE(c->getHeardMessages().empty());
}

TEST_F(CochleaParse, EmptyTreeKeepsThePreviousMessage)
{
  feed("(time (now 1))(See (B (pol 3 10 -5)))(hear 0.5 30 hi)");
  // A null tree leaves values, heard texts and the time as they were.
  c->update(rf<Predicate>());
  EXPECT_EQ(3.0, info(Cochlea::iBall).x());
  EXPECT_EQ(1u, c->getHeardMessages().size());
  EXPECT_EQ(1.0, info(Cochlea::iNow).x());
}

TEST_F(CochleaParse, GameState)
{
  // Only "left" gives side 0; any other team word gives 1, even "Left" and the own team name. A
  // game state without a team gives 2. Play mode names are matched case-sensitively, and an
  // unknown one such as "playon" gives 0.
  struct Case
  {
    char const *message;
    int id;
    double value;
  } const cases[] = {
    {"(GS (unum 7))", Cochlea::iUnum, 7},
    {"(GS (team left))", Cochlea::iTeam, 0},
    {"(GS (team right))", Cochlea::iTeam, 1},
    {"(GS (team Left))", Cochlea::iTeam, 1},
    {"(GS (team Krasp))", Cochlea::iTeam, 1},
    {"(GS (sl 0))", Cochlea::iTeam, 2}, // no side named
    {"(GS (t 123.45))", Cochlea::iGameTime, 123.45},
    {"(GS (pm PlayOn))", Cochlea::iPlayMode, 6},
    {"(GS (pm KickIn_Right))", Cochlea::iPlayMode, 24},
    {"(GS (pm GameOver))", Cochlea::iPlayMode, 0},
    {"(GS (pm playon))", Cochlea::iPlayMode, 0},
  };
  for (auto const &entry : cases)
  {
    // One Cochlea takes all cases, and values clear per message, so each case checks its own id
    // only.
    feed(std::string("(time (now 4))") + entry.message);
    EXPECT_EQ(Eigen::Vector4d(entry.value, 0, 0, 0), info(entry.id)) << entry.message;
    EXPECT_EQ(4.0, stampOf(entry.id)) << entry.message;
  }
}

TEST_F(CochleaParse, RealMessageWithPlayerNumberAndSide)
{
  std::vector<std::string> lines = cochleatest::realMessages();
  // The recording must hold exactly 200 messages; tests below index into it.
  ASSERT_EQ(200u, lines.size());
  feed(lines[2]); // (time (now 0.28))(GS (unum 1) (team left) ...
  EXPECT_EQ(0.28, info(Cochlea::iNow).x());
  EXPECT_EQ(1.0, info(Cochlea::iUnum).x());
  EXPECT_EQ(0.0, info(Cochlea::iTeam).x());
  EXPECT_EQ(1.0, info(Cochlea::iPlayMode).x());
  EXPECT_EQ(29.42, info(Cochlea::iAcc).z());
  EXPECT_EQ(0.28, stampOf(Cochlea::iTeam));
}

TEST_F(CochleaParse, LandmarksAndBall)
{
  struct Case
  {
    char const *name;
    int id;
  } const cases[] = {
    {"F1L", 10}, {"F2L", 11}, {"F1R", 12}, {"F2R", 13}, {"G1L", 14},
    {"G2L", 15}, {"G1R", 16}, {"G2R", 17}, {"B", 43},
  };
  // The time rises by 0.02 per case so every stamp differs from the last. to_string writes six
  // decimals, hence the DOUBLE_EQ checks.
  double time = 1.0;
  for (auto const &entry : cases)
  {
    time += 0.02;
    // Angles arrive in degrees and are stored in radians; w stays 0.
    feed("(time (now " + std::to_string(time) + "))(See (" + entry.name + " (pol 10.5 30 -20)))");
    Eigen::Vector4d v = info(entry.id);
    EXPECT_EQ(10.5, v.x()) << entry.name;
    EXPECT_DOUBLE_EQ(30 * degree, v.y()) << entry.name;
    EXPECT_DOUBLE_EQ(-20 * degree, v.z()) << entry.name;
    EXPECT_EQ(0.0, v.w()) << entry.name;
    EXPECT_DOUBLE_EQ(time, stampOf(entry.id)) << entry.name;
    EXPECT_DOUBLE_EQ(time, stampOf(Cochlea::iVision)) << entry.name;
  }
}

TEST_F(CochleaParse, LinesInMessageOrder)
{
  feed("(time (now 2))(See (L (pol 2 10 -30) (pol 3 -20 -25)) (L (pol 5 40 -10) (pol 6 50 -8)))");
  auto const &lines = c->getVisibleLines();
  ASSERT_EQ(2u, lines.size());
  Eigen::Vector3d s0(2, 10 * degree, -30 * degree), e0(3, -20 * degree, -25 * degree);
  // Degree-to-radian conversion rounds, so polar ends are compared with a tolerance.
  EXPECT_TRUE(lines[0].polarStart.isApprox(s0, 1e-15));
  EXPECT_TRUE(lines[0].polarEnd.isApprox(e0, 1e-15));
  EXPECT_TRUE(lines[0].cartesianStart.isApprox(dovu::polarToCartesian(s0), 1e-12));
  EXPECT_TRUE(lines[0].cartesianEnd.isApprox(dovu::polarToCartesian(e0), 1e-12));
  EXPECT_NEAR((dovu::polarToCartesian(s0) - dovu::polarToCartesian(e0)).norm(), lines[0].length, 1e-12);
  EXPECT_EQ(5.0, lines[1].polarStart.x());
  // Endpoints are listed start then end for each line, in message order.
  auto const &ends = c->getLineEndpoints();
  ASSERT_EQ(4u, ends.size());
  EXPECT_EQ(2.0, ends[0].x());
  EXPECT_EQ(3.0, ends[1].x());
  EXPECT_EQ(5.0, ends[2].x());
  EXPECT_EQ(6.0, ends[3].x());
  EXPECT_EQ(2.0, stampOf(Cochlea::iLine));
  EXPECT_TRUE(info(Cochlea::iLine).isZero()); // lines go to the list only

  // A message without lines empties both lists.
  feed("(time (now 2.02))");
  EXPECT_TRUE(c->getVisibleLines().empty());
  EXPECT_TRUE(c->getLineEndpoints().empty());
}

TEST_F(CochleaParse, OwnPositionAndBallPosition)
{
  // mypos fills only the translation column of the 4×4 matrix with (3,3) = 1; rotation stays zero.
  // ballpos fills xyz with w 0.
  feed("(See (mypos 1 2 3) (ballpos 4 5 6))");
  Eigen::Matrix4d expected = Eigen::Matrix4d::Zero();
  expected(0, 3) = 1;
  expected(1, 3) = 2;
  expected(2, 3) = 3;
  expected(3, 3) = 1;
  EXPECT_EQ(expected, c->getMyPos());
  EXPECT_EQ(Eigen::Vector4d(4, 5, 6, 0), info(Cochlea::iBallPos));
  // A See without mypos resets the matrix to zero.
  feed("(See)");
  EXPECT_TRUE(c->getMyPos().isZero());
}

// Ids rise by one per player number within each block. For example, the own head is 19 for player
// 1 and 23 for player 5; another team's head is 35 for player 5 and 41 for player 11. Each
// lower-arm and foot block holds 11 own ids, and the other team's blocks follow all four own ones.
TEST_F(CochleaParse, PlayersByTeamAndNumber)
{
  struct Case
  {
    char const *team;
    char const *number;
    std::vector<int> ids; // head, right and left lower arm, right and left foot
  } const cases[] = {
    {"Krasp", "5", {23, 103, 114, 125, 136}},
    {"Other", "5", {35, 147, 158, 169, 180}},
    {"krasp", "5", {35, 147, 158, 169, 180}}, // team names are case-sensitive
    {"Krasp", "1", {19, 99, 110, 121, 132}},
    {"Other", "11", {41, 153, 164, 175, 186}},
  };
  for (auto const &entry : cases)
  {
    c = cochleatest::makeCochlea("Krasp");
    feed(std::string("(time (now 3))(See (P (team ") + entry.team + ") (id " + entry.number +
         ") (head (pol 1 10 0)) (rlowerarm (pol 2 10 0)) (llowerarm (pol 3 10 0))"
         " (rfoot (pol 4 10 0)) (lfoot (pol 5 10 0)) (knee (pol 6 10 0))))");
    // Besides the five parts only iNow is stored; the knee lands nowhere.
    std::vector<int> expected = entry.ids;
    expected.push_back(Cochlea::iNow);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, storedIds()) << entry.team << " " << entry.number;
    for (std::size_t k = 0; k < entry.ids.size(); ++k)
    {
      // The parts carry distances 1 to 5 in the order the message lists them.
      EXPECT_EQ(double(k + 1), info(entry.ids[k]).x()) << entry.team << " " << k;
      EXPECT_DOUBLE_EQ(10 * degree, info(entry.ids[k]).y());
      EXPECT_EQ(3.0, stampOf(entry.ids[k]));
    }
    EXPECT_EQ(3.0, stampOf(Cochlea::iPlayer));
    // The other team's name is set only when a foreign team is seen; seeing the own team leaves it
    // empty.
    EXPECT_EQ(std::string(entry.team) == "Krasp" ? "" : entry.team, c->getOtherTeamName());
  }
}

TEST_F(CochleaParse, PlayersWithoutAValidNumberAreSkipped)
{
  // A number outside 1..11, or one that does not read as a number, drops the whole player. Nothing
  // is stored or stamped, and no team name is kept.
  for (char const *number : {"0", "12", "-3", "abc", "99999999999999999999", ""})
  {
    c = cochleatest::makeCochlea("Krasp");
    feed(std::string("(time (now 3))(See (P (team Other) (id ") + number + ") (head (pol 1 10 0))))");
    EXPECT_EQ((std::vector<int>{Cochlea::iNow}), storedIds()) << number;
    EXPECT_EQ(0.0, stampOf(Cochlea::iPlayer)) << number;
    EXPECT_EQ("", c->getOtherTeamName()) << number;
  }
}

TEST_F(CochleaParse, RealMessageWithAPlayer)
{
  std::vector<std::string> lines = cochleatest::realMessages();
  feed(lines[3]); // sees player 1 of team Test: its two lower arms
  EXPECT_EQ("Test", c->getOtherTeamName());
  EXPECT_EQ(0.19, info(Cochlea::iRLowerArmOpponent1).x());
  EXPECT_DOUBLE_EQ(-36.69 * degree, info(Cochlea::iRLowerArmOpponent1).y());
  EXPECT_EQ(0.18, info(Cochlea::iLLowerArmOpponent1).x());
  EXPECT_TRUE(info(Cochlea::iHeadOpponent1).isZero());
  EXPECT_EQ(16.93, info(Cochlea::iBall).x());
  EXPECT_EQ(30.92, info(Cochlea::iGoal2R).x());
}

TEST_F(CochleaParse, HingeJoints)
{
  // Aliases map the perceptor name to the joint name. "xx" has none, so its reading is dropped.
  c->addInfoIdAlias("hj1", "head1");
  c->addInfoIdAlias("rlj4", "rleg4");
  feed("(time (now 2))(HJ (n hj1) (ax 12.5) (rt 3) (tq 1))(HJ (n rlj4) (ax -40))(HJ (n xx) (ax 9))");
  // ax, rt and tq land in x, y and z.
  EXPECT_EQ(Eigen::Vector4d(12.5, 3, 1, 0), info(Cochlea::iHead1));
  EXPECT_EQ(Eigen::Vector4d(-40, 0, 0, 0), info(Cochlea::iRLeg4));
  EXPECT_EQ(2.0, stampOf(Cochlea::iHead1));
  // Sub-lists are not stamped.
  EXPECT_EQ(0.0, stampOf(Cochlea::iAxis));
  EXPECT_EQ(0.0, stampOf(Cochlea::iJointName));
  EXPECT_EQ((std::vector<int>{Cochlea::iNow, Cochlea::iHead1, Cochlea::iRLeg4}), storedIds());
  // The joint's own name works as well as its perceptor's.
  feed("(HJ (n head2) (ax 7))");
  EXPECT_EQ(Eigen::Vector4d(7, 0, 0, 0), info(Cochlea::iHead2));
}

TEST_F(CochleaParse, UniversalJointStampsBothIds)
{
  c->addInfoIdAlias("laj1", "larm1");
  feed("(time (now 1))(HJ (n larm2) (ax 1))");
  // ax1/rate1 go to the first joint and ax2/rate2 to the second; plain ax and tq are ignored.
  feed("(time (now 3))(UJ (n laj1) (ax1 10) (rate1 1) (ax2 20) (rate2 2) (ax 99) (tq 98))");
  EXPECT_EQ(Eigen::Vector4d(10, 1, 0, 0), info(Cochlea::iLArm1));
  EXPECT_EQ(Eigen::Vector4d(20, 2, 0, 0), info(Cochlea::iLArm2));
  EXPECT_EQ(3.0, stampOf(Cochlea::iLArm1));
  EXPECT_EQ(3.0, stampOf(Cochlea::iLArm2));
  // iLArm1 had no earlier stamp, so dt is 3. iLArm2 was stamped at 1 by the HJ message, so dt is 3
  // − 1 = 2.
  EXPECT_EQ(3.0, dtOf(Cochlea::iLArm1));
  EXPECT_EQ(2.0, dtOf(Cochlea::iLArm2));
}

TEST_F(CochleaParse, HingeJointWithTorqueIsNotStamped)
{
  c->addInfoIdAlias("hj1", "head1");
  feed("(time (now 2))(HJT (n hj1) (ax 1 2 3 4 5))");
  // HJT keeps the first four ax numbers and stamps nothing.
  EXPECT_EQ(Eigen::Vector4d(1, 2, 3, 4), info(Cochlea::iHead1));
  EXPECT_EQ(0.0, stampOf(Cochlea::iHead1));
}

TEST_F(CochleaParse, GyroscopeAndAccelerometer)
{
  feed("(time (now 2))(GYR (n torso) (rt 1 2 3))(ACC (n torso) (a 4 5 6))");
  EXPECT_EQ(Eigen::Vector4d(1, 2, 3, 0), info(Cochlea::iTorsoGyro));
  EXPECT_EQ(Eigen::Vector4d(4, 5, 6, 0), info(Cochlea::iAcc));
  EXPECT_EQ(2.0, stampOf(Cochlea::iTorsoGyro));
  EXPECT_EQ(2.0, stampOf(Cochlea::iAcc));
  // The reading is stamped under iTorsoGyro only; iGyro stays unstamped.
  EXPECT_EQ(0.0, stampOf(Cochlea::iGyro));
  // Whatever the sensor's name, its reading lands in the one value.
  feed("(GYR (n head) (rt 7 8 9))");
  EXPECT_EQ(Eigen::Vector4d(7, 8, 9, 0), info(Cochlea::iTorsoGyro));
}

TEST_F(CochleaParse, FootPressureAndItsLatch)
{
  // Before the first real contact in play a zero force reads as 1 N up.
  feed("(time (now 1))(FRP (n lf) (c 0.1 0.2 0.3) (f 0 0 0))");
  EXPECT_EQ(Eigen::Vector4d(0.1, 0.2, 0.3, 0), info(Cochlea::iLeftFoot));
  // The contact point c goes to iLeftFoot and is stamped, as is iContact; the force value is not
  // stamped.
  EXPECT_EQ(Eigen::Vector4d(0, 0, 1, 0), info(Cochlea::iLeftFootForce));
  EXPECT_EQ(1.0, stampOf(Cochlea::iLeftFoot));
  EXPECT_EQ(0.0, stampOf(Cochlea::iLeftFootForce));
  EXPECT_EQ(1.0, stampOf(Cochlea::iContact));
  EXPECT_TRUE(c->getFakeFootForce());

  // Before kick-off even a real force has its z replaced.
  feed("(time (now 1.02))(GS (pm BeforeKickOff))(FRP (n rf) (c 0 0 0) (f 2 3 40))");
  EXPECT_EQ(Eigen::Vector4d(2, 3, 1, 0), info(Cochlea::iRightFootForce));
  EXPECT_TRUE(c->getFakeFootForce());

  // The play mode counts only when it came earlier in the message.
  feed("(time (now 1.04))(FRP (n rf) (c 0 0 0) (f 2 3 40))(GS (pm BeforeKickOff))");
  // Here the play mode follows the FRP, so the force stays real and the fake flag clears.
  EXPECT_EQ(Eigen::Vector4d(2, 3, 40, 0), info(Cochlea::iRightFootForce));
  EXPECT_FALSE(c->getFakeFootForce());

  // Once the flag is cleared, a zero force stays zero.
  feed("(time (now 1.06))(FRP (n lf) (c 0 0 0) (f 0 0 0))");
  EXPECT_EQ(Eigen::Vector4d(0, 0, 0, 0), info(Cochlea::iLeftFootForce));
  EXPECT_FALSE(c->getFakeFootForce());
}

TEST_F(CochleaParse, HeardMessages)
{
  feed("(time (now 5))(hear 4.5 90 first)(hear 4.52 -45.5 second)");
  auto const &heard = c->getHeardMessages();
  ASSERT_EQ(2u, heard.size());
  EXPECT_EQ(4.5, heard[0].time);
  // The direction is degrees times this exact factor, so the product compares equal bit for bit.
  EXPECT_EQ(90 * 0.017453292519943295, heard[0].direction);
  EXPECT_DOUBLE_EQ(1.5707963267948966, heard[0].direction);
  EXPECT_EQ("first", heard[0].text);
  EXPECT_EQ(4.52, heard[1].time);
  EXPECT_EQ("second", heard[1].text);
  EXPECT_EQ(5.0, stampOf(Cochlea::iHear));
  EXPECT_TRUE(info(Cochlea::iHear).isZero());
}

TEST_F(CochleaParse, HeardMessageForms)
{
  // A leading team name is optional. It must match the own team exactly, or the entry is dropped.
  // "self" in place of a direction drops it too, as does a missing or extra text token. iHear is
  // stamped only when a text is kept.
  struct Case
  {
    char const *hear;
    char const *text; // the text kept, or null for none
  } const cases[] = {
    {"(hear 12.30 -40.5 KR0125)", "KR0125"},
    {"(hear 12.30 self KR0125)", nullptr},
    {"(hear Krasp 12.30 -40.5 KR0125)", "KR0125"},
    {"(hear Krasp 12.30 self KR0125)", nullptr},
    {"(hear Other 12.30 -40.5 KR0125)", nullptr}, // an opponent's words
    {"(hear krasp 12.30 -40.5 KR0125)", nullptr},
    {"(hear Krasp 12.30 -40.5 KR0125 extra)", nullptr},
    {"(hear 12.30 -40.5)", nullptr},
    {"(hear)", nullptr},
  };
  for (auto const &entry : cases)
  {
    c = cochleatest::makeCochlea("Krasp");
    feed(std::string("(time (now 13))") + entry.hear);
    auto const &heard = c->getHeardMessages();
    if (!entry.text)
    {
      EXPECT_TRUE(heard.empty()) << entry.hear;
      EXPECT_EQ(0.0, stampOf(Cochlea::iHear)) << entry.hear;
      continue;
    }
    ASSERT_EQ(1u, heard.size()) << entry.hear;
    EXPECT_EQ(12.30, heard[0].time) << entry.hear;
    EXPECT_EQ(-40.5 * 0.017453292519943295, heard[0].direction) << entry.hear;
    EXPECT_EQ(entry.text, heard[0].text) << entry.hear;
    EXPECT_EQ(13.0, stampOf(Cochlea::iHear)) << entry.hear;
  }
}

// Unknown perceptions (TCH, foo, a bare val) must leave every value as the plain message left it.
// Stamps must stay zero apart from the ids that message sets, and iNone.
TEST_F(CochleaParse, IgnoredPerceptionsChangeNothing)
{
  std::string const base = "(time (now 7))(GS (t 3) (pm PlayOn))(See (B (pol 1 2 3)))";
  feed(base);
  std::vector<Eigen::Vector4d> before;
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
    before.push_back(info(i));

  c = cochleatest::makeCochlea("Krasp");
  feed("(time (now 7))(TCH (n bumper) (val 1))(GS (t 3) (pm PlayOn))(foo 1 2)(See (B (pol 1 2 3)))(val 4)");
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
  {
    EXPECT_EQ(before[i], info(i)) << i;
    if (i != Cochlea::iNone && i != Cochlea::iNow && i != Cochlea::iGameTime &&
        i != Cochlea::iPlayMode && i != Cochlea::iBall && i != Cochlea::iVision)
    {
      EXPECT_EQ(0.0, stampOf(i)) << i;
    }
  }
}

TEST_F(CochleaParse, EveryRealMessageIsRead)
{
  // Each recorded message carries its time, the gyroscope, the accelerometer
  // and 22 joints; the store holds them after the update.
  auto lines = cochleatest::realMessages();
  c->addInfoIdAlias("hj1", "head1");
  c->addInfoIdAlias("llj4", "lleg4");
  double previous = 0;
  for (std::string const &line : lines)
  {
    feed(line);
    double now = info(Cochlea::iNow).x();
    // Message times in the recording rise strictly.
    EXPECT_GT(now, previous) << line.substr(0, 40);
    previous = now;
    EXPECT_EQ(now, stampOf(Cochlea::iTorsoGyro));
    EXPECT_EQ(now, stampOf(Cochlea::iAcc));
    EXPECT_EQ(now, stampOf(Cochlea::iHead1));
    EXPECT_EQ(now, stampOf(Cochlea::iLLeg4));
    // The whole recording stays in play mode 1.
    EXPECT_EQ(1.0, info(Cochlea::iPlayMode).x());
    // For every message the store passes the helper's non-finite check with an empty result.
    EXPECT_EQ("", cochleatest::nonFiniteEntry(*c));
  }
}

} // namespace
