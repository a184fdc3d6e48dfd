// The wire text of the commands that need no body model.
#include "comm/AgentSocketComm.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

using dovu::AgentSocketComm;

TEST(Builders, WireText)
{
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // The expected texts follow printf-style %g with five significant digits: 1.23456 becomes
  // 1.2346, 123456.7 switches to exponent form as 1.2346e+05, 1e-7 becomes 1e-07, and negative
  // zero keeps its sign. Say text goes out exactly as given, parentheses included.
  struct
  {
    dovu::rf<dovu::Predicate> tree;
    std::string wire;
  } cases[] = {
    {AgentSocketComm::makeSynMessage(), "(syn)"},
    {AgentSocketComm::makeInitMessage(11, "NONAME"), "(init (unum 11) (teamname NONAME))"},
    {AgentSocketComm::makeInitMessage(1, "krasp3d"), "(init (unum 1) (teamname krasp3d))"},
    {AgentSocketComm::makeBeamMessage(Eigen::Vector3d(-3, 0, 0)), "(beam -3 0 0)"},
    {AgentSocketComm::makeBeamMessage(Eigen::Vector3d(1.23456, -0.1, 90)), "(beam 1.2346 -0.1 90)"},
    {AgentSocketComm::makeBeamMessage(Eigen::Vector3d(-0.0, 123456.7, 1e-7)), "(beam -0 1.2346e+05 1e-07)"},
    {AgentSocketComm::makeSayMessage("a b"), "(say a b)"},
    {AgentSocketComm::makeSayMessage("(x)"), "(say (x))"},
  };
  for (auto const &c : cases)
    EXPECT_EQ(c.tree->toString(), c.wire);
  // A non-finite coordinate is written as 0 and reported on stderr; capturing stderr lets the test
  // check that report.
  testing::internal::CaptureStderr();
  EXPECT_EQ(AgentSocketComm::makeBeamMessage(Eigen::Vector3d(nan, 1, 2))->toString(), "(beam 0 1 2)");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(AgentSocketComm::addNumber) not a finite number"),
            std::string::npos);
}

TEST(Builders, DegreesAreSpeedOverPiTimes180)
{
  // The check is exact equality, so toDegrees must give the same bits as x / pi * 180 evaluated in
  // that order.
  EXPECT_EQ(AgentSocketComm::toDegrees(1.0), 1.0 / 3.141592653589793 * 180.0);
  EXPECT_EQ(AgentSocketComm::toDegrees(-0.5), -0.5 / 3.141592653589793 * 180.0);
}

namespace {

/// A locale that writes numbers with a decimal comma and grouped thousands.
struct CommaNumbers : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // "\3" groups digits by threes, so under this locale 1234 would print as 1.234 and 1234.5 as
  // 1.234,5.
  std::string do_grouping() const override { return "\3"; }
};

} // namespace

// Numbers go out with a point and no grouping whatever the process's locale says.
TEST(Builders, NumbersIgnoreTheGlobalLocale)
{
  // std::locale::global returns the previous locale. It is put back right after the two messages
  // are built and before any check, so later tests in the process run under the old locale.
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  std::string beam = AgentSocketComm::makeBeamMessage(Eigen::Vector3d(1.5, -2.25, 1234.5))->toString();
  std::string init = AgentSocketComm::makeInitMessage(1234, "t")->toString();
  std::locale::global(saved);
  EXPECT_EQ(beam, "(beam 1.5 -2.25 1234.5)");
  EXPECT_EQ(init, "(init (unum 1234) (teamname t))");
}
