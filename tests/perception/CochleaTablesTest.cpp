// Name tables, aliases and the number helpers of the perception store.

#include "perception/CochleaTestHelpers.h"

#include <gtest/gtest.h>

using dovu::Cochlea;
using dovu::rf;
using dovu::Predicate;
using cochleatest::listOf;
using cochleatest::makeCochlea;

namespace {

// Reference value for the radian checks in ParsePolarTurnsDegreesIntoRadians.
double const pi = 3.141592653589793;

// One row of the name table: the text given to getInfoId and the InfoID it must return.
struct NameCase
{
  char const *name;
  int id;
};

// Every name of the perception table with its number.
NameCase const namedIds[] = {
  {"GS", 1}, {"unum", 2}, {"team", 3}, {"t", 4}, {"pm", 5}, {"time", 6}, {"now", 7},
  {"step", 8}, {"See", 9}, {"F1L", 10}, {"F2L", 11}, {"F1R", 12}, {"F2R", 13},
  {"G1L", 14}, {"G2L", 15}, {"G1R", 16}, {"G2R", 17}, {"B", 43}, {"L", 44},
  {"mypos", 45}, {"ballpos", 46}, {"UJ", 47}, {"HJ", 48}, {"HJT", 49}, {"n", 50},
  {"ax", 51}, {"rt", 52}, {"tq", 53}, {"ax1", 54}, {"rate1", 55}, {"ax2", 56},
  {"rate2", 57}, {"head1", 58}, {"head2", 59}, {"lleg1", 60}, {"lleg2", 61},
  {"lleg3", 62}, {"lleg4", 63}, {"lleg5", 64}, {"lleg6", 65}, {"rleg1", 66},
  {"rleg2", 67}, {"rleg3", 68}, {"rleg4", 69}, {"rleg5", 70}, {"rleg6", 71},
  {"larm1", 72}, {"larm2", 73}, {"larm3", 74}, {"larm4", 75}, {"rarm1", 76},
  {"rarm2", 77}, {"rarm3", 78}, {"rarm4", 79}, {"GYR", 80}, {"torsogyro", 81},
  {"TCH", 82}, {"lf", 83}, {"rf", 85}, {"val", 87}, {"FRP", 88}, {"c", 89},
  {"f", 90}, {"hear", 91}, {"P", 92}, {"head", 94}, {"rlowerarm", 95},
  {"llowerarm", 96}, {"rfoot", 97}, {"lfoot", 98}, {"ACC", 187}, {"a", 188},
};

TEST(CochleaTables, EveryNameHasItsNumber)
{
  auto c = makeCochlea();
  // The count catches a row dropped from or added to namedIds; each row then checks the store
  // itself.
  EXPECT_EQ(72u, sizeof(namedIds) / sizeof(namedIds[0]));
  for (NameCase const &entry : namedIds)
    EXPECT_EQ(entry.id, c->getInfoId(entry.name)) << entry.name;
}

// These ids, such as 18, 84 and 86, fall in the gaps of namedIds and have no name; pinning them
// keeps the enumeration from shifting under the readers that compute ids.
TEST(CochleaTables, EnumeratorsFollowTheNumbering)
{
  // Players' ids are computed from the uniform number by the readers.
  EXPECT_EQ(19 + 4, Cochlea::iHeadTeamMate5);
  EXPECT_EQ(35, Cochlea::iHeadOpponent5);
  EXPECT_EQ(103, Cochlea::iRLowerArmTeamMate5);
  EXPECT_EQ(136, Cochlea::iLFootTeamMate5);
  EXPECT_EQ(147, Cochlea::iRLowerArmOpponent5);
  EXPECT_EQ(186, Cochlea::iLFootOpponent11);
  EXPECT_EQ(18, Cochlea::iCenterCircle);
  EXPECT_EQ(84, Cochlea::iLeftFootForce);
  EXPECT_EQ(86, Cochlea::iRightFootForce);
  // 189 is one past the highest named id, 188 for "a", so loops from 0 to iInfoCount - 1 visit
  // every entry.
  EXPECT_EQ(189, Cochlea::iInfoCount);
}

TEST(CochleaTables, UnknownNamesGiveNoneAndAreNotAdded)
{
  auto c = makeCochlea();
  // The list holds a lower-case spelling, a trailing space and the empty text, so matching must be
  // exact. Each name is looked up twice, so a first lookup that entered the name would show on the
  // second.
  for (char const *name : {"hj1", "", "gs", "See ", "pol", "self"})
  {
    EXPECT_EQ(Cochlea::iNone, c->getInfoId(name)) << name;
    EXPECT_EQ(Cochlea::iNone, c->getInfoId(name)) << name;
  }
  // Looking a name up never enters it: an alias to it still gives none.
  c->addInfoIdAlias("hj2", "hj1");
  EXPECT_EQ(Cochlea::iNone, c->getInfoId("hj2"));
}

TEST(CochleaTables, AliasesFollowTheirName)
{
  auto c = makeCochlea();
  EXPECT_EQ(Cochlea::iNone, c->getInfoId("hj1"));
  c->addInfoIdAlias("hj1", "head1");
  EXPECT_EQ(Cochlea::iHead1, c->getInfoId("hj1"));
  c->addInfoIdAlias("hj1", "rarm4"); // an existing alias is overwritten
  EXPECT_EQ(Cochlea::iRArm4, c->getInfoId("hj1"));

  // An alias to a name the table lacks gives none for both the alias and that name.
  c->addInfoIdAlias("xj1", "nosuchjoint");
  EXPECT_EQ(Cochlea::iNone, c->getInfoId("xj1"));
  EXPECT_EQ(Cochlea::iNone, c->getInfoId("nosuchjoint"));
  // The name was entered with none: aliasing to it later still gives none.
  c->addInfoIdAlias("yj1", "nosuchjoint");
  EXPECT_EQ(Cochlea::iNone, c->getInfoId("yj1"));
  // The fixed names are untouched.
  EXPECT_EQ(Cochlea::iHead1, c->getInfoId("head1"));
}

// Play modes use a table of their own whose numbers have gaps (6 follows 3). Any name outside it,
// in another case or with extra spacing, gives 0.
TEST(CochleaTables, PlayModeNames)
{
  struct Case
  {
    char const *name;
    int mode;
  } const cases[] = {
    {"BeforeKickOff", 1}, {"KickOff_Left", 2}, {"KickOff_Right", 3}, {"PlayOn", 6},
    {"free_kick_left", 7}, {"free_kick_right", 8}, {"Goal_Left", 11}, {"Goal_Right", 12},
    {"goal_kick_left", 15}, {"goal_kick_right", 16}, {"corner_kick_left", 19},
    {"corner_kick_right", 20}, {"KickIn_Left", 23}, {"KickIn_Right", 24},
    // Not in the table: game over, other spellings, nothing.
    {"GameOver", 0}, {"Game_Over", 0}, {"playon", 0}, {"PlayOn ", 0}, {"KickOff_left", 0}, {"", 0},
  };
  auto c = makeCochlea();
  for (Case const &entry : cases)
    EXPECT_EQ(entry.mode, c->getPlayModeId(entry.name)) << entry.name;
}

TEST(CochleaTables, StoreStartsEmpty)
{
  auto c = makeCochlea();
  // Every id from 0 to iInfoCount - 1 is cast to InfoID, and its value, timestamp and dt must all
  // start at zero.
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
  {
    Cochlea::InfoID id = static_cast<Cochlea::InfoID>(i);
    EXPECT_TRUE(c->getInfo(id).isZero()) << i;
    EXPECT_EQ(0.0, c->getTimestamp(id)) << i;
    EXPECT_EQ(0.0, c->getDt(id)) << i;
  }
  EXPECT_TRUE(c->getMyPos().isZero());
  EXPECT_TRUE(c->getFakeFootForce());
  EXPECT_TRUE(c->getOtherTeamName().empty());
}

TEST(CochleaNumbers, ReadableTexts)
{
  struct Case
  {
    char const *text;
    double value;
  } const cases[] = {
    {"12.5", 12.5}, {"-0.00", -0.0}, {"+3.5", 3.5}, {"1e3", 1000.0}, {"1e-320", 1e-320},
    {"12abc", 12.0}, // text after the number is ignored
    {"abc", 0.0},    // not a number at all reads as 0
    {"", 0.0},       {"self", 0.0}, {"left", 0.0},
  };
  // Every text here counts as readable, even with no number at all, which reads as 0. 1e-320 shows
  // that a subnormal value is kept, while 1e999 is refused in the next test.
  for (Case const &entry : cases)
  {
    // Preset to 42 so that a case which left value untouched would fail, since no expected value
    // is 42.
    double value = 42.0;
    EXPECT_TRUE(Cochlea::readNumber(entry.text, value)) << entry.text;
    EXPECT_EQ(entry.value, value) << entry.text;
  }
}

TEST(CochleaNumbers, NonFiniteAndHexTextsAreRejected)
{
  for (char const *text : {"nan", "NaN", "-nan", "nan(0x1)", "inf", "-inf", "INF", "infinity",
                           "1e999", "-1e999", "0x1p3", "0X10", "-0x2", "+0x1.8p1"})
  {
    double value = 42.0;
    // A rejected text must leave value at its preset 42.
    EXPECT_FALSE(Cochlea::readNumber(text, value)) << text;
    EXPECT_EQ(42.0, value) << text;
  }
}

TEST(CochleaNumbers, ParseScalarTakesTheFirstChild)
{
  Eigen::Vector4d out(9, 9, 9, 9);
  // Only the first child after the name is used: 7.25 goes into x, and y, z and w are zeroed over
  // the preset 9s.
  ASSERT_TRUE(Cochlea::parseScalar(listOf("(now 7.25 3 4)"), out));
  EXPECT_EQ(Eigen::Vector4d(7.25, 0, 0, 0), out);

  out = Eigen::Vector4d(9, 9, 9, 9);
  EXPECT_FALSE(Cochlea::parseScalar(listOf("(now)"), out));
  // With no number or a non-finite one, parseScalar fails, and out keeps the 9s from before both
  // calls.
  EXPECT_FALSE(Cochlea::parseScalar(listOf("(now nan)"), out));
  EXPECT_EQ(Eigen::Vector4d(9, 9, 9, 9), out);
}

TEST(CochleaNumbers, ParseVectKeepsAtMostFourNumbers)
{
  Eigen::Vector4d out;
  // Up to four numbers are copied in order and missing ones become 0, so (a 1 2) gives 1 2 0 0.
  ASSERT_TRUE(Cochlea::parseVect(listOf("(a 1 2 3 4 5 6)"), out));
  EXPECT_EQ(Eigen::Vector4d(1, 2, 3, 4), out);
  ASSERT_TRUE(Cochlea::parseVect(listOf("(a 1 2)"), out));
  EXPECT_EQ(Eigen::Vector4d(1, 2, 0, 0), out);
  ASSERT_TRUE(Cochlea::parseVect(listOf("(a)"), out));
  EXPECT_EQ(Eigen::Vector4d(0, 0, 0, 0), out);
  // A bad number past the fourth is never read; one within them rejects all.
  ASSERT_TRUE(Cochlea::parseVect(listOf("(a 1 2 3 4 nan)"), out));
  EXPECT_EQ(Eigen::Vector4d(1, 2, 3, 4), out);
  out = Eigen::Vector4d(9, 9, 9, 9);
  EXPECT_FALSE(Cochlea::parseVect(listOf("(a 1 inf 3)"), out));
  EXPECT_EQ(Eigen::Vector4d(9, 9, 9, 9), out);
}

TEST(CochleaNumbers, ParsePolarTurnsDegreesIntoRadians)
{
  Eigen::Vector4d out;
  // The first number, a distance, is kept as it is; 30 degrees becomes 30 / 180 * pi, about
  // 0.5236.
  ASSERT_TRUE(Cochlea::parsePolar(listOf("(pol 10 30)"), out));
  EXPECT_EQ(10.0, out.x());
  EXPECT_DOUBLE_EQ(30.0 / 180.0 * pi, out.y());
  EXPECT_EQ(0.0, out.z());
  EXPECT_EQ(0.0, out.w());

  ASSERT_TRUE(Cochlea::parsePolar(listOf("(pol 2 -90 45 7)"), out));
  EXPECT_EQ(2.0, out.x());
  EXPECT_DOUBLE_EQ(-pi / 2, out.y());
  EXPECT_DOUBLE_EQ(pi / 4, out.z());
  EXPECT_EQ(7.0, out.w()); // the fourth number is not an angle
}

TEST(CochleaNumbers, ParseTransform)
{
  struct Case
  {
    char const *text;
    Eigen::Matrix3d block;
  };
  Eigen::Matrix3d zero = Eigen::Matrix3d::Zero();
  Eigen::Matrix3d identity = Eigen::Matrix3d::Identity();
  Eigen::Matrix3d c3block = Eigen::Matrix3d::Zero();
  c3block(0, 2) = 1.0;
  c3block(0, 0) = 1.0;
  c3block(1, 1) = 1.0;
  // In each accepted case the first three numbers form the translation column and the bottom row
  // is 0 0 0 1. The 3x3 block is filled from exactly twelve numbers; three, eleven or thirteen
  // leave it zero.
  Case const cases[] = {
    {"(m 1 2 3)", zero},
    {"(m 1 2 3 0 0 1000 1000 0 0 0 1000 0)", identity},
    {"(m 1 2 3 1000 0 0 1000 0 0 0 1000 0)", c3block},
    {"(m 1 2 3 0 0 1000 1000 0 0 0 1000)", zero},     // eleven numbers
    {"(m 1 2 3 0 0 1000 1000 0 0 0 1000 0 5)", zero}, // thirteen
  };
  for (Case const &entry : cases)
  {
    Eigen::Matrix4d out;
    ASSERT_TRUE(Cochlea::parseTransform(listOf(entry.text), out)) << entry.text;
    EXPECT_EQ(Eigen::Vector3d(1, 2, 3), Eigen::Vector3d(out.block<3, 1>(0, 3))) << entry.text;
    EXPECT_EQ(entry.block, Eigen::Matrix3d(out.block<3, 3>(0, 0))) << entry.text;
    EXPECT_EQ(Eigen::RowVector4d(0, 0, 0, 1), Eigen::RowVector4d(out.row(3))) << entry.text;
  }
  // Filled with 9 so that any partial write before a failure would show. A non-finite number, even
  // inside the block, rejects the whole transform.
  Eigen::Matrix4d out = Eigen::Matrix4d::Constant(9);
  EXPECT_FALSE(Cochlea::parseTransform(listOf("(m 1 2)"), out));
  EXPECT_FALSE(Cochlea::parseTransform(listOf("(m 1 nan 3)"), out));
  EXPECT_FALSE(Cochlea::parseTransform(listOf("(m 1 2 3 0 0 inf 1000 0 0 0 1000 0)"), out));
  EXPECT_EQ(Eigen::Matrix4d::Constant(9), out);
}

TEST(CochleaNumbers, NullPredicateIsAProgrammingError)
{
  Eigen::Vector4d out;
  // A default rf<Predicate> holds no predicate; each parser must abort with a message that
  // contains "pred".
  EXPECT_DEATH(Cochlea::parseVect(rf<Predicate>(), out), "pred");
  EXPECT_DEATH(Cochlea::parsePolar(rf<Predicate>(), out), "pred");
  Eigen::Matrix4d m;
  EXPECT_DEATH(Cochlea::parseTransform(rf<Predicate>(), m), "pred");
}

} // namespace
