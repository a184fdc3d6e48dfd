// The walking layers together, without a server: the agent object walks with
// a scripted body (the walking engine's own leg targets come back as the
// measured angles, the arms follow their commands) and a scripted localiser
// whose pose follows the steps the engine takes. Each cycle ends by sending
// the cycle's commands, as the agent's think does.

#include "recognition/ScriptedWorld.h"

#include "agent/AgentControl.h"
#include "agent/Variant.h"
#include "comm/AgentSocketComm.h"
#include "runtime/Singleton.h"
#include "skills/KraspAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using dovu::Types;

const double pi = 3.141592653589793;
const double deg = pi / 180;
const double cycle = 0.02;
const double F = Variant::forwardStepLimit;
const double S = Variant::sidewaysStepLimit;

class WalkingAgent : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{7};
  KraspAgent agent{"KRASP", "", "localhost", 3100, 7};
  double now = 0;
  /// The agent's field pose (x, y, facing), moved by the steps the engine has walked.
  Eigen::Vector3d pose = Eigen::Vector3d::Zero();
  int lastStepCount = 0;
  /// The commands of the step being walked and of the one before it.
  Eigen::Vector3d walking = Eigen::Vector3d::Zero();
  Eigen::Vector3d walked = Eigen::Vector3d::Zero();
  /// Largest |joint command| of the run and whether every one was a number.
  double largestCommand = 0;
  bool commandsFinite = true;

  void SetUp() override
  {
    // Stand in the walk's own stance, then let the skills restart the engine from there.
    WalkEngine &engine = agent.walkEngine;
    double const footZ = 0.05 - engine.comHeight - 0.083;
    engine.resetWithFeet(Eigen::Vector3d(-0.035, 0.055, footZ), Eigen::Vector3d(-0.035, -0.055, footZ));
    engine.solveLegs();
    feedBackLegs();
    world.updatePosture();
    agent.resetWalk();
    world.localizer().setPose(pose[0], pose[1], pose[2]);
  }

  void feedBackLegs()
  {
    for (int k = 0; k < 6; ++k)
    {
      world.setJointAngle(Types::LLEG1 + k, agent.walkEngine.leftLeg[k + 1] * deg);
      world.setJointAngle(Types::RLEG1 + k, agent.walkEngine.rightLeg[k + 1] * deg);
    }
  }

  /// One cycle: the clock moves on, `skill` runs, the commands are checked,
  /// the body follows, the commands are sent.
  void runCycle(std::function<void()> const &skill)
  {
    now += cycle;
    world.setGame(now, now);
    skill();
    for (int j = 0; j < AgentControl::numJoints; ++j)
    {
      double const v = jointVelocityCommand[j];
      commandsFinite = commandsFinite && std::isfinite(v);
      largestCommand = std::max(largestCommand, std::fabs(v));
    }
    // The arms move as commanded, the legs to the engine's targets.
    for (int j = Types::LARM1; j <= Types::RARM4; ++j)
      world.setJointAngle(j, agent.getJointAngle(j) + jointVelocityCommand[j] * cycle);
    feedBackLegs();
    world.updatePosture();
    // The cycle's end as the agent's think does it, without its role: the
    // skill under test is the only behaviour.
    agent.updateFilteredAcceleration();
    agent.sendJointVelocities(dovu::Singleton<dovu::AgentSocketComm>::getInstance());

    // Odometry: a step shows in the pose once it and the step after it
    // have been walked (the swing foot turns in its own step, the body
    // follows in the next), the two steps the shaping counts as on their way.
    WalkEngine const &engine = agent.walkEngine;
    if (engine.getStepCount() != lastStepCount)
    {
      lastStepCount = engine.getStepCount();
      double const c = std::cos(pose[2]), s = std::sin(pose[2]);
      pose[0] += c * walked[0] - s * walked[1];
      pose[1] += s * walked[0] + c * walked[1];
      pose[2] += walked[2];
      walked = walking;
      walking = Eigen::Vector3d(engine.stepCommand[0], engine.stepCommand[1], engine.stepCommand[2]);
      world.localizer().setPose(pose[0], pose[1], pose[2]);
    }
  }
};

TEST_F(WalkingAgent, WalkingTowardAFarTargetRampsUpTheForwardCommand)
{
  std::vector<double> forwardAtNewSteps;
  int shaped = agent.walkShaping.lastShapedStepCount;
  for (int c = 0; c < 100; ++c)
  {
    runCycle([&] { agent.walk(Eigen::Vector3d(1, 1, 1), true, 10, 0, 0); });
    if (agent.walkShaping.lastShapedStepCount != shaped)
    {
      shaped = agent.walkShaping.lastShapedStepCount;
      forwardAtNewSteps.push_back(agent.walkCommand[0]);
      EXPECT_EQ(0.0, agent.walkCommand[3]);
      EXPECT_EQ(0.0, agent.walkCommand[6]);
    }
  }
  ASSERT_GE(forwardAtNewSteps.size(), 4u);
  EXPECT_NEAR(0.05, forwardAtNewSteps[0], 1e-12);
  EXPECT_NEAR(0.095, forwardAtNewSteps[1], 1e-12);
  EXPECT_NEAR(F, forwardAtNewSteps[2], 1e-12);
  EXPECT_NEAR(F, forwardAtNewSteps.back(), 1e-12);
  EXPECT_TRUE(commandsFinite);
  EXPECT_LE(largestCommand, AgentControl::maxJointVelocity);
  EXPECT_GT(pose[0], 0.5);
}

TEST_F(WalkingAgent, GoToPoseHalfAMetreAwaySettlesAndStaysReached)
{
  // Half a metre ahead, facing 30 degrees to the left: the whole walk lies
  // inside the distance at which goToPose turns toward the point, so it
  // turns to the pose's facing all the way and settles there.
  Eigen::Vector3d const target(0.5, 0, 30 * deg);
  int const cycles = 750; // 15 s
  int lastNotReached = -1, turnsAtTheLimit = 0;
  for (int c = 0; c < cycles; ++c)
  {
    int const shapedBefore = agent.walkShaping.lastShapedStepCount;
    bool reached = false;
    runCycle([&] { reached = agent.goToPose(target, Eigen::Vector3d(1, 1, 1)); });
    if (!reached)
      lastNotReached = c;
    ASSERT_EQ(0, agent.walkShaping.poseTurnMode) << "cycle " << c;
    // After the first 5 s the turn command no longer swings to its limits.
    if (c >= 250 && agent.walkShaping.lastShapedStepCount != shapedBefore &&
        std::fabs(agent.walkCommand[6]) > 29 * deg)
      ++turnsAtTheLimit;
  }
  EXPECT_EQ(0, turnsAtTheLimit);
  // Reached within 5 s, and from then on in every cycle.
  EXPECT_LT(lastNotReached, 250);
  EXPECT_LT(std::hypot(target[0] - pose[0], target[1] - pose[1]), 0.05);
  EXPECT_LT(std::fabs(std::remainder(target[2] - pose[2], 2 * pi)), 1 * deg);
  EXPECT_TRUE(commandsFinite);
  std::cout << "[ walking ] goToPose 0.5 m" << (Variant::alt ? " (alt)" : "") << ": reached for good from cycle "
            << lastNotReached + 1 << ", " << std::hypot(target[0] - pose[0], target[1] - pose[1]) << " m and "
            << std::remainder(target[2] - pose[2], 2 * pi) / deg << " deg from the pose after 15 s" << std::endl;
}

struct PoseSkill
{
  std::string name;
  bool walkToPose;
};

class WalkingToAPose : public WalkingAgent, public ::testing::WithParamInterface<PoseSkill>
{
protected:
  bool step(Eigen::Vector3d const &target)
  {
    bool reached = false;
    runCycle([&] {
      reached = GetParam().walkToPose ? agent.walkToPose(target, Eigen::Vector3d(1, 1, 1))
                                      : agent.goToPose(target, Eigen::Vector3d(1, 1, 1));
    });
    return reached;
  }
};

TEST_P(WalkingToAPose, BoundedStepsForTwentySecondsThenReachedAtTheTarget)
{
  bool const walkTo = GetParam().walkToPose;
  // 2 m straight ahead, facing 30 degrees to the left.
  Eigen::Vector3d const target(2, 0, 30 * deg);
  int const cycles = 1000; // 20 s
  int newSteps = 0, risesAtTheLimit = 0, cutByTheLimit = 0, firstReached = -1, modeSwitches = 0;
  double largestForward = 0, largestSideways = 0;

  for (int c = 0; c < cycles; ++c)
  {
    Eigen::Vector3d const before(agent.walkCommand[0], agent.walkCommand[3], agent.walkCommand[6]);
    int const shapedBefore = agent.walkShaping.lastShapedStepCount;
    int const support = agent.walkEngine.getSupportSign();
    int const modeBefore = agent.walkShaping.poseTurnMode;
    double const limitBefore = agent.walkShaping.forwardStepLimit;
    double const distance = std::hypot(target[0] - pose[0], target[1] - pose[1]);

    bool const reached = step(target);
    if (reached && firstReached < 0)
      firstReached = c;

    double const forward = agent.walkCommand[0];
    double const sideways = agent.walkCommand[3];
    double const limit = agent.walkShaping.forwardStepLimit;
    // The forward limit falls by at most 0.03 per call; backward never beyond 0.04.
    ASSERT_GE(limit, limitBefore - 0.03 - 1e-12) << "cycle " << c;
    ASSERT_LE(limit, F + 1e-12) << "cycle " << c;
    ASSERT_GE(agent.walkShaping.backwardStepLimit, -0.04) << "cycle " << c;
    ASSERT_GE(agent.walkCommand[0], -0.04 - 1e-12) << "cycle " << c;
    if (agent.walkShaping.lastShapedStepCount == shapedBefore)
    {
      // Within a step nothing changes.
      ASSERT_EQ(before, Eigen::Vector3d(forward, sideways, agent.walkCommand[6])) << "cycle " << c;
    }
    else
    {
      ++newSteps;
      double const rise = forward - before[0];
      ASSERT_LE(rise, (before[0] < 0.03 ? 0.05 : 0.045) + 1e-12) << "cycle " << c;
      // Within the current limit, unless it is slowing down toward it (a
      // falling limit may leave a decelerating command above it for a while).
      ASSERT_TRUE(forward <= limit + 1e-12 || rise < 0)
        << "cycle " << c << " from " << before[0] << " to " << forward << " limit " << limit;
      risesAtTheLimit += rise > 0 && std::fabs(forward - limit) < 1e-12;
      cutByTheLimit += rise < -0.04 - 1e-12;
      ASSERT_LE(std::fabs(sideways), S + 1e-12) << "cycle " << c;
      if (support == -1)
        ASSERT_GE(sideways, -0.02 - 1e-12) << "cycle " << c;
      else
        ASSERT_LE(sideways, 0.02 + 1e-12) << "cycle " << c;
      ASSERT_LE(std::fabs(agent.walkCommand[6]), 30 * deg + 1e-12) << "cycle " << c;
    }
    largestForward = std::max(largestForward, forward);
    largestSideways = std::max(largestSideways, std::fabs(sideways));

    // The turn mode: goToPose turns to the point beyond the far switch and
    // back to the facing within the near one; walkToPose never switches.
    int const modeAfter = agent.walkShaping.poseTurnMode;
    if (walkTo)
    {
      ASSERT_EQ(modeBefore, modeAfter) << "cycle " << c;
    }
    else if (modeBefore == 0)
    {
      ASSERT_EQ(distance > KRASPAction::poseTurnToPointDistance ? 1 : 0, modeAfter) << "cycle " << c;
    }
    else
    {
      ASSERT_EQ(distance < KRASPAction::poseTurnToFacingDistance ? 0 : 1, modeAfter) << "cycle " << c;
    }
    modeSwitches += modeAfter != modeBefore;

    ASSERT_TRUE(commandsFinite) << "cycle " << c;
    ASSERT_LE(largestCommand, AgentControl::maxJointVelocity) << "cycle " << c;
  }
  double const remaining = std::hypot(target[0] - pose[0], target[1] - pose[1]);
  double const facingError = std::remainder(target[2] - pose[2], 2 * pi);

  // Put exactly at the target: reached once the committed steps have run out.
  pose = target;
  world.localizer().setPose(pose[0], pose[1], pose[2]);
  int toReach = -1;
  for (int c = 0; c < 100 && toReach < 0; ++c)
  {
    pose = target; // no odometry: the localiser sees the player at the target
    if (step(target))
      toReach = c + 1;
    world.localizer().setPose(target[0], target[1], target[2]);
    pose = target;
  }
  EXPECT_GT(toReach, 0) << "never reported reached at the target";
  EXPECT_GT(newSteps, 80);
  EXPECT_GT(largestForward, 0.05);
  if (!walkTo)
  {
    EXPECT_GE(modeSwitches, 1);
  }
  EXPECT_LE(largestCommand, AgentControl::maxJointVelocity);

  RecordProperty("newSteps", newSteps);
  RecordProperty("firstReachedCycle", firstReached);
  RecordProperty("cyclesToReachAtTarget", toReach);
  std::cout << "[ walking ] " << GetParam().name << (Variant::alt ? " (alt)" : "") << ": " << newSteps
            << " new steps in 20 s, largest forward " << largestForward << ", largest sideways "
            << largestSideways << ", rises ending at the limit " << risesAtTheLimit << ", cut by a falling limit " << cutByTheLimit << ", turn-mode switches "
            << modeSwitches << ", first reached at cycle " << firstReached << ", after 20 s "
            << remaining << " m and " << facingError / deg << " deg from the pose, reached "
            << toReach << " cycles after being put at it, largest joint command " << largestCommand
            << " rad/s" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Skills, WalkingToAPose,
                         ::testing::Values(PoseSkill{"goToPose", false}, PoseSkill{"walkToPose", true}),
                         [](::testing::TestParamInfo<PoseSkill> const &info) { return info.param.name; });

} // namespace
