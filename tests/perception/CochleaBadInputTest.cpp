// Malformed and hostile server messages: skipped where broken, never a crash,
// never a number that is not finite in the store.

#include "perception/CochleaTestHelpers.h"

#include <gtest/gtest.h>

#include <cctype>

using dovu::Cochlea;
using dovu::rf;
using dovu::Predicate;

namespace {

// A well-formed perception after each broken one shows that the rest of the
// message is still read.
std::string const goodTail = "(ACC (n torso) (a 1 2 3))";

void expectTailRead(Cochlea const &c, std::string const &what)
{
  // The good tail's acceleration (1, 2, 3) must be stored and stamped with the message time 5,
  // which shows that reading went on past the broken perception.
  EXPECT_EQ(Eigen::Vector4d(1, 2, 3, 0), c.getInfo(Cochlea::iAcc)) << what;
  EXPECT_EQ(5.0, c.getTimestamp(Cochlea::iAcc)) << what;
}

std::unique_ptr<Cochlea> readMessage(std::string const &text)
{
  auto c = cochleatest::makeCochlea("Krasp");
  // The aliases map the joint names hj1 and laj1 to head1 and larm1, so HJ and UJ readings of
  // those joints would land in iHead1 and iLArm1.
  c->addInfoIdAlias("hj1", "head1");
  c->addInfoIdAlias("laj1", "larm1");
  rf<Predicate> root = cochleatest::parseMessage(text);
  EXPECT_TRUE(root) << text;
  c->update(root);
  return c;
}

struct SkipCase
{
  char const *perception;
  int id; // the value the perception would have written: stays empty and unstamped
};

// The value a skipped perception would have written is empty and unstamped,
// nothing else it might have added is there, and the rest was read.
void expectSkipped(Cochlea const &c, SkipCase const &entry, std::string const &text)
{
  // This also demands no lines and no heard messages, so cases must not carry a valid line or hear
  // perception.
  Cochlea::InfoID id = static_cast<Cochlea::InfoID>(entry.id);
  EXPECT_TRUE(c.getInfo(id).isZero()) << text;
  EXPECT_EQ(0.0, c.getTimestamp(id)) << text;
  EXPECT_TRUE(c.getVisibleLines().empty()) << text;
  EXPECT_TRUE(c.getHeardMessages().empty()) << text;
  expectTailRead(c, text);
}

TEST(CochleaBadInput, PerceptionsMissingAChildAreSkipped)
{
  // Each case drops or misplaces a required child of one perception. The message starts with (time
  // (now 5)), so anything written would be stamped 5, and it ends with goodTail.
  SkipCase const cases[] = {
    {"(GS (unum))", Cochlea::iUnum},
    {"(GS (t))", Cochlea::iGameTime},
    {"(GS (pm))", Cochlea::iPlayMode},
    {"(See (B))", Cochlea::iBall},
    {"(See (F1L))", Cochlea::iFlag1L},
    {"(See (P (team Other)))", Cochlea::iPlayer},
    {"(See (P (id 3) (head (pol 1 2 3))))", Cochlea::iPlayer},
    {"(See (P (team) (id 3) (head (pol 1 2 3))))", Cochlea::iPlayer},
    {"(See (P (team Other) (id) (head (pol 1 2 3))))", Cochlea::iPlayer},
    {"(See (P (team Other) (id 3) (head)))", Cochlea::iHeadOpponent3},
    {"(See (L (pol 1 2 3)))", Cochlea::iLine},
    {"(See (mypos 1 2))", Cochlea::iMyPos},
    {"(GYR (n torso))", Cochlea::iTorsoGyro},
    {"(GYR)", Cochlea::iTorsoGyro},
    {"(HJ (n hj1) (ax))", Cochlea::iHead1},
    {"(HJ (n) (ax 3))", Cochlea::iHead1},
    {"(HJ (ax 3))", Cochlea::iHead1},
    {"(HJ (n hj1) (ax 3) (rt))", Cochlea::iHead1},
    {"(UJ (n laj1) (ax1 1) (ax2))", Cochlea::iLArm1},
    {"(UJ (n laj1) (ax1 1) (ax2))", Cochlea::iLArm2},
    {"(HJT (n) (ax 1 2))", Cochlea::iHead1},
    {"(FRP (n) (c 1 2 3) (f 1 2 3))", Cochlea::iLeftFoot},
    {"(FRP (c 1 2 3) (f 1 2 3))", Cochlea::iLeftFoot},
    {"(hear 1 2)", Cochlea::iHear},
    {"(hear Krasp 1 2 3 4)", Cochlea::iHear},
    // Leaves where lists belong.
    {"(GS unum 3)", Cochlea::iUnum},
    {"(See B 1 2 3)", Cochlea::iBall},
    {"(HJ n hj1 ax 3)", Cochlea::iHead1},
    {"(See (P team Other id 3 (head (pol 1 2 3))))", Cochlea::iHeadOpponent3},
  };
  for (SkipCase const &entry : cases)
  {
    std::string text = std::string("(time (now 5))") + entry.perception + goodTail;
    auto c = readMessage(text);
    expectSkipped(*c, entry, text);
    // No case carries a valid mypos, so the agent's own position must stay zero as well.
    EXPECT_TRUE(c->getMyPos().isZero()) << text;
  }
}

TEST(CochleaBadInput, NumbersThatAreNotFiniteAreRejected)
{
  // Words that a text-to-number conversion could read as not-a-number or infinite, such as
  // overflowing -1e999, make the perception be skipped. Hexadecimal forms such as 0x1p3 are
  // rejected too.
  SkipCase const cases[] = {
    {"(GS (t nan))", Cochlea::iGameTime},
    {"(GS (unum inf))", Cochlea::iUnum},
    {"(See (B (pol nan 0 0)))", Cochlea::iBall},
    {"(See (B (pol 1 inf 0)))", Cochlea::iBall},
    {"(See (G1L (pol 1 2 -1e999)))", Cochlea::iGoal1L},
    {"(See (F2R (pol 0x1p3 2 3)))", Cochlea::iFlag2R},
    {"(See (L (pol 1 2 3) (pol nan 1 1)))", Cochlea::iLine},
    {"(See (ballpos 1 nan 2))", Cochlea::iBallPos},
    {"(See (mypos inf 1 2))", Cochlea::iMyPos},
    {"(See (P (team Other) (id 3) (head (pol inf 0 0))))", Cochlea::iHeadOpponent3},
    {"(HJ (n hj1) (ax 0x1p3))", Cochlea::iHead1},
    {"(HJ (n hj1) (ax 1) (rt nan))", Cochlea::iHead1},
    {"(UJ (n laj1) (ax1 1) (rate2 -inf))", Cochlea::iLArm1},
    {"(HJT (n hj1) (ax 1 2 nan))", Cochlea::iHead1},
    {"(GYR (n torso) (rt 1 nan 2))", Cochlea::iTorsoGyro},
    {"(FRP (n lf) (c 1 2 3) (f 1 2 infinity))", Cochlea::iLeftFoot},
    {"(FRP (n lf) (c NAN 2 3) (f 1 2 3))", Cochlea::iLeftFoot},
    {"(hear nan 20 hello)", Cochlea::iHear},
    {"(hear 1 inf hello)", Cochlea::iHear},
  };
  for (SkipCase const &entry : cases)
  {
    std::string text = std::string("(time (now 5))") + entry.perception + goodTail;
    auto c = readMessage(text);
    expectSkipped(*c, entry, text);
    // An empty result means no stored value is NaN or infinite.
    EXPECT_EQ("", cochleatest::nonFiniteEntry(*c)) << text;
  }
}

TEST(CochleaBadInput, TimeThatIsNotANumberLeavesNoTime)
{
  // 1e400 overflows a double and 0x10 is hexadecimal. Like nan and inf, they leave the time unset,
  // so the GS reading after them gets stamp 0.
  for (char const *time : {"nan", "inf", "-inf", "0x10", "1e400"})
  {
    auto c = readMessage(std::string("(time (now ") + time + "))(GS (t 3))");
    EXPECT_EQ(0.0, c->getInfo(Cochlea::iNow).x()) << time;
    // Stamps keep the last good time (none yet).
    EXPECT_EQ(0.0, c->getTimestamp(Cochlea::iGameTime)) << time;
  }
}

TEST(CochleaBadInput, HugeTimesKeepDtsFinite)
{
  // The two times have opposite signs near the double limit: their difference, 3.4e308, would
  // overflow. Every stored value must still stay finite, and the later time must still stamp the
  // ball.
  auto c = readMessage("(time (now 1.7e308))(See (B (pol 1 2 3)))");
  rf<Predicate> second = cochleatest::parseMessage("(time (now -1.7e308))(See (B (pol 1 2 3)))");
  c->update(second);
  EXPECT_EQ("", cochleatest::nonFiniteEntry(*c));
  EXPECT_EQ(-1.7e308, c->getTimestamp(Cochlea::iBall));
}

TEST(CochleaBadInput, LinesTooFarAwayToMeasureAreDropped)
{
  // Both line ends lie 1.7e308 away. The line is dropped, the store stays finite, and the tail is
  // still read.
  auto c = readMessage("(time (now 5))(See (L (pol 1.7e308 0 0) (pol 1.7e308 180 0)))" + goodTail);
  EXPECT_TRUE(c->getVisibleLines().empty());
  EXPECT_EQ("", cochleatest::nonFiniteEntry(*c));
  expectTailRead(*c, "far line");
}

TEST(CochleaBadInput, JointPerceptionsWriteOnlyJointValues)
{
  // Joint names equal to the names of other values, such as pm, team, now, unum, ACC and a, must
  // not overwrite those values. Only the time and GS readings stand, for example play mode 6 for
  // PlayOn and unum 4.
  auto c = readMessage("(time (now 5))(GS (team left) (pm PlayOn) (unum 4))"
                       "(HJ (n pm) (ax 99))(HJ (n team) (ax 7))(HJ (n now) (ax 8))"
                       "(UJ (n unum) (ax1 5) (ax2 6))(UJ (n rarm4) (ax1 5) (ax2 6))"
                       "(HJT (n t) (ax 3 3 3))(HJ (n a) (ax 1))(UJ (n ACC) (ax1 1) (ax2 2))"
                       "(FRP (n pm) (c 1 2 3) (f 4 5 6))(FRP (n a) (c 1 1 1) (f 1 1 1))"
                       "(FRP (n head1) (c 1 1 1) (f 1 1 1))");
  EXPECT_EQ(Eigen::Vector4d(6, 0, 0, 0), c->getInfo(Cochlea::iPlayMode));
  EXPECT_EQ(Eigen::Vector4d(0, 0, 0, 0), c->getInfo(Cochlea::iTeam));
  EXPECT_EQ(Eigen::Vector4d(5, 0, 0, 0), c->getInfo(Cochlea::iNow));
  EXPECT_EQ(Eigen::Vector4d(4, 0, 0, 0), c->getInfo(Cochlea::iUnum));
  EXPECT_TRUE(c->getInfo(Cochlea::iGameTime).isZero());
  EXPECT_TRUE(c->getInfo(Cochlea::iAccValue).isZero());
  EXPECT_TRUE(c->getInfo(Cochlea::iAcc).isZero());
  // A universal reading needs two joint values: rarm4 has none after it.
  EXPECT_TRUE(c->getInfo(Cochlea::iRArm4).isZero());
  EXPECT_TRUE(c->getInfo(Cochlea::iGyro).isZero());
  EXPECT_TRUE(c->getInfo(Cochlea::iHead1).isZero());
  EXPECT_TRUE(c->getInfo(Cochlea::iHead2).isZero());

  // An alias cannot lead a joint reading to another kind of value either.
  auto d = cochleatest::makeCochlea();
  // Even an explicit alias from x1 to pm leaves the play mode as GS set it.
  d->addInfoIdAlias("x1", "pm");
  d->update(cochleatest::parseMessage("(GS (pm PlayOn))(HJ (n x1) (ax 3))"));
  EXPECT_EQ(6.0, d->getInfo(Cochlea::iPlayMode).x());
}

TEST(CochleaBadInput, OddRootsAndEmptyLists)
{
  // Roots that are empty or oddly nested must leave no non-finite value and no heard message.
  for (char const *text : {"(time)", "(See)", "(GS)", "(HJ)", "(UJ)", "(FRP)", "(P)", "(See (P))",
                           "(See (L))", "(See (L (a) (b)))", "(hear)", "(x (y (z (w))))", "(time (now (now 3)))"})
  {
    auto c = readMessage(text);
    EXPECT_EQ("", cochleatest::nonFiniteEntry(*c)) << text;
    EXPECT_TRUE(c->getHeardMessages().empty()) << text;
  }
}

// The top-level perceptions of a message, as text.
std::vector<std::string> splitTopLevel(std::string const &message)
{
  // Tracks parenthesis depth and cuts out a piece each time the depth returns to 0; text between
  // top-level lists is dropped. For example, "(a (b)) (c)" gives "(a (b))" and "(c)".
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < message.size(); ++i)
  {
    if (message[i] == '(' && depth++ == 0)
      start = i;
    else if (message[i] == ')' && --depth == 0)
      parts.push_back(message.substr(start, i - start + 1));
  }
  return parts;
}

std::string join(std::vector<std::string> const &parts)
{
  // Joins the pieces with no separator, since top-level lists may follow each other directly.
  std::string text;
  for (auto const &p : parts)
    text += p;
  return text;
}

std::vector<Eigen::Vector4d> values(Cochlea const &c)
{
  // Snapshots every info value by id, from 0 to iInfoCount - 1, for whole-store comparisons.
  std::vector<Eigen::Vector4d> v;
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
    v.push_back(c.getInfo(static_cast<Cochlea::InfoID>(i)));
  return v;
}

// Real messages: one with vision of a player and lines, one with the side,
// one with foot pressure.
std::vector<std::string> sampleMessages()
{
  // Takes entries 3 and 2 by index, and the first entry that has both foot pressure and vision; at
  // throws if there are fewer than four entries.
  auto lines = cochleatest::realMessages();
  std::vector<std::string> picked;
  picked.push_back(lines.at(3));
  picked.push_back(lines.at(2));
  for (auto const &line : lines)
    if (line.find("(FRP") != std::string::npos && line.find("(See") != std::string::npos)
    {
      picked.push_back(line);
      break;
    }
  EXPECT_EQ(3u, picked.size());
  return picked;
}

TEST(CochleaBadInput, RealMessageWithAPerceptionRemovedOrDuplicated)
{
  for (std::string const &message : sampleMessages())
  {
    std::vector<std::string> parts = splitTopLevel(message);
    ASSERT_GT(parts.size(), 5u);
    auto whole = readMessage(message);
    std::vector<Eigen::Vector4d> all = values(*whole);
    // For each perception k, every value that k alone leaves zero must be unchanged when k is
    // removed, apart from the listed exceptions.
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
      // What this perception alone writes; every other value must survive
      // its removal unchanged.
      std::vector<Eigen::Vector4d> alone = values(*readMessage(parts[k]));
      std::vector<std::string> removed = parts;
      removed.erase(removed.begin() + k);
      auto c = readMessage(join(removed));
      std::vector<Eigen::Vector4d> without = values(*c);
      for (int i = 0; i < Cochlea::iInfoCount; ++i)
        // (The foot force depends on the play mode read before it.)
      {
        if (alone[i].isZero() && i != Cochlea::iTeam && i != Cochlea::iCenterCircle &&
            i != Cochlea::iLeftFootForce && i != Cochlea::iRightFootForce)
        {
          EXPECT_EQ(all[i], without[i]) << "value " << i << " without " << parts[k].substr(0, 30);
        }
      }
      EXPECT_EQ("", cochleatest::nonFiniteEntry(*c));

      // Twice in a row: the later one wins, with the same values (twice the
      // lines are too many junctions for the centre circle).
      std::vector<std::string> doubled = parts;
      // The copy is inserted at k, so it sits directly before the original.
      doubled.insert(doubled.begin() + k, parts[k]);
      auto d = readMessage(join(doubled));
      std::vector<Eigen::Vector4d> twice = values(*d);
      twice[Cochlea::iCenterCircle] = all[Cochlea::iCenterCircle];
      EXPECT_EQ(all, twice) << "duplicated " << parts[k].substr(0, 30);
    }
  }
}

TEST(CochleaBadInput, RealMessageTruncatedAnywhere)
{
  // Captured once around the whole loop to swallow the parser's reports; the captured text is then
  // discarded.
  testing::internal::CaptureStderr(); // the parser reports every broken text
  for (std::string const &message : sampleMessages())
  {
    // Cuts every 7 characters, starting from the empty text, so the cut falls inside words, inside
    // lists and between perceptions. update is called with whatever parseMessage returns.
    for (std::size_t cut = 0; cut < message.size(); cut += 7)
    {
      auto c = cochleatest::makeCochlea("Test");
      rf<Predicate> root = cochleatest::parseMessage(message.substr(0, cut));
      c->update(root);
      EXPECT_EQ("", cochleatest::nonFiniteEntry(*c)) << cut;
    }
  }
  testing::internal::GetCapturedStderr();
}

TEST(CochleaBadInput, RealMessageWithWrongTypes)
{
  // Every number of the message in turn becomes a word, a list, a
  // non-finite number or an out-of-range one.
  std::string const replacements[] = {"abc", "(x 1)", "nan", "-inf", "0x1p9", "1e999", "1e308", "self"};
  for (std::string const &message : sampleMessages())
  {
    std::size_t replaced = 0;
    for (std::size_t pos = 0; pos < message.size(); ++pos)
    {
      // A number is taken to start at a digit or minus sign that directly follows a blank, and it
      // ends at the next blank or ")".
      bool startsNumber = (std::isdigit(static_cast<unsigned char>(message[pos])) || message[pos] == '-') &&
                          pos > 0 && message[pos - 1] == ' ';
      if (!startsNumber)
        continue;
      std::size_t end = message.find_first_of(" )", pos);
      // The replacements cycle, so each number gets the next of the eight kinds in turn; the ninth
      // number gets abc again.
      std::string const &replacement = replacements[replaced++ % (sizeof(replacements) / sizeof(replacements[0]))];
      std::string text = message.substr(0, pos) + replacement + message.substr(end);
      auto c = cochleatest::makeCochlea("Test");
      rf<Predicate> root = cochleatest::parseMessage(text);
      // Every replacement keeps the parentheses balanced, so the text must still parse.
      ASSERT_TRUE(root) << text;
      c->update(root);
      EXPECT_EQ("", cochleatest::nonFiniteEntry(*c)) << text;
    }
    // More than 30 numbers per sample means each of the eight replacements is used at least three
    // times.
    EXPECT_GT(replaced, 30u);
  }
}

} // namespace
