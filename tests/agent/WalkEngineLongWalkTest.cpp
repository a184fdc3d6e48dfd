// Thirty simulated seconds of walking with the requests the skills use, the
// engine's own joint targets fed back as the measured angles.

#include <algorithm>
#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "agent/WalkEngine.h"
#include "model/Geometry.h"

namespace {

const double deg = 0.017453292519943295;

// Request bounds of the skills.
const double maxForward = Variant::alt ? 0.115 : 0.11;
const double maxBackward = -0.08;
const double maxSideways = Variant::alt ? 0.07 : 0.06;
const double maxTurn = 30 * deg;

struct Request
{
  double x, y, turn;
};

// Moves value towards target by at most maxStep.
double ramp(double value, double target, double maxStep)
{
  return value + std::max(-maxStep, std::min(maxStep, target - value));
}

class LongWalk : public ::testing::Test
{
protected:
  WalkEngine w;
  double angles[12] = {};
  double speeds[12] = {};

  void SetUp() override
  {
    w.initConstants();
    const double footZ = 0.05 - w.comHeight - 0.083;
    w.resetWithFeet(Eigen::Vector3d(-0.035, 0.055, footZ), Eigen::Vector3d(-0.035, -0.055, footZ));
    w.solveLegs(); // the stand pose as the first measurement
    feedBack();
  }

  void feedBack()
  {
    for (int k = 0; k < 6; ++k)
    {
      angles[k] = w.leftLeg[k + 1];
      angles[k + 6] = w.rightLeg[k + 1];
    }
  }
};

TEST_F(LongWalk, ThirtySecondsOfRampedRequestsStayFiniteAndWithinLimits)
{
  const Request plan[] = {
      {0.05, 0, 0},                    {maxForward, 0, 0},         {maxForward, 0, 0.5 * maxTurn},
      {maxBackward, 0, 0},             {0, maxSideways, 0},        {0, -maxSideways, 0},
      {0, 0, maxTurn},                 {0, 0, -maxTurn},           {0.06, 0.5 * maxSideways, 0.5 * maxTurn},
      {maxForward, -maxSideways, -maxTurn},
  };
  const int cycles = 1500;             // 30 s
  const int segment = cycles / 10;     // a new target every 3 s
  Request r{0, 0, 0};
  double largestReach = 0;
  int reachHits = 0, rangeMisses = 0, legSolutions = 0;

  for (int c = 0; c < cycles; ++c)
  {
    const Request &target = plan[c / segment];
    r.x = ramp(r.x, target.x, 0.005);
    r.y = ramp(r.y, target.y, 0.005);
    r.turn = ramp(r.turn, target.turn, 2 * deg);

    ASSERT_EQ(w.update(angles, speeds, r.x, r.y, r.turn, true), 1) << "cycle " << c;
    for (int j = 0; j < 12; ++j)
    {
      ASSERT_TRUE(std::isfinite(speeds[j])) << "cycle " << c << " joint " << j;
      ASSERT_LE(std::fabs(speeds[j]), 351.77) << "cycle " << c << " joint " << j;
    }
    for (int k = 1; k <= 6; ++k)
    {
      ASSERT_TRUE(std::isfinite(w.leftLeg[k])) << "cycle " << c;
      ASSERT_TRUE(std::isfinite(w.rightLeg[k])) << "cycle " << c;
    }

    // The solver's view of this cycle's foot targets (the ankle is the target
    // itself with the engine's sole offset).
    for (int side : {-1, 1})
    {
      const Eigen::Vector3d &foot = side == -1 ? w.leftFootTarget : w.rightFootTarget;
      const double yaw = side == -1 ? w.leftFootYaw : w.rightFootYaw;
      const Eigen::Vector3d hip(-0.01, side == -1 ? 0.055 : -0.055, -0.115);
      largestReach = std::max(largestReach, (hip - foot).norm());
      LegAngles solution{};
      const int status = legInverseKinematics(solution, side, foot, dovu::eulerToTransform(Eigen::Vector3d(0, 0, yaw)));
      ++legSolutions;
      if (status == -1 || status == -3)
        ++reachHits;
      if (status == -2 || status == -3)
        ++rangeMisses;
      for (int k = 1; k <= 6; ++k)
        ASSERT_TRUE(std::isfinite(solution[k]));
    }
    feedBack();
  }
  EXPECT_GT(w.getStepCount(), 140); // 30 s of steps of 0.2 s after the stand

  RecordProperty("largestHipToAnkle", std::to_string(largestReach));
  RecordProperty("reachHits", reachHits);
  std::cout << "[ long walk ] largest hip-to-ankle distance " << largestReach << " m; reach hits "
            << reachHits << " of " << legSolutions << " leg solutions; solutions outside a joint range "
            << rangeMisses << std::endl;
}

TEST_F(LongWalk, ForwardSpeedAtTheLargestForwardRequest)
{
  // Steady walking at the largest request: the plan advances the feet by one
  // request per step of 0.2 s.
  double supportAtStep10 = 0, supportAtStep40 = 0, comAt10 = 0, timeAt10 = 0;
  int lastCount = 0;
  while (w.getStepCount() < 40)
  {
    w.update(angles, speeds, maxForward, 0, 0, true);
    feedBack();
    if (w.getStepCount() != lastCount)
    {
      lastCount = w.getStepCount();
      if (lastCount == 10)
      {
        supportAtStep10 = w.plannedSupport[0];
        comAt10 = w.com[0];
        timeAt10 = w.walkTime;
      }
      if (lastCount == 40)
        supportAtStep40 = w.plannedSupport[0];
    }
  }
  const double supportSpeed = (supportAtStep40 - supportAtStep10) / (30 * 0.2);
  const double comSpeed = (w.com[0] - comAt10) / (w.walkTime - timeAt10);
  EXPECT_NEAR(supportSpeed, maxForward / 0.2, 0.01 * maxForward / 0.2);
  EXPECT_NEAR(comSpeed, maxForward / 0.2, 0.02 * maxForward / 0.2);
  RecordProperty("forwardSpeed", std::to_string(supportSpeed));
  std::cout << "[ long walk ] forward request " << maxForward << " m per step: support points advance "
            << supportSpeed << " m/s, centre of mass " << comSpeed << " m/s" << std::endl;
}

} // namespace
