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
