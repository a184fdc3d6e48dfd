// The end-to-end tests' stand-in for walking: the ankles where the body model
// puts them, and a torso carried over the field by its grounded foot.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "LocalizerWorld.h"
#include "support/KinematicWalk.h"
#include "support/SceneMessage.h"

using namespace dovu;
using namespace loctest;
using testsupport::AnklePose;
using testsupport::KinematicWalk;

namespace {

/// A stance with bent knees, the left foot turned out and raised a little.
std::map<std::string, double> stance()
{
  return {{"llj1", -12}, {"llj2", 5}, {"llj3", 30}, {"llj4", -62}, {"llj5", 30}, {"llj6", -5},
          {"rlj1", -3},  {"rlj2", -4}, {"rlj3", 25}, {"rlj4", -50}, {"rlj5", 28}, {"rlj6", 4}};
}

} // namespace

TEST(KinematicWalk, AnklesLieWhereTheBodyModelPutsThem)
{
  World world(1);
  world.makeLocalizer().init();
  testsupport::SceneSpec s;
  s.playMode = "PlayOn";
  s.jointDegrees = stance();
  world.perceive(testsupport::sceneMessage(s));
  for (int side : {-1, 1})
  {
    SCOPED_TRACE(side);
    Eigen::Matrix4d const T =
      Singleton<AgentModel>::getInstance().getBodyPart(side < 0 ? Types::LANKLE : Types::RANKLE)->getTransform();
    AnklePose const a = testsupport::anklePose(s.jointDegrees, side);
    EXPECT_NEAR(T(0, 3), a.x, 1e-9);
    EXPECT_NEAR(T(1, 3), a.y, 1e-9);
    EXPECT_NEAR(T(2, 3), a.z, 1e-9);
    EXPECT_NEAR(std::atan2(-T(0, 1), T(1, 1)), a.yaw, 1e-9);
  }
  // Straight legs: the ankles 0.335 m below the torso's centre.
  std::map<std::string, double> const straight;
  EXPECT_NEAR(-0.335, testsupport::anklePose(straight, -1).z, 1e-12);
  EXPECT_NEAR(-0.055, testsupport::anklePose(straight, -1).x, 1e-12);
  EXPECT_NEAR(0.055, testsupport::anklePose(straight, 1).x, 1e-12);
}

TEST(KinematicWalk, TheGroundedFootCarriesTheTorso)
{
  std::map<std::string, double> legs = stance();
  KinematicWalk walk;
  walk.place(1.0, 2.0, 0.3);
  walk.update(legs);
  // The right ankle is the lower one: it grounds, and nothing moved yet.
  AnklePose const right = testsupport::anklePose(legs, 1);
  ASSERT_LT(right.z, testsupport::anklePose(legs, -1).z);
  EXPECT_NEAR(1.0, walk.x(), 1e-12);
  EXPECT_NEAR(2.0, walk.y(), 1e-12);
  EXPECT_NEAR(0.3, walk.facing(), 1e-12);
  EXPECT_NEAR(0.05 - right.z, walk.torsoHeight(), 1e-12);

  // The grounded leg swings back under the torso: the torso goes forward by
  // as much, along its facing; turning that foot's hip turns the torso the
  // other way.
  legs["rlj3"] -= 10;
  legs["rlj1"] -= 6;
  walk.update(legs);
  AnklePose const moved = testsupport::anklePose(legs, 1);
  double const turn = -(moved.yaw - right.yaw);
  EXPECT_NEAR(turn, walk.lastTurn(), 1e-12);
  EXPECT_NEAR(0.3 + turn, walk.facing(), 1e-12);
  EXPECT_GT(std::fabs(walk.lastTurn()), 0.01);
  // The ankle stays where it was on the field.
  auto ankleOnField = [&walk](AnklePose const &a) {
    double const c = std::cos(walk.facing()), s = std::sin(walk.facing());
    return Eigen::Vector2d(walk.x() + c * a.y + s * a.x, walk.y() + s * a.y - c * a.x);
  };
  Eigen::Vector2d const grounded = ankleOnField(moved);
  double const c0 = std::cos(0.3), s0 = std::sin(0.3);
  EXPECT_NEAR(1.0 + c0 * right.y + s0 * right.x, grounded.x(), 1e-12);
  EXPECT_NEAR(2.0 + s0 * right.y - c0 * right.x, grounded.y(), 1e-12);
  EXPECT_GT((c0 * (walk.x() - 1.0) + s0 * (walk.y() - 2.0)), 0.01);

  // Lifting the right foot hands the ground to the left one: the torso does
  // not jump, and from now on follows the left foot.
  double const x = walk.x(), y = walk.y();
  legs["rlj3"] += 15;
  legs["rlj4"] -= 30;
  legs["rlj5"] += 15;
  walk.update(legs);
  EXPECT_NEAR(x, walk.x(), 1e-12);
  EXPECT_NEAR(y, walk.y(), 1e-12);
  legs["llj3"] += 5;
  walk.update(legs);
  EXPECT_GT(std::hypot(walk.x() - x, walk.y() - y), 0.005);

  // A beam puts the torso where it says.
  walk.place(-3, 1, 0);
  walk.update(legs);
  EXPECT_NEAR(-3, walk.x(), 1e-12);
  EXPECT_NEAR(1, walk.y(), 1e-12);
}
