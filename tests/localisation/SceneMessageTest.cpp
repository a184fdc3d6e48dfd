// The scripted scenes that the end-to-end tests play are views the localiser
// can read: a robot standing at a known place, looking at the flags, the goal
// posts and the ball, is localised there and sees the ball where it lies.
#include <gtest/gtest.h>

#include "LocalizerWorld.h"
#include "support/SceneMessage.h"

using namespace dovu;
using namespace loctest;

TEST(SceneMessage, LocalisesAStandingRobotAndTheBall)
{
  struct Case
  {
    double x, y, facing, ballX, ballY;
  } const cases[] = {
    {-6.5, 0.5, 0.0, 0.0, 0.0},
    {-3.0, -2.5, 0.0, -1.0, 1.0},
    {2.0, 3.0, 0.5, 4.0, 2.0},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    loc.init();
    testsupport::SceneSpec s;
    s.playMode = "PlayOn";
    s.x = c.x;
    s.y = c.y;
    s.facing = c.facing;
    s.ballX = c.ballX;
    s.ballY = c.ballY;
    for (int cycle = 1; cycle <= 150; ++cycle)
    {
      s.time = 0.02 * cycle;
      s.gameTime = s.time;
      s.vision = cycle % 3 == 0;
      s.reportUnum = cycle == 1 ? 1 : 0; // the side comes with the player number
      world.perceive(testsupport::sceneMessage(s));
      loc.update();
    }
    Eigen::VectorXd me = loc.getMe()->globalState->getMean();
    Eigen::VectorXd ball = loc.getBall()->globalState->getMean();
    EXPECT_NEAR(c.x, me[0], 0.2);
    EXPECT_NEAR(c.y, me[1], 0.2);
    EXPECT_NEAR(c.ballX, ball[0], 0.2);
    EXPECT_NEAR(c.ballY, ball[1], 0.2);
  }
}

namespace {

/// The polar sighting of `name` in a message, (name (pol d h v)) in degrees,
/// with the angles in radians as the localiser takes them.
Eigen::Vector3d sighting(std::string const &message, std::string const &name)
{
  std::size_t at = message.find("(" + name + " (pol ");
  EXPECT_NE(std::string::npos, at) << name;
  Eigen::Vector3d p = Eigen::Vector3d::Constant(NAN);
  if (at != std::string::npos)
    std::sscanf(message.c_str() + at + name.size() + 7, "%lf %lf %lf", &p[0], &p[1], &p[2]);
  return Eigen::Vector3d(p[0], p[1] * M_PI / 180, p[2] * M_PI / 180);
}

} // namespace

TEST(SceneMessage, TheCameraInTheHeadSeesWhatTheBodyModelMeasures)
{
  // With the head turned and tilted, a sighting taken through the body
  // model's camera lands where the point lies relative to the torso.
  World world(1);
  world.makeLocalizer().init();
  testsupport::SceneSpec s;
  s.playMode = "PlayOn";
  s.cameraOnHead = true;
  s.x = 1.0;
  s.y = 2.0;
  s.facing = 0.4;
  s.torsoHeight = 0.33;
  s.ballX = 1.15;
  s.ballY = 2.1;
  s.jointDegrees["hj1"] = 50;
  s.jointDegrees["hj2"] = -28;
  std::string const message = testsupport::sceneMessage(s);
  world.perceive(message);

  auto inTorso = [&s](double x, double y, double z) {
    double const c = std::cos(s.facing), sn = std::sin(s.facing), dx = x - s.x, dy = y - s.y;
    return Eigen::Vector3d(sn * dx - c * dy, c * dx + sn * dy, z - s.torsoHeight);
  };
  // The wire carries centimetres and hundredths of a degree.
  EXPECT_LT((measured(sighting(message, "B")) - inTorso(1.15, 2.1, 0.04)).norm(), 0.006);
  EXPECT_LT((measured(sighting(message, "G1R")) - inTorso(15, 1.05, 0.8)).norm(), 0.006);
  EXPECT_LT((measured(sighting(message, "F2L")) - inTorso(-15, -10, 0)).norm(), 0.006);
}

TEST(SceneMessage, TheViewConeHidesWhatLiesOutsideIt)
{
  testsupport::SceneSpec s;
  s.cameraOnHead = true;
  s.viewHalfAngle = 60;
  s.x = -0.2;
  s.ballX = 0;
  s.ballY = 0;
  s.jointDegrees["hj2"] = -28;
  // Facing the opponents' goal: its posts and the ball at the feet are seen,
  // the own goal behind is not.
  std::string m = testsupport::sceneMessage(s);
  EXPECT_NE(std::string::npos, m.find("(G1R "));
  EXPECT_NE(std::string::npos, m.find("(B "));
  EXPECT_EQ(std::string::npos, m.find("(G1L "));
  // Looking up, the ball at the feet leaves the view.
  s.jointDegrees["hj2"] = 30;
  m = testsupport::sceneMessage(s);
  EXPECT_EQ(std::string::npos, m.find("(B "));
}
