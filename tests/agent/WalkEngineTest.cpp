/*
 * Tests a walking engine by stepping it one control cycle at a time through a small Driver and
 * reading its public state after each call. A fresh Driver starts every case, so no state is
 * shared between cases. Timing cases pin the phase timeline: stand, weight shift, then alternating
 * steps, with the clock advancing 0.02 s per running cycle. Other cases set engine fields by hand
 * and call single methods (setters, planning, foot roll and yaw, ankle compensation, leg blending,
 * speed output) to check each against numbers worked out in the tables.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "agent/Variant.h"
#include "agent/WalkEngine.h"

namespace {

// Radians per degree, used to turn the tables' degree values into the radians the engine stores.
const double deg = 0.017453292519943295;

// Holds one engine plus the twelve joint readings that update takes as input and the twelve speeds
// it writes back, all starting at zero.
struct Driver
{
  WalkEngine w;
  double angles[12] = {};
  double speeds[12] = {};

  // Every case starts from the state initConstants leaves, so the timings and defaults below
  // assume it ran first.
  Driver() { w.initConstants(); }

  /// One call of update; returns its result.
  int step(double x = 0, double y = 0, double turn = 0, bool go = true)
  {
    // The cases treat the result as 1 while the engine runs a cycle and 0 once it has stopped.
    return w.update(angles, speeds, x, y, turn, go);
  }

  /// Runs until the walk time (before the cycle) reaches t (hundredths).
  void runUntil(double t, double x = 0, double y = 0, double turn = 0)
  {
    // The 1e-9 margin absorbs rounding, so runUntil(0.70) stops with walkTime at 0.70 instead of
    // running one more cycle to 0.72.
    while (w.walkTime < t - 1e-9)
      step(x, y, turn);
  }
};

// ---------------------------------------------------------------- phase timing

TEST(WalkEngineTiming, TimelineAfterReset)
{
  Driver d;
  // Maps the time before a cycle, in hundredths, to the expected state. Stand (-2) runs to 0.60
  // and the weight shift (-1) to 0.68. The first step (states 0, 1) runs 0.70 to 0.88 and the
  // second (3, 4) runs 0.90 to 1.08, after which state 0 comes back.
  auto expectedState = [](int h) {
    if (h <= 60) return -2;
    if (h <= 68) return -1;
    if (h <= 80) return 0;
    if (h <= 88) return 1;
    if (h <= 100) return 3;
    if (h <= 108) return 4;
    return 0;
  };
  // stepCount goes up at each step start: 0.70, 0.90 and 1.10.
  auto expectedSteps = [](int h) { return h < 70 ? 0 : h < 90 ? 1 : h < 110 ? 2 : 3; };
  for (int k = 0; k <= 60; ++k)
  {
    // The clock does not drift: after k cycles it is exactly 2k hundredths.
    ASSERT_EQ(d.w.walkTime, (2 * k) * 0.01) << k;
    const int h = 2 * k;
    EXPECT_EQ(d.step(), 1);
    EXPECT_EQ(d.w.state, expectedState(h)) << "at " << h << " hundredths";
    EXPECT_EQ(d.w.stepCount, expectedSteps(h)) << "at " << h << " hundredths";
    // Phase and step end times must sit exactly on the hundredth grid, or state changes would slip
    // by a cycle.
    EXPECT_EQ(d.w.phaseEndTime, std::round(d.w.phaseEndTime * 100) * 0.01);
    EXPECT_EQ(d.w.stepEndTime, std::round(d.w.stepEndTime * 100) * 0.01);
  }
}

TEST(WalkEngineTiming, TimelineAfterResetWithFeet)
{
  Driver d;
  // Resetting from the stand pose shortens the timeline: stand to 0.20, weight shift to 0.28,
  // first step from 0.30.
  d.w.resetWithFeet(Eigen::Vector3d(-0.035, 0.055, -0.28), Eigen::Vector3d(-0.035, -0.055, -0.28));
  for (int k = 0; k <= 20; ++k)
  {
    const int h = 2 * k;
    d.step();
    const int expected = h <= 20 ? -2 : h <= 28 ? -1 : 0;
    EXPECT_EQ(d.w.state, expected) << "at " << h << " hundredths";
  }
}

// With go false the engine still runs the whole stand, 31 cycles from 0.00 to 0.60, and stops only
// after it.
TEST(WalkEngineTiming, StopsAtTheEndOfTheStandWhenNotGoing)
{
  Driver d;
  for (int k = 0; k < 31; ++k)
    ASSERT_EQ(d.step(0, 0, 0, false), 1) << k;
  // The sentinel 123 shows any write to the outputs by a stopped cycle.
  for (double &s : d.speeds)
    s = 123;
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(d.step(0, 0, 0, false), 0);
  // The stopped calls did not advance the clock; it stays where the stand ended.
  EXPECT_EQ(d.w.walkTime, 0.62);
  EXPECT_EQ(d.w.state, -2);
  for (double s : d.speeds)
    EXPECT_EQ(s, 123); // a stopped engine writes nothing
}

TEST(WalkEngineTiming, StopAndGoInTheMiddleOfAStep)
{
  Driver d;
  // 0.74 falls inside state 0 of the first step.
  d.runUntil(0.74);
  ASSERT_EQ(d.w.state, 0);
  int cycles = 0;
  while (d.step(0, 0, 0, false) == 1)
    ++cycles;
  // Cycles at 0.74 ... 0.88 finish states 0 and 1; the cycle at 0.90 stops.
  EXPECT_EQ(cycles, 8);
  EXPECT_EQ(d.w.state, 1);
  EXPECT_EQ(d.w.walkTime, 0.9);
  // Stopped calls do not start a new step, so stepCount stays 1.
  EXPECT_EQ(d.step(0, 0, 0, false), 0);
  EXPECT_EQ(d.w.stepCount, 1);

  // Going again at 0.90 starts the second step at once, in state 3, and takes this cycle's
  // request.
  EXPECT_EQ(d.step(0.05, 0.02, 0.1, true), 1);
  EXPECT_EQ(d.w.state, 3);
  EXPECT_EQ(d.w.stepCount, 2);
  EXPECT_EQ(d.w.stepCommand[0], 0.05);
  EXPECT_EQ(d.w.stepCommand[1], 0.02);
  EXPECT_EQ(d.w.stepCommand[2], 0.1);
}

TEST(WalkEngineTiming, RequestIsTakenOnlyAtAStepStart)
{
  Driver d;
  d.runUntil(0.70);
  d.step(0.05, 0, 0); // the cycle at 0.70 starts the first step
  ASSERT_EQ(d.w.state, 0);
  // Snapshot to show that requests given in mid-step do not change the plan.
  const auto planned = d.w.plannedSupport;
  // Runs the cycles from 0.72 to 0.88, all inside the first step.
  while (d.w.walkTime < 0.9 - 1e-9)
  {
    d.step(0.09, 0.04, 0.3);
    EXPECT_EQ(d.w.stepCommand[0], 0.05);
    EXPECT_EQ(d.w.stepCommand[1], 0);
    EXPECT_EQ(d.w.accumulatedTurn, 0);
    EXPECT_EQ(d.w.plannedSupport, planned);
  }
  d.step(0.09, 0.04, 0.3); // 0.90: the second step takes the new request
  EXPECT_EQ(d.w.state, 3);
  EXPECT_EQ(d.w.stepCommand[0], 0.09);
  EXPECT_EQ(d.w.accumulatedTurn, 0.3);
}

// The cases expect a sign of -1 only in states 3 and 4, and 1 in every other state.
TEST(WalkEngineTiming, SupportSignFollowsTheSupportFoot)
{
  Driver d;
  EXPECT_EQ(d.w.getSupportSign(), 1);
  bool seen[6] = {};
  for (int k = 0; k < 60; ++k)
  {
    d.step();
    const int s = d.w.state;
    EXPECT_EQ(d.w.getSupportSign(), (s == 3 || s == 4) ? -1 : 1) << "state " << s;
    // Maps states -2..3 to slots 0..5. Without double support state 2 never occurs, so slot 4 is
    // not required.
    if (s >= -2 && s <= 3)
      seen[s + 2] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3] && seen[5]);
  // States 2 and 5 are set by hand because this walk never reaches them.
  d.w.state = 2;
  EXPECT_EQ(d.w.getSupportSign(), 1);
  d.w.state = 5;
  EXPECT_EQ(d.w.getSupportSign(), 1);
}

TEST(WalkEngineTiming, DoubleSupportVisitsStatesTwoAndFive)
{
  Driver d;
  // With double support on, the expected sequence inserts state 2 after state 1 and state 5 after
  // state 4.
  d.w.setDoubleSupportTime(0.04);
  d.w.setDoubleSupportEnabled(true);
  std::vector<int> sequence;
  for (int k = 0; k < 80; ++k)
  {
    d.step(0.04, 0, 0);
    // Keeps a state only when it differs from the last one, so the vector lists phases rather than
    // cycles.
    if (sequence.empty() || sequence.back() != d.w.state)
      sequence.push_back(d.w.state);
    for (double s : d.speeds)
      ASSERT_TRUE(std::isfinite(s));
  }
  const std::vector<int> expected = {-2, -1, 0, 1, 2, 3, 4, 5, 0, 1, 2};
  ASSERT_GE(sequence.size(), expected.size());
  EXPECT_EQ(std::vector<int>(sequence.begin(), sequence.begin() + expected.size()), expected);
}

// ---------------------------------------------------------------- setters

TEST(WalkEngineSetters, ActOnlyInTheStandAndInStateThree)
{
  // One row per point on the timeline: the time reached, the state expected there and whether the
  // gait setters take effect.
  struct Case
  {
    double time; // hundredths reached before the call
    int state;
    bool acts;
  } cases[] = {{0, -2, true}, {0.74, 0, false}, {0.84, 1, false}, {0.92, 3, true}, {1.04, 4, false}};
  for (const Case &c : cases)
  {
    Driver d;
    d.runUntil(c.time);
    ASSERT_EQ(d.w.state, c.state);
    // Full copy of the engine, used to check that ignored setters leave every compared field as it
    // was.
    const WalkEngine before = d.w;
    d.w.setStepPeriod(0.25);
    d.w.setStepHeight(0.05);
    d.w.setDoubleSupportTime(0.03);
    d.w.setDoubleSupportEnabled(true);
    SCOPED_TRACE(c.state);
    if (c.acts)
    {
      EXPECT_EQ(d.w.stepPeriod, 0.25);
      // A new period must also refresh the cached cosh and sinh of period / time constant.
      EXPECT_NEAR(d.w.coshT, std::cosh(0.25 / d.w.timeConstant), 1e-15);
      EXPECT_NEAR(d.w.sinhT, std::sinh(0.25 / d.w.timeConstant), 1e-15);
      EXPECT_EQ(d.w.stepHeight, 0.05);
      EXPECT_EQ(d.w.doubleSupportTime, 0.03);
      EXPECT_TRUE(d.w.doubleSupportEnabled);
    }
    else
    {
      EXPECT_EQ(d.w.stepPeriod, before.stepPeriod);
      EXPECT_EQ(d.w.coshT, before.coshT);
      EXPECT_EQ(d.w.stepHeight, before.stepHeight);
      EXPECT_EQ(d.w.doubleSupportTime, before.doubleSupportTime);
      // An ignored setDoubleSupportEnabled leaves double support off, as initConstants set it.
      EXPECT_FALSE(d.w.doubleSupportEnabled);
    }
    // The centre-of-mass height is taken in every state.
    d.w.setComHeight(0.3);
    EXPECT_EQ(d.w.comHeight, 0.3);
    // Time constant is sqrt(comHeight / 9.81). The coshT check below shows it is recomputed
    // together with the cached cosh.
    EXPECT_NEAR(d.w.timeConstant, std::sqrt(0.3 / 9.81), 1e-15);
    EXPECT_NEAR(d.w.coshT, std::cosh(d.w.stepPeriod / d.w.timeConstant), 1e-15);
  }
}

TEST(WalkEngineSetters, IgnoreValuesThatWouldBreakThePendulum)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Zero, negative and non-finite values must all leave the pendulum fields and the double support
  // time untouched.
  for (double bad : {0.0, -0.2, nan, inf, -inf})
  {
    Driver d;
    const WalkEngine before = d.w;
    d.w.setStepPeriod(bad);
    d.w.setComHeight(bad);
    d.w.setDoubleSupportTime(bad);
    SCOPED_TRACE(bad);
    EXPECT_EQ(d.w.stepPeriod, before.stepPeriod);
    EXPECT_EQ(d.w.comHeight, before.comHeight);
    EXPECT_EQ(d.w.timeConstant, before.timeConstant);
    EXPECT_EQ(d.w.coshT, before.coshT);
    EXPECT_EQ(d.w.sinhT, before.sinhT);
    EXPECT_EQ(d.w.doubleSupportTime, before.doubleSupportTime);
  }
  Driver d;
  d.w.setStepHeight(0);
  // 0.035 is the default step height, still in place after both bad values.
  EXPECT_EQ(d.w.stepHeight, 0.035);
  d.w.setStepHeight(nan);
  EXPECT_EQ(d.w.stepHeight, 0.035);
}

// ---------------------------------------------------------------- planning

TEST(WalkEnginePlanning, LateralOffsetOfBothBuilds)
{
  // Lateral offset per step parity n and sideways request sy, with separate expectations for the
  // two builds. With no request it is 0.12 (main). When the request points the way this step
  // opens, it widens by |sy| (n 0, sy 0.05 gives 0.17). Otherwise it narrows by |sy| down to a
  // floor (n 0, sy -0.005 gives 0.115; sy -0.02 stops at 0.11).
  struct Case
  {
    int n;
    double sy, main, alt;
  } cases[] = {
      {0, 0, 0.12, 0.11},       {1, 0, 0.12, 0.11},         {4, 0, 0.12, 0.11},
      {0, 0.05, 0.17, 0.16},    {1, 0.05, 0.11, 0.09},      {0, -0.05, 0.11, 0.09},
      {1, -0.05, 0.17, 0.16},   {1, 0.01, 0.11, 0.10},      {1, 0.015, 0.11, 0.095},
      {0, -0.02, 0.11, 0.09},   {0, -0.005, 0.115, 0.105},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(WalkEngine::lateralOffset(c.n, c.sy), Variant::alt ? c.alt : c.main, 1e-15)
        << "n " << c.n << " sy " << c.sy;
}

TEST(WalkEnginePlanning, FirstPlanStepsOutToTheLeftThenToTheRight)
{
  Driver d;
  // Expected first-step width for the active build.
  const double w = Variant::alt ? 0.11 : 0.12;
  d.runUntil(0.70);
  d.step();
  ASSERT_EQ(d.w.stepCount, 1);
  // The first plan puts the foot out to y = width with the right foot as support (sign 1). The
  // second plan returns it to 0 and flips the sign.
  EXPECT_NEAR(d.w.footPlace[1], w, 1e-15);
  EXPECT_EQ(d.w.supportSign, 1);
  d.runUntil(0.90);
  d.step();
  ASSERT_EQ(d.w.stepCount, 2);
  EXPECT_NEAR(d.w.footPlace[1], 0, 1e-15);
  EXPECT_EQ(d.w.supportSign, -1);
}

TEST(WalkEnginePlanning, FirstPlanAfterTheWeightShift)
{
  Driver d;
  d.runUntil(0.70);
  d.step(); // plans the first step
  ASSERT_EQ(d.w.state, 0);
  // 0.1587 is sqrt(0.247 / 9.81). cosh and sinh use 0.2 / 0.1587 ≈ 1.26, the step period over the
  // time constant.
  EXPECT_NEAR(d.w.timeConstant, 0.15867699706817268, 1e-16);
  EXPECT_NEAR(d.w.coshT, 1.9052221643258875, 1e-14);
  EXPECT_NEAR(d.w.sinhT, 1.6216878538851487, 1e-14);
  // The step starts where the weight shift ended ...
  EXPECT_NEAR(d.w.initialState[1], 0.044, 1e-15);
  EXPECT_NEAR(d.w.initialState[3], -0.1548, 5e-5);
  EXPECT_EQ(d.w.initialState[0], 0);
  EXPECT_EQ(d.w.initialState[2], 0);
  // ... and is predicted to end mirrored: same height above the support, velocity reversed.
  EXPECT_NEAR(d.w.nextInitialState[2], 0.044, 1e-12);
  EXPECT_NEAR(d.w.nextInitialState[3], -d.w.initialState[3], 1e-12);
  EXPECT_EQ(d.w.plannedSupport[0], 0);
  if (!Variant::alt)
  {
    EXPECT_NEAR(d.w.plannedSupport[1], 0.0918, 5e-5);
  }
  // plannedSupport and nextSupportY must hold the same lateral value.
  EXPECT_EQ(d.w.plannedSupport[1], d.w.nextSupportY);
  EXPECT_EQ(d.w.previousSupport[0], 0);
  EXPECT_EQ(d.w.previousSupport[1], 0);
  // No forward request and a zero previous support give a step delta of 0.
  EXPECT_EQ(d.w.getStepDelta(), 0);
}

TEST(WalkEnginePlanning, StepDeltaIsTheForwardDistanceBetweenSupports)
{
  Driver d;
  // A steady 0.06 forward request up to 1.5 s leaves several steps behind, so the delta reflects a
  // settled walk.
  d.runUntil(1.5, 0.06);
  EXPECT_EQ(d.w.getStepDelta(), d.w.nextSupportX - d.w.supportX);
  EXPECT_GT(d.w.getStepDelta(), 0.03);
  EXPECT_LT(d.w.getStepDelta(), 0.09);
}

TEST(WalkEnginePlanning, NonFiniteRequestIsWalkedAsNoRequest)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    double x, y, turn;
  } cases[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, nan}, {inf, -inf, inf}};
  for (const Case &c : cases)
  {
    Driver d;
    d.runUntil(0.70);
    d.step(c.x, c.y, c.turn); // the first step starts here
    ASSERT_EQ(d.w.stepCount, 1);
    EXPECT_EQ(d.w.stepCommand[0], 0);
    EXPECT_EQ(d.w.stepCommand[1], 0);
    EXPECT_EQ(d.w.stepCommand[2], 0);
    EXPECT_EQ(d.w.accumulatedTurn, 0);
    // The engine is not poisoned: later steps plan finite supports.
    for (int k = 0; k < 60; ++k)
    {
      // Odd cycles feed the bad forward value and even cycles a finite one, so step starts see
      // both kinds.
      d.step(k % 2 ? c.x : 0.05, c.y, c.turn);
      ASSERT_TRUE(std::isfinite(d.w.plannedSupport[0]) && std::isfinite(d.w.plannedSupport[1]));
      ASSERT_TRUE(std::isfinite(d.w.com[0]) && std::isfinite(d.w.com[1]));
      for (double s : d.speeds)
        ASSERT_TRUE(std::isfinite(s));
    }
  }
}

TEST(WalkEnginePlanning, SolveLinearSystemWithoutPivoting)
{
  // Row-major 3×3 system whose first pivot, 2, is nonzero. The solution (2, 3, -1) replaces b; for
  // example 2·2 + 3 − (−1) = 8.
  double A[9] = {2, 1, -1, -3, -1, 2, -2, 1, 2};
  double b[3] = {8, -11, -3};
  solveLinearSystem(3, A, b);
  EXPECT_NEAR(b[0], 2, 1e-14);
  EXPECT_NEAR(b[1], 3, 1e-14);
  EXPECT_NEAR(b[2], -1, 1e-14);
}

// ---------------------------------------------------------------- centre of mass

TEST(WalkEngineCom, StandThenWeightShiftToTheRightFoot)
{
  Driver d;
  // In the stand the COM sits at y 0.055, midway between the feet in a frame where the right foot
  // is at 0 and the left at 0.11.
  for (int k = 0; k <= 30; ++k) // stand: 0.00 ... 0.60
  {
    d.step();
    ASSERT_EQ(d.w.state, -2);
    EXPECT_EQ(d.w.com[0], 0);
    EXPECT_EQ(d.w.com[1], 0.055);
  }
  double previous = 0.055;
  // Four cycles, 0.62 to 0.68, each moving the COM closer to the right foot.
  for (int k = 0; k < 4; ++k) // weight shift: 0.62 ... 0.68
  {
    d.step();
    ASSERT_EQ(d.w.state, -1);
    EXPECT_LT(d.w.com[1], previous);
    previous = d.w.com[1];
    EXPECT_EQ(d.w.com[0], 0);
  }
  EXPECT_NEAR(d.w.com[1], 0.044, 1e-12); // last cycle of the weight shift
  EXPECT_TRUE(d.w.weightShiftPlanned);
  // The quartic leaves the weight shift with the velocity the first step
  // starts with and the pendulum's acceleration about the right foot (y = 0).
  const auto &c = d.w.comPolyY;
  // Tw is the weight-shift duration: four cycles of 0.02 s.
  const double Tw = 0.08;
  const double velocity = 2 * c[2] * Tw + 3 * c[3] * Tw * Tw + 4 * c[4] * Tw * Tw * Tw;
  const double acceleration = 2 * c[2] + 6 * c[3] * Tw + 12 * c[4] * Tw * Tw;
  EXPECT_NEAR(velocity, d.w.nextInitialState[3], 1e-12);
  EXPECT_NEAR(velocity, -0.1548, 5e-5);
  // Pendulum acceleration g / h × y, with h = 0.247 and the COM 0.044 from the right foot.
  EXPECT_NEAR(acceleration, 9.81 / 0.247 * 0.044, 1e-9);
}

// ---------------------------------------------------------------- foot trajectories

TEST(WalkEngineFeet, RollAnglesFromTheLandingOffset)
{
  struct Case
  {
    // Landing offset d against expected roll angles. Positive offsets scale by 130°/m for the toe
    // and 100°/m for the heel (0.05 gives 6.5° and 5°). Negative ones scale both by 50°/m (-0.02
    // gives 1°).
    double d, toeDeg, heelDeg;
  } cases[] = {{0.05, 6.5, 5}, {-0.05, 2.5, 2.5}, {0.1, 13, 10}, {-0.02, 1, 1}};
  for (const Case &c : cases)
  {
    Driver d;
    d.w.plannedSupport[0] = c.d; // the predicted end-of-step COM x is 0 after a reset
    d.w.updateFootRollAngles();
    EXPECT_NEAR(d.w.landingOffset, c.d, 1e-15);
    EXPECT_NEAR(d.w.toeRollAngle, c.toeDeg * deg, 1e-14) << c.d;
    EXPECT_NEAR(d.w.heelRollAngle, c.heelDeg * deg, 1e-14) << c.d;
    // An offset of exactly 0 keeps the angles.
    d.w.plannedSupport[0] = 0;
    d.w.updateFootRollAngles();
    EXPECT_NEAR(d.w.toeRollAngle, c.toeDeg * deg, 1e-14);
    EXPECT_NEAR(d.w.heelRollAngle, c.heelDeg * deg, 1e-14);
  }
}

TEST(WalkEngineFeet, LiftedFootPositions)
{
  // Hand-set state, forward command and landing offset against the expected x of the lifted foot.
  // States 0 and 3 lift the left and the right foot in turn.
  struct Case
  {
    int state;
    double stepX, d;
    bool leftFoot;
    double x;
  } cases[] = {
      {0, 0.06, 0.1, true, -0.038}, {3, 0.06, 0.1, false, -0.04}, {0, -0.04, 0.1, true, -0.045},
      {3, 0.06, -0.02, false, -0.04},
  };
  for (const Case &c : cases)
  {
    Driver d;
    d.w.state = c.state;
    d.w.stepCommand[0] = c.stepX;
    d.w.landingOffset = c.d;
    d.w.plannedSupport[1] = 0.1;
    // MakeWalk is called directly, without update, so only the hand-set fields drive the targets.
    d.w.MakeWalk();
    const Eigen::Vector3d &foot = c.leftFoot ? d.w.leftFootTarget : d.w.rightFootTarget;
    EXPECT_NEAR(foot.x(), c.x, 1e-15) << "state " << c.state;
    EXPECT_NEAR(foot.y(), 0.1 - d.w.predictedEndComY(), 1e-15);
    EXPECT_NEAR(foot.z(), d.w.footHeight + d.w.stepHeight, 1e-15);
  }
}

TEST(WalkEngineFeet, UnknownStateIsReported)
{
  Driver d;
  // 9 is outside every handled state. The engine reports it, keeps the right target and still
  // writes a stand-like left target.
  d.w.state = 9;
  d.w.rightFootTarget = Eigen::Vector3d(1, 2, 3);
  d.w.leftFootTarget = Eigen::Vector3d(4, 5, 6);
  testing::internal::CaptureStderr();
  d.w.MakeWalk();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MakeWalk unknown state!\n");
  EXPECT_EQ(d.w.rightFootTarget, Eigen::Vector3d(1, 2, 3));
  EXPECT_EQ(d.w.leftFootTarget, Eigen::Vector3d(-0.035, 0.11 - d.w.com[1], d.w.footHeight));
}

TEST(WalkEngineFeet, StandBlendCarriesTheFeetToTheStandPose)
{
  Driver d;
  const Eigen::Vector3d left(0.01, 0.08, -0.25), right(0.02, -0.07, -0.26);
  d.w.resetWithFeet(left, right);
  const Eigen::Vector3d standLeft(-0.035, 0.055, -0.28), standRight(-0.035, -0.055, -0.28);
  // Over the first 0.2 s the feet are expected to move in a straight line from the reset pose to
  // the stand pose. k = 0..10 covers 0.00 to 0.20.
  for (int k = 0; k <= 10; ++k)
  {
    d.step();
    const double f = 0.1 * k; // (walk time) / 0.2
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(d.w.leftFootTarget[i], left[i] + (standLeft[i] - left[i]) * f, 1e-15) << k;
      EXPECT_NEAR(d.w.rightFootTarget[i], right[i] + (standRight[i] - right[i]) * f, 1e-15) << k;
    }
  }
}

TEST(WalkEngineFeet, HeelLandingAndToePushOffOfTheSupportFoot)
{
  Driver d;
  // Two forward steps at 0.05 bring the walk to the start of the third step.
  d.runUntil(1.10, 0.05); // the second step ends at 1.08
  // Third step (state 0 from 1.10 to 1.20, state 1 to 1.28): right foot supports.
  d.step(0.05);
  ASSERT_EQ(d.w.state, 0);
  ASSERT_GT(d.w.landingOffset, 0);
  const double fh = d.w.footHeight;
  // On the first cycle of state 0 the support foot is raised by sin(heel roll) × 0.05 for the heel
  // landing.
  EXPECT_NEAR(d.w.rightFootTarget.z() - fh, std::sin(d.w.heelRollAngle) * 0.05, 1e-15); // first cycle
  d.step(0.05);
  EXPECT_EQ(d.w.rightFootTarget.z(), fh); // flat from the second cycle
  d.runUntil(1.26, 0.05);
  d.step(0.05);
  ASSERT_EQ(d.w.state, 1);
  EXPECT_EQ(d.w.rightFootTarget.z(), fh); // next-to-last cycle of state 1
  d.step(0.05);
  ASSERT_EQ(d.w.state, 1);
  // Only the last cycle of state 1 raises the support foot, by sin(toe roll) × 0.11 for the
  // push-off.
  EXPECT_NEAR(d.w.rightFootTarget.z() - fh, std::sin(d.w.toeRollAngle) * 0.11, 1e-15); // last cycle
}

// A left turn of 0.2 rides on the left foot. Half the turn shows in state 0 and all of it in state
// 1. In states 3 and 4 the left foot unwinds linearly to zero by stepEndTime while the right foot
// holds -0.1 in state 3.
TEST(WalkEngineFeet, FootYawOfATurningWalk)
{
  Driver d;
  const double turn = 0.2;
  int seen3 = 0, seen4 = 0;
  double lastLeft = 1;
  while (d.w.walkTime < 1.09)
  {
    d.step(0, 0, turn);
    // walkTime has already moved on by the time step returns.
    const double t = d.w.walkTime - 0.02; // time of the cycle just run
    switch (d.w.state)
    {
    case 0:
      EXPECT_NEAR(d.w.leftFootYaw, 0.1, 1e-15);
      EXPECT_EQ(d.w.rightFootYaw, 0);
      break;
    case 1:
      EXPECT_NEAR(d.w.leftFootYaw, 0.2, 1e-15);
      break;
    case 3:
      ++seen3;
      EXPECT_NEAR(d.w.rightFootYaw, -0.1, 1e-15);
      EXPECT_NEAR(d.w.leftFootYaw, 0.2 * (d.w.stepEndTime - t) / 0.2, 1e-12);
      EXPECT_LT(d.w.leftFootYaw, lastLeft);
      lastLeft = d.w.leftFootYaw;
      break;
    case 4:
      ++seen4;
      EXPECT_EQ(d.w.rightFootYaw, 0);
      EXPECT_LT(d.w.leftFootYaw, lastLeft);
      lastLeft = d.w.leftFootYaw;
      break;
    default:
      EXPECT_EQ(d.w.leftFootYaw, 0);
      EXPECT_EQ(d.w.rightFootYaw, 0);
    }
  }
  // State 3 covers 0.90 to 1.00 (six cycles) and state 4 covers 1.02 to 1.08 (four).
  EXPECT_EQ(seen3, 6);
  EXPECT_EQ(seen4, 4);
  EXPECT_NEAR(lastLeft, 0, 1e-12); // unwound at the end of the step
  // The next step unwinds the previous turn on the right (support) foot.
  d.step(0, 0, turn);
  ASSERT_EQ(d.w.state, 0);
  // The support foot now carries -0.2 and unwinds it over the step period.
  EXPECT_NEAR(d.w.rightFootYaw, -0.2 * (1 - (d.w.stepEndTime - 1.10) / 0.2), 1e-12);
  EXPECT_NEAR(d.w.leftFootYaw, 0.1, 1e-15);
}

TEST(WalkEngineFeet, RightTurnIsCarriedByTheRightFoot)
{
  Driver d;
  // A negative turn moves to the right foot, which swings in state 3.
  d.runUntil(0.90, 0, 0, -0.2);
  d.step(0, 0, -0.2);
  ASSERT_EQ(d.w.state, 3);
  EXPECT_NEAR(d.w.rightFootYaw, -0.1, 1e-15);  // half the turn, on the swing foot
  d.runUntil(1.02, 0, 0, -0.2);
  d.step(0, 0, -0.2);
  ASSERT_EQ(d.w.state, 4);
  EXPECT_NEAR(d.w.rightFootYaw, -0.2, 1e-15);  // lands turned by the whole turn
}

// ---------------------------------------------------------------- legs and speeds

TEST(WalkEngineLegs, AnkleCompensationOfTheRolls)
{
  // Expected changes of the ankle pitch, index 5, by state, time left in the phase, landing offset
  // and double support. Heel and toe rolls take the angles set below. The stand and weight shift
  // change nothing.
  struct Case
  {
    int state;
    double r;      // time left in the state
    double d;      // landing offset
    bool ds;
    double right, left; // expected change of the ankle pitches, degrees
  } cases[] = {
      {0, 0.10, 0.05, false, -5, -3},  {0, 0.08, 0.05, false, 0, -3},  {0, 0.04, 0.05, false, 0, -3},
      {1, 0.00, 0.05, false, 6.5, -5}, {1, 0.02, 0.05, false, 0, -5},  {3, 0.10, 0.05, false, -3, -5},
      {4, 0.00, 0.05, false, -5, 6.5}, {1, 0.00, -0.05, false, -2.5, 2.5},
      {0, 0.10, 0.05, true, 0, -3},    {5, 0.10, 0.05, true, -5, 0},   {2, 0.00, 0.05, true, 6.5, 0},
      {-1, 0.00, 0.05, false, 0, 0},   {-2, 0.10, 0.05, false, 0, 0},
  };
  for (const Case &c : cases)
  {
    Driver d;
    d.w.state = c.state;
    d.w.walkTime = 1.0;
    d.w.phaseEndTime = 1.0 + c.r;
    d.w.landingOffset = c.d;
    d.w.doubleSupportEnabled = c.ds;
    d.w.heelRollAngle = (c.d >= 0 ? 5 : 2.5) * deg;
    d.w.toeRollAngle = (c.d >= 0 ? 6.5 : 2.5) * deg;
    // Index 0 marks the side, 1 for right and -1 for left, matching leftLeg[0] and rightLeg[0] in
    // the run below.
    LegAngles right{{1, 1, 2, 3, 4, 10, 6}}, left{{-1, 1, 2, 3, 4, 20, 6}};
    d.w.compensateAnkles(right, left);
    SCOPED_TRACE(::testing::Message() << "state " << c.state << " r " << c.r << " d " << c.d);
    EXPECT_NEAR(right[5] - 10, c.right, 1e-12);
    EXPECT_NEAR(left[5] - 20, c.left, 1e-12);
    EXPECT_EQ(right[4], 4); // only the ankle pitch changes
    EXPECT_EQ(left[6], 6);
  }
}

TEST(WalkEngineLegs, BlendLegAngles)
{
  struct Case
  {
    // Blend factor k over interval b: 0 at or below a = 0, a / b in between (0.02 / 0.08 gives
    // 0.25), 1 at or past b. A tiny a of 0.00004 still counts as 0. Index 0 is never touched.
    double a, b, k;
  } cases[] = {{-0.02, 0.1, 0}, {0, 0.1, 0},        {0.05, 0.1, 0.5}, {0.1, 0.1, 1},
               {0.2, 0.1, 1},   {0.00004, 0.1, 0},  {0.00005, 0.1, 0.001}, {0.02, 0.08, 0.25}};
  for (const Case &c : cases)
  {
    const LegAngles start{{-1, 0, 10, 20, 30, 40, 50}};
    LegAngles record{{7, 10, 20, 30, 40, 50, 60}};
    blendLegAngles(start, record, c.a, c.b);
    EXPECT_EQ(record[0], 7);
    for (int i = 1; i <= 6; ++i)
      EXPECT_NEAR(record[i], start[i] + 10 * c.k, 1e-12) << "a " << c.a << " b " << c.b;
  }
}

TEST(WalkEngineLegs, SwingBlendOfEachHalfStep)
{
  // The swing leg blends with factor 1 − r / duration: 0.1 s in state 0 and 0.08 s in state 1 for
  // the left leg, and likewise in states 3 and 4 for the right leg. For example, state 4 with r
  // 0.06 gives 1 − 0.06 / 0.08 = 0.25. States -1 and 2 leave both legs unchanged.
  struct Case
  {
    int state;
    double r;         // time left in the state
    double left, right; // blend factor of each leg (1: the solution unchanged)
  } cases[] = {
      {0, 0.10, 0, 1},   {0, 0.05, 0.5, 1}, {0, 0.0, 1, 1},  {0, 0.12, 0, 1}, // first half: over 0.1 s
      {1, 0.08, 0, 1},   {1, 0.04, 0.5, 1}, {1, 0.02, 0.75, 1},               // second half: over 0.08 s
      {3, 0.05, 1, 0.5}, {4, 0.06, 1, 0.25}, {-1, 0.05, 1, 1}, {2, 0.05, 1, 1},
  };
  for (const Case &c : cases)
  {
    Driver d;
    d.w.state = c.state;
    d.w.walkTime = 1.0;
    d.w.phaseEndTime = 1.0 + c.r;
    d.w.leftLegAtPhaseStart = LegAngles{{-1, 0, 0, 0, 0, 0, 0}};
    d.w.rightLegAtPhaseStart = LegAngles{{1, 0, 0, 0, 0, 0, 0}};
    d.w.leftLeg = LegAngles{{-1, 10, 10, 10, 10, 10, 10}};
    d.w.rightLeg = LegAngles{{1, 10, 10, 10, 10, 10, 10}};
    d.w.interpolateSwingLeg();
    for (int k = 1; k <= 6; ++k)
    {
      EXPECT_NEAR(d.w.leftLeg[k], 10 * c.left, 1e-12) << "state " << c.state << " r " << c.r;
      EXPECT_NEAR(d.w.rightLeg[k], 10 * c.right, 1e-12) << "state " << c.state << " r " << c.r;
    }
  }
}

TEST(WalkEngineLegs, SwingLegBlendsFromItsPhaseStartPose)
{
  Driver d;
  d.runUntil(0.70);
  // On the first cycle of a step the swing blend factor is 0, so the left leg still equals its
  // phase-start pose.
  d.step(); // first cycle of state 0: the left leg still holds its phase-start pose
  ASSERT_EQ(d.w.state, 0);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(d.w.leftLeg[i], d.w.leftLegAtPhaseStart[i]);
  EXPECT_EQ(d.w.leftLeg[0], -1);
  EXPECT_EQ(d.w.rightLeg[0], 1);
}

TEST(WalkEngineLegs, SpeedsAlternateUnderAConstantErrorAndAreClamped)
{
  // The table expects each speed to be 50 × error minus the previous speed, clamped to ±351.77.
  // Error 10 gives 500, clamped to 351.77, then 500 − 351.77 = 148.23. Error 2 gives 100, then 0.
  struct Case
  {
    double error;              // target - measured, degrees
    double expected[4];        // four successive speeds
  } cases[] = {
      {2, {100, 0, 100, 0}},
      {-3, {-150, 0, -150, 0}},
      {10, {351.77, 148.23, 351.77, 148.23}},
      {-20, {-351.77, -351.77, -351.77, -351.77}}, // -1000, then -1000 + 351.77: both beyond
  };
  for (const Case &c : cases)
  {
    Driver d;
    for (int k = 1; k <= 6; ++k)
    {
      d.w.leftLeg[k] = 5 + c.error;
      d.w.leftLegMeasured[k] = 5;
      d.w.rightLeg[k] = -5 + c.error;
      d.w.rightLegMeasured[k] = -5;
    }
    for (int n = 0; n < 4; ++n)
    {
      d.w.computeLegSpeeds(true);
      double out[12];
      d.w.getLegOutputs(out);
      for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(out[j], c.expected[n], 1e-9) << "error " << c.error << " cycle " << n << " joint " << j;
    }
  }
}

TEST(WalkEngineLegs, OutputOrderIsLeftLegFirst)
{
  // Left joints 1..6 go to slots 0..5 and right joints to slots 6..11.
  Driver d;
  for (int k = 1; k <= 6; ++k)
  {
    d.w.leftLegSpeed[k] = k;
    d.w.rightLegSpeed[k] = 10 + k;
  }
  double out[12];
  d.w.getLegOutputs(out);
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_EQ(out[k], k + 1);
    EXPECT_EQ(out[k + 6], 11 + k);
  }
}

TEST(WalkEngineLegs, NonFiniteMeasuredAnglesNeverReachTheOutput)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf})
  {
    Driver d;
    d.runUntil(0.74);
    // Every reading turns bad in mid-step, at 0.74.
    for (int k = 0; k < 12; ++k)
      d.angles[k] = bad;
    for (int n = 0; n < 3; ++n)
    {
      d.step();
      for (double s : d.speeds)
      {
        EXPECT_TRUE(std::isfinite(s)) << bad;
        // Bad readings still cannot push a speed past the clamp.
        EXPECT_LE(std::fabs(s), 351.77);
      }
    }
    if (std::isnan(bad))
    {
      for (double s : d.speeds)
        EXPECT_EQ(s, 0); // no direction can be told from a NaN
    }
    // Readings come back: the engine was not poisoned.
    for (double &a : d.angles)
      a = 0;
    // Two cycles of good readings must give finite speeds again.
    d.step();
    d.step();
    for (double s : d.speeds)
      EXPECT_TRUE(std::isfinite(s));
    EXPECT_TRUE(std::isfinite(d.w.leftLegSpeed[3]));
  }
}

TEST(WalkEngineLegs, SolvedLegsInDegreesWithThePitchOffsets)
{
  Driver d;
  // Stand pose, so the solved legs can be checked against a straight stance.
  d.w.resetWithFeet(Eigen::Vector3d(-0.035, 0.055, -0.28), Eigen::Vector3d(-0.035, -0.055, -0.28));
  d.step();
  // The stand pose: straight legs below the hips, the sole level before the
  // one-degree offsets of hip and ankle pitch.
  for (const LegAngles *leg : {&d.w.leftLeg, &d.w.rightLeg})
  {
    EXPECT_NEAR((*leg)[1], 0, 1e-12);
    EXPECT_NEAR((*leg)[2], 0, 1e-12);
    EXPECT_NEAR((*leg)[6], 0, 1e-12);
    EXPECT_NEAR((*leg)[3] + (*leg)[4] + (*leg)[5], -2, 1e-9);
    // Index 4 is the knee; the stance height leaves it bent past 20°.
    EXPECT_GT((*leg)[4], 20); // a bent knee, in degrees
  }
}

} // namespace
