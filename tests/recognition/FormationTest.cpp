// The formation: the zone of the ball, the places of the role keys in both
// builds (krasp3d-alt follows the teammate nearest the ball), one row of every
// key with its coefficients at work, the limits of the field, the facing when
// the anchor lies on the player, and the places that stay put when an
// estimate is lost.

#include "TeamWorld.h"

#include "agent/Variant.h"
#include "model/Types.h"
#include "skills/KraspAgent.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using dovu::Types;

class FormationTest : public teamtest::TeamWorldTest
{
protected:
  // Player 5 computes; teammate 2 is placed as the one nearest the ball.
  KraspAgent agent{"KRASP", "", "localhost", 3100, 5};

  void scene(Eigen::Vector2d ball, Eigen::Vector2d player, Eigen::Vector2d mate)
  {
    ballAt(ball.x(), ball.y());
    standAt(player.x(), player.y(), 0);
    teammateAt(Types::TEAMMATE2, mate.x(), mate.y());
    agent.updateFormation();
  }

  Eigen::Vector3d const &place(int key) const { return agent.formationTargets[key - 2]; }

  void expectPlace(int key, double x, double y)
  {
    EXPECT_NEAR(x, place(key).x(), 1e-9) << "key " << key;
    EXPECT_NEAR(y, place(key).y(), 1e-9) << "key " << key;
  }
};

TEST_F(FormationTest, SituationBands)
{
  struct Case
  {
    double x, y;
    int situation;
  } const cases[] = {
    {0, 0, 7},     {-4, 0, 7},     {-4.01, 0, 4}, {11, 0, 7},   {11.01, 0, 10}, {-11, 0, 4},
    {-11.01, 0, 1}, {0, 6, 7},     {0, 6.01, 6},  {0, -6, 7},   {0, -6.01, 8},  {-12, -7, 2},
    {-8, 0, 4},    {12, 7, 9},     {-14.9, 9, 0}, {14, -9, 11},
  };
  for (Case const &c : cases)
  {
    ballAt(c.x, c.y);
    EXPECT_EQ(c.situation, agent.getFormationSituation()) << c.x << ", " << c.y;
  }
}

TEST_F(FormationTest, BallAtTheCentre)
{
  scene({0, 0}, {-5, 0}, {-1, 0.5});
  EXPECT_EQ(Eigen::Vector3d(-13.2, 0, 0), place(2));  // -14.5 kept inside the penalty depth
  if (!Variant::alt)
  {
    expectPlace(3, -12.5, 0);
    expectPlace(4, -11.5, 2.5);
    expectPlace(5, -11.5, -2.5);
    expectPlace(7, -8.5, 0.5);
    expectPlace(8, -6.5, -0.5);
    expectPlace(9, -3, 0.5);
    expectPlace(10, -2, 2);
    expectPlace(11, -1.5, -1.5);
    expectPlace(12, -5, 0);
    for (int key : {3, 4, 5, 7, 8, 9, 10, 11, 12})
      EXPECT_EQ(0.0, place(key).z()) << key;
  }
  else
  {
    expectPlace(12, 3, 2);
    expectPlace(10, -3, 2.5);
    expectPlace(9, -3, 0.5);  // follows the teammate in both builds
    for (int key : {3, 4, 5, 7, 8, 9, 10, 11, 12})
      EXPECT_NEAR(std::atan2(0.5, 4), place(key).z(), 1e-12) << key;
  }
}

TEST_F(FormationTest, BallInTheOpponentsCorner)
{
  scene({12, 7}, {5, 0}, {10, 6});
  expectPlace(9, 7.5, 4.5);
  if (!Variant::alt)
  {
    expectPlace(3, -10.1, 4.9);
    expectPlace(12, 7.5, 4.5);
    EXPECT_NEAR(M_PI / 4, place(12).z(), 1e-12);
  }
  else
  {
    expectPlace(3, -10.5, 4.2);
    expectPlace(12, 12, 3.5);
    EXPECT_NEAR(std::atan2(6, 5), place(12).z(), 1e-12);
  }
}

TEST_F(FormationTest, OwnHalfAndTheFieldLimits)
{
  // The teammate on the ball: the anchor is the same in both builds.
  scene({-12, -7}, {-5, 0}, {-12, -7});
  expectPlace(3, -13.2, -1.45);
  expectPlace(4, -13.2, -1.8);

  scene({-8, 0}, {-5, 0}, {-8, 0});
  if (!Variant::alt)
    expectPlace(12, -13, 0);
  else
    expectPlace(12, -3, 2.5);

  scene({-14.9, 9}, {-5, 0}, {-14.9, 9});
  expectPlace(12, -9.9, 10);  // y 11.5 beyond the touch line
}

TEST_F(FormationTest, AnchorOnThePlayerFacesAhead)
{
  // The ball at the player's feet (and the player the one nearest to it).
  teammateAt(Types::TEAMMATE2, -8, 6);
  standAt(3, 2, 0.7);
  ballAt(3, 2);
  agent.updateFormation();
  for (int key : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
  {
    EXPECT_TRUE(place(key).allFinite()) << key;
    EXPECT_EQ(0.0, place(key).z()) << key;
  }
}

// ---- one row of every key ------------------------------------------------------

namespace {

/// A scene (the teammate nearest the ball not on it, so the two builds' anchors
/// differ) and the place of one key in each build.
struct RowCase
{
  int key;
  Eigen::Vector2d ball, mate;
  int situation;
  Eigen::Vector2d main, alt;
};

std::ostream &operator<<(std::ostream &os, RowCase const &c) { return os << "key " << c.key; }

class FormationRow : public FormationTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(FormationRow, FollowsItsRowOfTheTable)
{
  RowCase const &c = GetParam();
  // Far from the ball on the right: never the one nearest to it.
  Eigen::Vector2d const player(2, -9);
  scene(c.ball, player, c.mate);
  ASSERT_EQ(c.situation, agent.getFormationSituation());
  Eigen::Vector2d const &want = Variant::alt ? c.alt : c.main;
  expectPlace(c.key, want.x(), want.y());
  Eigen::Vector2d const anchor = Variant::alt ? c.mate : c.ball;
  double const facing = c.key == 2 ? 0.0 : std::atan2(anchor.y() - player.y(), anchor.x() - player.x());
  EXPECT_NEAR(facing, place(c.key).z(), 1e-12);
}

// Main build: a = ball; second build: a = the teammate nearest the ball.
INSTANTIATE_TEST_SUITE_P(
  Keys, FormationRow,
  ::testing::Values(
    // -L/2 + 0.5 kept inside the penalty depth, facing 0 in every situation.
    RowCase{2, {5, 2}, {4, 1}, 7, {-13.2, 0}, {-13.2, 0}},
    // -L/2 + 0.15 a.x + 2.5 (a.x > 0), 0.7 a.y.
    RowCase{3, {8, 5}, {7, 4}, 7, {-11.3, 3.5}, {-11.45, 2.8}},
    // a.x - 1.5, 0.8 a.y + 2.5.
    RowCase{4, {-8, 7}, {-7, 8}, 3, {-9.5, 8.1}, {-8.5, 8.9}},
    // a.x - 3.5, 0.8 a.y - 3.5.
    RowCase{5, {-6, 2}, {-5, 3}, 4, {-9.5, -1.9}, {-8.5, -1.1}},
    // -L/2 + 0.7 a.x + 6.5 (a.x > -1), 0.5 a.y + 0.5.
    RowCase{7, {12, -3}, {10, -2}, 10, {-0.1, -1}, {-1.5, -0.5}},
    // a.x + 1, 0.7 a.y - 2.5.
    RowCase{8, {-12, 8}, {-11, 7}, 0, {-11, 3.1}, {-10, 2.4}},
    // 0.1 m.x - 3.5, 0.7 a.y; the second build holds y at 4.2.
    RowCase{9, {-8, 7}, {-6, 4}, 3, {-4.1, 4.9}, {-4.1, 4.2}},
    // 0.35 a.x - 4.5, a.y + 2.
    RowCase{10, {-12, -1}, {-10, -2}, 1, {-8.7, 1}, {-8, 0}},
    // 0.15 a.x - 4, a.y.
    RowCase{11, {-6, -7}, {-5, -6}, 5, {-4.9, -7}, {-4.75, -6}},
    // L/4, a.y + 2.5; the second build L/2 - 3.
    RowCase{12, {12, -7}, {11, -6}, 11, {7.5, -4.5}, {12, -3.5}}),
  [](::testing::TestParamInfo<RowCase> const &info) { return "Key" + std::to_string(info.param.key); });

// ---- a lost estimate -------------------------------------------------------------

/// A place that does not depend on the lost estimate; the other coordinate
/// (NaN here) is not checked.
struct KeptPlace
{
  int key;
  double x, y;
};

struct LostCase
{
  char const *name;
  bool poseLost;  ///< else the ball's estimate is lost
  std::vector<KeptPlace> main, alt;
};

std::ostream &operator<<(std::ostream &os, LostCase const &c) { return os << c.name; }

class FormationLost : public FormationTest, public ::testing::WithParamInterface<LostCase>
{
};

TEST_P(FormationLost, PlacesThatDoNotFollowItStayPut)
{
  LostCase const &c = GetParam();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  if (c.poseLost)
    scene({-12, 0}, {nan, nan}, {-11, 1}); // in front of our goal, in the middle: situation 1
  else
  {
    standAt(-5, 0, 0);
    teammateAt(Types::TEAMMATE2, -11, 1);
    ballAt(nan, nan);
    agent.updateFormation();
  }
  for (KeptPlace const &k : Variant::alt ? c.alt : c.main)
  {
    if (!std::isnan(k.x))
    {
      EXPECT_NEAR(k.x, place(k.key).x(), 1e-9) << "key " << k.key;
    }
    if (!std::isnan(k.y))
    {
      EXPECT_NEAR(k.y, place(k.key).y(), 1e-9) << "key " << k.key;
    }
  }
  // The goalkeeper's facing is fixed, whatever is lost.
  EXPECT_EQ(0.0, place(2).z());
}

double const followsTheLost = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
  Cases, FormationLost,
  ::testing::Values(
    // Without an own position no teammate is known to be nearer the ball
    // than the player, itself lost. The main build's places follow the ball
    // and keep it (key 9 follows the teammate); the second build's anchor is
    // lost, and only the fixed rows of the situation remain (keys 4 and 5
    // kept inside the penalty depth).
    LostCase{"OwnPosition",
             true,
             {{2, -13.2, 0},
              {3, -12.5, 0},
              {4, -13.2, 0.75},
              {5, -13.2, -0.75},
              {7, -12.5, 1.1},
              {8, -12.5, -1.1},
              {10, -8.7, 2},
              {11, -8.7, -2},
              {12, -7, 2.5}},
             {{2, -13.2, 0},
              {3, -12.5, 0},
              {4, -13.2, 0.75},
              {5, -13.2, -0.75},
              {7, -12.5, followsTheLost},
              {8, -12.5, followsTheLost}}},
    // The goalkeeper's place depends on nothing, in any situation.
    LostCase{"Ball", false, {{2, -13.2, 0}}, {{2, -13.2, 0}}}),
  [](::testing::TestParamInfo<LostCase> const &info) { return std::string(info.param.name); });

} // namespace
