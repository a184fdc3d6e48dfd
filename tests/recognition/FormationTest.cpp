// The formation: the zone of the ball, the places of the role keys in both
// builds (krasp3d-alt follows the teammate nearest the ball), the limits of
// the field, and the facing when the anchor lies on the player.

#include "TeamWorld.h"

#include "agent/Variant.h"
#include "model/Types.h"
#include "skills/KraspAgent.h"

#include <cmath>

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
