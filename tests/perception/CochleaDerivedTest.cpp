// The centre-circle estimate from short seen lines and their junctions.

#include "perception/CochleaTestHelpers.h"

#include "model/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

using dovu::Cochlea;
using dovu::LineJunction;
using dovu::VisibleLine;
using dovu::rf;
using dovu::Predicate;

namespace {

double const pi = 3.141592653589793;

// A line between two points in library axes, as the walk would record it.
VisibleLine lineBetween(Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  VisibleLine line;
  line.polarStart = dovu::cartesianToPolar(a);
  line.polarEnd = dovu::cartesianToPolar(b);
  line.cartesianStart = dovu::polarToCartesian(line.polarStart);
  line.cartesianEnd = dovu::polarToCartesian(line.polarEnd);
  line.length = (line.cartesianStart - line.cartesianEnd).norm();
  return line;
}

// Where the circle lies: ahead and below the camera.
Eigen::Vector3d const centre(0.5, 4.0, -0.45);

// Vertex k of a polygon turning by pi/5; its radius grows by `growth` per
// vertex (1: the closed decagon the centre circle shows).
Eigen::Vector3d vertex(int k, double radius, double growth = 1.0)
{
  double r = radius * std::pow(growth, k);
  double a = k * pi / 5;
  return centre + Eigen::Vector3d(r * std::cos(a), r * std::sin(a), 0.0);
}

std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> chain(int lines, double radius, double growth = 1.0)
{
  std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> result;
  for (int k = 0; k < lines; ++k)
    result.emplace_back(vertex(k, radius, growth), vertex(k + 1, radius, growth));
  return result;
}

std::string seeText(std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> const &lines)
{
  std::ostringstream text;
  text << std::setprecision(17) << "(See";
  for (auto const &line : lines)
  {
    text << " (L";
    for (Eigen::Vector3d const &p : {line.first, line.second})
    {
      Eigen::Vector3d polar = dovu::cartesianToPolar(p);
      text << " (pol " << polar.x() << " " << polar.y() * 180 / pi << " " << polar.z() * 180 / pi << ")";
    }
    text << ")";
  }
  text << ")";
  return text.str();
}

std::unique_ptr<Cochlea> readLines(std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> const &lines,
                                   std::string const &time = "(time (now 8))")
{
  auto c = cochleatest::makeCochlea();
  rf<Predicate> root = cochleatest::parseMessage(time + seeText(lines));
  EXPECT_TRUE(root);
  c->update(root);
  return c;
}

// Isolated short lines far from each other and from the circle.
std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> noise(int count)
{
  std::vector<std::pair<Eigen::Vector3d, Eigen::Vector3d>> lines;
  for (int k = 0; k < count; ++k)
  {
    Eigen::Vector3d start(-20.0 + k * 1.0, 12.0, -0.45);
    lines.emplace_back(start, start + Eigen::Vector3d(0.5, 0, 0));
  }
  return lines;
}

TEST(CochleaLines, ShortLines)
{
  VisibleLine line;
  struct Case
  {
    double length;
    bool isShort;
  } const cases[] = {
    {0.0, true}, {1.0, true}, {1.5, true}, {1.5000000001, false}, {20.0, false},
    {std::numeric_limits<double>::quiet_NaN(), false}, {std::numeric_limits<double>::infinity(), false},
  };
  for (Case const &entry : cases)
  {
    line.length = entry.length;
    EXPECT_EQ(entry.isShort, dovu::isShortLine(line)) << entry.length;
  }
}

TEST(CochleaLines, JunctionNeedsTwoLines)
{
  EXPECT_TRUE(Cochlea::findLineJunctions({}, 0.4).empty());
  EXPECT_TRUE(Cochlea::findLineJunctions({lineBetween(centre, vertex(0, 1))}, 0.4).empty());
}

TEST(CochleaLines, JunctionTakesTheFirstMatchingEnds)
{
  Eigen::Vector3d a(0, 3, -0.4), b(1, 3, -0.4), far1(0, 8, -0.4), far2(5, 8, -0.4);
  Eigen::Vector3d nearA = a + Eigen::Vector3d(0.1, 0, 0);
  Eigen::Vector3d nearB = b + Eigen::Vector3d(0, 0.1, 0);
  struct Case
  {
    char const *what;
    VisibleLine first, second;
    bool firstAtStart, secondAtStart;
  } const cases[] = {
    // Both pairs of ends are close: the starts win.
    {"start/start", lineBetween(a, b), lineBetween(nearA, nearB), true, true},
    {"start/end", lineBetween(a, far1), lineBetween(far2, nearA), true, false},
    {"end/end", lineBetween(far1, a), lineBetween(far2, nearA), false, false},
    {"end/start", lineBetween(far1, a), lineBetween(nearA, far2), false, true},
  };
  for (Case const &entry : cases)
  {
    std::vector<LineJunction> junctions = Cochlea::findLineJunctions({entry.first, entry.second}, 0.4);
    ASSERT_EQ(1u, junctions.size()) << entry.what;
    LineJunction const &j = junctions[0];
    EXPECT_EQ(entry.first.polarStart, j.first.polarStart) << entry.what;
    EXPECT_EQ(entry.second.polarStart, j.second.polarStart) << entry.what;
    EXPECT_EQ(entry.firstAtStart ? entry.first.polarStart : entry.first.polarEnd, j.firstPolar) << entry.what;
    EXPECT_EQ(entry.secondAtStart ? entry.second.polarStart : entry.second.polarEnd, j.secondPolar) << entry.what;
    EXPECT_TRUE(j.firstPoint.isApprox(dovu::polarToCartesian(j.firstPolar))) << entry.what;
    EXPECT_TRUE(j.secondPoint.isApprox(dovu::polarToCartesian(j.secondPolar))) << entry.what;
  }
}

TEST(CochleaLines, JunctionDistanceIsStrict)
{
  VisibleLine a, b;
  a.cartesianStart = Eigen::Vector3d(0, 0, 0);
  a.cartesianEnd = Eigen::Vector3d(0, 5, 0);
  b.cartesianStart = Eigen::Vector3d(0.4, 0, 0);
  b.cartesianEnd = Eigen::Vector3d(9, 9, 0);
  EXPECT_TRUE(Cochlea::findLineJunctions({a, b}, 0.4).empty());
  b.cartesianStart = Eigen::Vector3d(0.3999, 0, 0);
  EXPECT_EQ(1u, Cochlea::findLineJunctions({a, b}, 0.4).size());
}

TEST(CochleaLines, PairsAreTakenInListOrder)
{
  // A closed decagon: every line meets both neighbours, the last the first.
  std::vector<VisibleLine> lines;
  for (auto const &l : chain(10, 2.0))
    lines.push_back(lineBetween(l.first, l.second));
  std::vector<LineJunction> junctions = Cochlea::findLineJunctions(lines, 0.4);
  ASSERT_EQ(10u, junctions.size());
  // (0,1), (0,9), (1,2), ...: i ascending, then j.
  EXPECT_EQ(lines[0].polarStart, junctions[0].first.polarStart);
  EXPECT_EQ(lines[1].polarStart, junctions[0].second.polarStart);
  EXPECT_EQ(lines[9].polarStart, junctions[1].second.polarStart);
  EXPECT_EQ(lines[1].polarStart, junctions[2].first.polarStart);
}

TEST(CochleaCentreCircle, TenJunctionsGiveTheCentre)
{
  auto c = readLines(chain(10, 2.0));
  Eigen::Vector3d expected = dovu::cartesianToPolar(centre);
  Eigen::Vector4d v = c->getInfo(Cochlea::iCenterCircle);
  EXPECT_NEAR(expected.x(), v.x(), 1e-9);
  EXPECT_NEAR(expected.y(), v.y(), 1e-9);
  EXPECT_NEAR(expected.z(), v.z(), 1e-9);
  EXPECT_EQ(0.0, v.w());
  EXPECT_EQ(8.0, c->getTimestamp(Cochlea::iCenterCircle));
  EXPECT_EQ(8.0, c->getDt(Cochlea::iCenterCircle));
}

TEST(CochleaCentreCircle, OnlyExactlyTenJunctionsCount)
{
  struct Case
  {
    int lines;
    bool stored;
  } const cases[] = {{9, false}, {10, false}, {11, true}, {12, false}};
  for (Case const &entry : cases)
  {
    // An open spiral: n lines meet in n - 1 places.
    auto lines = chain(entry.lines, 1.1, 1.05);
    auto c = readLines(lines);
    Eigen::Vector4d v = c->getInfo(Cochlea::iCenterCircle);
    EXPECT_EQ(entry.stored, !v.isZero()) << entry.lines;
    EXPECT_EQ(entry.stored ? 8.0 : 0.0, c->getTimestamp(Cochlea::iCenterCircle)) << entry.lines;
    if (entry.stored)
    {
      // The mean of the twenty meeting points: each inner vertex twice.
      Eigen::Vector3d mean = Eigen::Vector3d::Zero();
      for (int k = 1; k <= 10; ++k)
        mean += vertex(k, 1.1, 1.05);
      mean /= 10;
      Eigen::Vector3d expected = dovu::cartesianToPolar(mean);
      EXPECT_NEAR(expected.x(), v.x(), 1e-9);
      EXPECT_NEAR(expected.y(), v.y(), 1e-9);
      EXPECT_NEAR(expected.z(), v.z(), 1e-9);
    }
  }
}

TEST(CochleaCentreCircle, LongLinesTakeNoPart)
{
  // Radius 2.5: the ten sides are 1.55 m long.
  auto c = readLines(chain(10, 2.5));
  EXPECT_TRUE(c->getInfo(Cochlea::iCenterCircle).isZero());
}

TEST(CochleaCentreCircle, OnlyTheCircleTurnIsAccepted)
{
  // Every other line listed backwards: neighbours meet at 4 pi / 5.
  auto lines = chain(10, 2.0);
  for (std::size_t k = 0; k < lines.size(); k += 2)
    std::swap(lines[k].first, lines[k].second);
  EXPECT_TRUE(readLines(lines)->getInfo(Cochlea::iCenterCircle).isZero());

  // The decagon plus two collinear lines meeting end to end, and a line of
  // zero length on a vertex: eleven or more junctions found, ten accepted.
  lines = chain(10, 2.0);
  Eigen::Vector3d p(-6, 9, -0.45);
  lines.emplace_back(p, p + Eigen::Vector3d(1, 0, 0));
  lines.emplace_back(p + Eigen::Vector3d(1, 0, 0), p + Eigen::Vector3d(2, 0, 0));
  lines.emplace_back(p + Eigen::Vector3d(4, 0, 0), p + Eigen::Vector3d(3, 0, 0));
  lines.emplace_back(p + Eigen::Vector3d(4.1, 0, 0), p + Eigen::Vector3d(5, 0, 0));
  lines.emplace_back(vertex(3, 2.0), vertex(3, 2.0));
  auto c = readLines(lines);
  Eigen::Vector3d expected = dovu::cartesianToPolar(centre);
  EXPECT_NEAR(expected.x(), c->getInfo(Cochlea::iCenterCircle).x(), 1e-9);
}

TEST(CochleaCentreCircle, StampedWithTheMessageTimeOrZero)
{
  auto c = readLines(chain(10, 2.0));
  ASSERT_EQ(8.0, c->getTimestamp(Cochlea::iCenterCircle));
  c->update(cochleatest::parseMessage(seeText(chain(10, 2.0))));
  EXPECT_FALSE(c->getInfo(Cochlea::iCenterCircle).isZero());
  EXPECT_EQ(0.0, c->getTimestamp(Cochlea::iCenterCircle));
  EXPECT_EQ(-8.0, c->getDt(Cochlea::iCenterCircle));
}

TEST(CochleaCentreCircle, NoLinesKeepTheStamp)
{
  auto c = readLines(chain(10, 2.0));
  c->update(cochleatest::parseMessage("(time (now 9))(See (B (pol 1 2 3)))"));
  EXPECT_TRUE(c->getInfo(Cochlea::iCenterCircle).isZero());
  EXPECT_EQ(8.0, c->getTimestamp(Cochlea::iCenterCircle));
  c->update(cochleatest::parseMessage("(time (now 9.02))" + seeText(chain(1, 2.0))));
  EXPECT_TRUE(c->getInfo(Cochlea::iCenterCircle).isZero());
  EXPECT_EQ(8.0, c->getTimestamp(Cochlea::iCenterCircle));
}

TEST(CochleaCentreCircle, ShortLinesAreCapped)
{
  // The search looks at the first short lines only: ahead of the circle,
  // noise that fills the cap hides it, a little less does not.
  std::size_t const cap = Cochlea::maxShortLines;
  auto lines = noise(static_cast<int>(cap));
  auto circle = chain(10, 2.0);
  lines.insert(lines.end(), circle.begin(), circle.end());
  EXPECT_TRUE(readLines(lines)->getInfo(Cochlea::iCenterCircle).isZero());

  lines = noise(static_cast<int>(cap) - 10);
  lines.insert(lines.end(), circle.begin(), circle.end());
  EXPECT_FALSE(readLines(lines)->getInfo(Cochlea::iCenterCircle).isZero());

  // Long lines do not count against the cap.
  lines = circle;
  for (int k = 0; k < 100; ++k)
  {
    Eigen::Vector3d start(-20.0 + k * 0.3, 14.0, -0.45);
    lines.insert(lines.begin(), std::make_pair(start, start + Eigen::Vector3d(0, 3, 0)));
  }
  EXPECT_FALSE(readLines(lines)->getInfo(Cochlea::iCenterCircle).isZero());
}

TEST(CochleaCentreCircle, RealMessagesSeeTheCircle)
{
  // The recorded vision messages show the circle ahead of the robot.
  auto lines = cochleatest::realMessages();
  int seen = 0;
  for (std::string const &line : lines)
  {
    if (line.find("(See") == std::string::npos)
      continue;
    auto c = cochleatest::makeCochlea("Test");
    c->update(cochleatest::parseMessage(line));
    Eigen::Vector4d v = c->getInfo(Cochlea::iCenterCircle);
    if (v.isZero())
      continue;
    ++seen;
    EXPECT_EQ(c->getInfo(Cochlea::iNow).x(), c->getTimestamp(Cochlea::iCenterCircle));
    // The robot stands near its own half's edge of the circle: it lies
    // within the field, and below the camera.
    EXPECT_GT(v.x(), 1.0);
    EXPECT_LT(v.x(), 30.0);
    EXPECT_LT(v.z(), 0.0);
  }
  EXPECT_GT(seen, 0);
}

} // namespace
