// The walking engine's second, omnidirectional gait and its analytic leg
// inverse kinematics, and the engine's spare leg tools.

#include <cmath>
#include <limits>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "agent/PlayerGeometry.h"
#include "agent/WalkEngine.h"

namespace {

// Degrees-to-radians factor and pi for building requests, plus NaN and infinity for feeding
// non-finite input to the request shaping and the solvers.
const double deg = 0.017453292519943295;
const double pi = 3.14159265358979323846;
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Hip positions in the analytic solver's frame, where x points to the robot's right and y forward.
// CycleSolvesBothLegsWithTheGaitsOffsets maps engine targets into this frame, so the right hip
// sits at x +0.055, 0.01 m behind and 0.115 m below the origin.
const Eigen::Vector3d rightHip(0.055, -0.01, -0.115);
const Eigen::Vector3d leftHip(-0.055, -0.01, -0.115);

// Holds an engine reset for the second gait together with the 12 measured angles and 12 output
// speeds that updateOmni reads and writes. Each call to step runs one cycle, and the timing tests
// count a cycle as 0.02 s of walk time.
struct OmniDriver
{
  WalkEngine w;
  double angles[12] = {};
  double speeds[12] = {};

  // initConstants must come before resetForOmniWalk, the same order every test in this file uses.
  OmniDriver()
  {
    w.initConstants();
    w.resetForOmniWalk();
  }

  // step's parameters run length, direction, turn, speed, go, while updateOmni takes go first.
  // step returns updateOmni's result, which is 1 while the engine runs and 0 once it has stopped
  // (see StopRule).
  int step(double length = 0, double direction = 0, double turn = 0, double speed = 1, bool go = true)
  {
    return w.updateOmni(angles, speeds, go, length, direction, turn, speed);
  }

  /// The engine's own targets as the next measurement.
  void feedBack()
  {
    // Measured slots 0 to 5 belong to the left leg and 6 to 11 to the right. Leg entry 0 holds the
    // side marker, which is why the joints are read from k + 1.
    for (int k = 0; k < 6; ++k)
    {
      angles[k] = w.leftLeg[k + 1];
      angles[k + 6] = w.rightLeg[k + 1];
    }
  }
};

// Builds a leg whose entry 0 is the side (1 right, -1 left, as the reset sets them) and whose
// joint entries are zero. The solvers read the side from entry 0.
LegAngles sided(int side) { return LegAngles{{double(side), 0, 0, 0, 0, 0, 0}}; }

// Compares component by component, so a failure names the component that missed.
void expectVectorNear(const Eigen::Vector3d &actual, const Eigen::Vector3d &expected, double tol,
                      const std::string &what)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], tol) << what << " component " << i;
}

// Checks only joint entries 1 to 6, because entry 0 is the side marker and not an angle.
void expectAllFinite(const LegAngles &leg, const std::string &what)
{
  for (int k = 1; k <= 6; ++k)
    EXPECT_TRUE(std::isfinite(leg[k])) << what << " entry " << k << " = " << leg[k];
}

// ---------------------------------------------------------------- resets

TEST(WalkEngineOmniReset, SetsTheSecondGaitAndKeepsTheRest)
{
  // The driver has already run resetForOmniWalk. The first-gait walk below changes shared fields,
  // so the second reset has something to overwrite.
  OmniDriver d;
  // Dirty the engine with a turning walk of the first gait first.
  d.w.initConstants();
  // 80 cycles of the first gait with forward, sideways and turn requests, which leaves non-default
  // values in the fields the second reset must restore.
  for (int k = 0; k < 80; ++k)
    d.w.update(d.angles, d.speeds, 0.05, 0.02, 0.2, true);
  // Snapshots of fields the omni reset is expected to leave alone.
  const auto speedsBefore = d.w.rightLegSpeed;
  const Eigen::Vector3d stepStartBefore = d.w.leftFootAtStepStart;
  const double phaseStartBefore = d.w.phaseStartTime;
  const double toeRollBefore = d.w.toeRollAngle;

  d.w.resetForOmniWalk();
  const WalkEngine &w = d.w;
  // State -2 is the stand phase. It lasts until phaseEndTime 0.5, after which the weight shift
  // (-1) follows, as TimelineAfterTheReset traces.
  EXPECT_EQ(w.state, -2);
  EXPECT_EQ(w.walkTime, 0);
  EXPECT_EQ(w.phaseEndTime, 0.5);
  EXPECT_EQ(w.stepEndTime, 0.5);
  // stepPeriod 0.16 is two half steps of 0.08 s, which is four cycles each.
  EXPECT_EQ(w.stepPeriod, 0.16);
  EXPECT_EQ(w.comHeight, 0.226);
  // The feet start at z -0.335, and the stand blends them up to this footHeight of -0.27. The
  // swing lifts a foot by stepHeight above it.
  EXPECT_EQ(w.footHeight, -0.27);
  EXPECT_EQ(w.stepHeight, 0.045);
  EXPECT_EQ(w.stepCommand[0], 0);
  EXPECT_EQ(w.stepCommand[1], 0);
  EXPECT_EQ(w.accumulatedTurn, 0);
  EXPECT_EQ(w.turnAtStepStart, 0);
  EXPECT_EQ(w.turnAtPreviousStepStart, 0);
  EXPECT_EQ(w.omniYaw, 0);
  EXPECT_EQ(w.omniHold, (std::array<int, 3>{{1, 1, 1}}));
  // Side markers: right leg 1, left leg -1, which is what sided() and the speed law rely on.
  EXPECT_EQ(w.rightLeg[0], 1);
  EXPECT_EQ(w.leftLeg[0], -1);
  EXPECT_EQ(w.rightFootTarget, Eigen::Vector3d(0, -0.055, -0.335));
  EXPECT_EQ(w.leftFootTarget, Eigen::Vector3d(0, 0.055, -0.335));
  EXPECT_EQ(w.rightFootAtPhaseStart, w.rightFootTarget);
  EXPECT_EQ(w.leftFootAtPhaseStart, w.leftFootTarget);
  // The pendulum's constants for a height of 0.226 m and a period of 0.16 s.
  EXPECT_NEAR(w.timeConstant, std::sqrt(0.226 / 9.81), 1e-12);
  // With h 0.226 and g 9.81 the time constant is about 0.1518 s, so the argument of cosh and sinh
  // is about 1.054.
  EXPECT_NEAR(w.coshT, std::cosh(0.16 / w.timeConstant), 1e-12);
  EXPECT_NEAR(w.sinhT, std::sinh(0.16 / w.timeConstant), 1e-15);
  EXPECT_EQ(w.nextInitialState, (std::array<double, 4>{{0, 0, 0.055, 0}}));
  EXPECT_EQ(w.com, (std::array<double, 2>{{0, 0}}));
  // The previous support starts 0.11 m to the side, twice the 0.055 foot offset.
  EXPECT_EQ(w.previousSupport, (std::array<double, 2>{{0, 0.11}}));
  EXPECT_EQ(w.plannedSupport, (std::array<double, 2>{{0, 0}}));
  EXPECT_EQ(w.nextSupportX, 0);
  EXPECT_EQ(w.supportY, 0);
  EXPECT_EQ(w.footPlace, (std::array<double, 2>{{0, 0}}));
  EXPECT_EQ(w.initialState[2], 0);
  EXPECT_EQ(w.initialState[3], 0);
  EXPECT_EQ(w.doubleSupportTime, 0.1);
  EXPECT_FALSE(w.doubleSupportEnabled);
  EXPECT_EQ(w.weightShiftTime, 0.08);
  EXPECT_EQ(w.stepCount, 0);
  EXPECT_EQ(w.supportSign, -1);
  EXPECT_FALSE(w.weightShiftPlanned);
  EXPECT_EQ(w.comPolyY, (std::array<double, 5>{}));
  // What the reset does not name keeps its value.
  EXPECT_EQ(w.rightLegSpeed, speedsBefore);
  EXPECT_EQ(w.leftFootAtStepStart, stepStartBefore);
  EXPECT_EQ(w.phaseStartTime, phaseStartBefore);
  EXPECT_EQ(w.toeRollAngle, toeRollBefore);
  // halfPhaseOffset is compared against a fixed value, not a snapshot, so the reset neither sets
  // nor leaves it at a first-gait value.
  EXPECT_EQ(w.halfPhaseOffset, -0.02);
}

TEST(WalkEngineOmniReset, CentredVariantStandsForTwelveCycles)
{
  OmniDriver d;
  // The centred reset shortens the stand to 0.22 s and puts the feet straight at footHeight -0.27,
  // so there is no rise from -0.335.
  d.w.resetForOmniWalkCentred();
  EXPECT_EQ(d.w.phaseEndTime, 0.22);
  EXPECT_EQ(d.w.stepEndTime, 0.22);
  EXPECT_EQ(d.w.rightFootTarget, Eigen::Vector3d(0, -0.055, -0.27));
  EXPECT_EQ(d.w.leftFootAtPhaseStart, Eigen::Vector3d(0, 0.055, -0.27));
  // 16 cycles cover both sides of the switch at cycle 12, the first cycle after walk time reaches
  // 0.22.
  for (int k = 0; k < 16; ++k)
  {
    d.step();
    // The walk time before the 12th cycle is 0.2199..., not above 0.22.
    EXPECT_EQ(d.w.state, k < 12 ? -2 : -1) << "cycle " << k;
  }
}

// ---------------------------------------------------------------- timing

TEST(WalkEngineOmniTiming, TimelineAfterTheReset)
{
  OmniDriver d;
  // Cycle k counts from 0. The stand covers k 0 to 24 (0.5 s), the weight shift k 25 to 28 (0.08
  // s), and then each half step takes 4 cycles in the order 0, 1, 3, 4, so states 2 and 5 never
  // appear here. Example: k 37 gives (37 - 29) / 4 = 2, which is state 3.
  auto expectedState = [](int k) {
    if (k <= 24) return -2; // 0.5 s: the 26th cycle starts just above 0.5
    if (k <= 28) return -1;
    const int phase = ((k - 29) / 4) % 4;
    return phase == 0 ? 0 : phase == 1 ? 1 : phase == 2 ? 3 : 4;
  };
  // The step count becomes 1 at the first half step and rises every 8 cycles (0.16 s). Example: k
  // 45 gives 1 + 16 / 8 = 3.
  auto expectedSteps = [](int k) { return k < 29 ? 0 : 1 + (k - 29) / 8; };
  // The sum is built by the same repeated addition of 0.02 as the engine's clock, which is why the
  // exact ASSERT_EQ can hold.
  double sum = 0;
  for (int k = 0; k <= 60; ++k)
  {
    // Plain running sums: the clock is not rounded to hundredths.
    ASSERT_EQ(d.w.walkTime, sum) << k;
    EXPECT_EQ(d.step(), 1);
    EXPECT_EQ(d.w.state, expectedState(k)) << "cycle " << k;
    EXPECT_EQ(d.w.stepCount, expectedSteps(k)) << "cycle " << k;
    sum += 0.02;
  }
  // After 61 additions the running sum differs from its value rounded to hundredths, which shows
  // that no rounding takes place.
  EXPECT_NE(d.w.walkTime, std::round(d.w.walkTime * 100) * 0.01);

  // Phase ends are running sums too: weight shift, then half steps of 0.08 s.
  OmniDriver e;
  while (e.w.state != 0)
    e.step();
  // The first half step ends at stand 0.5 + weight shift 0.08 + half step 0.08. The step ends a
  // full period of 0.16 after the weight shift. Both are exact because the sums are added in this
  // order.
  EXPECT_EQ(e.w.phaseEndTime, 0.5 + 0.08 + 0.08);
  EXPECT_EQ(e.w.stepEndTime, 0.5 + 0.08 + 0.16);
}

TEST(WalkEngineOmniTiming, StopRule)
{
  // Go false from the start: the stand runs, then the engine stops.
  OmniDriver d;
  // 25 cycles let the stand run to its end even though go is false.
  for (int k = 0; k < 25; ++k)
    ASSERT_EQ(d.step(0, 0, 0, 1, false), 1) << k;
  const double t = d.w.walkTime;
  // A sentinel value in the output proves that a stopped cycle writes no speeds.
  d.speeds[0] = 123;
  // Once stopped, each call returns 0, the clock does not advance and the state stays -2 instead
  // of moving to the weight shift.
  EXPECT_EQ(d.step(0, 0, 0, 1, false), 0);
  EXPECT_EQ(d.step(0, 0, 0, 1, false), 0);
  EXPECT_EQ(d.w.walkTime, t);
  EXPECT_EQ(d.w.state, -2);
  EXPECT_EQ(d.speeds[0], 123);

  // Go false in the middle of state 0: states 0 and 1 run out, then it stops;
  // go true again enters state 3 and takes that cycle's request.
  OmniDriver e;
  while (e.w.state != 0)
    e.step(0.03);
  // This is the second cycle of state 0, so two of its four cycles remain when go turns false.
  e.step(0.03);
  int ran = 0;
  while (e.step(0.03, 0, 0, 1, false) == 1)
    ++ran;
  EXPECT_EQ(ran, 6); // the last two cycles of state 0 and the four of state 1
  EXPECT_EQ(e.w.state, 1);
  // Going again from the end of state 1 starts state 3, and the request of that same cycle (0.04)
  // becomes the step command.
  EXPECT_EQ(e.step(0.04, 0, 0, 1, true), 1);
  EXPECT_EQ(e.w.state, 3);
  EXPECT_DOUBLE_EQ(e.w.stepCommand[0], 0.04);
}

// ---------------------------------------------------------------- request shaping

TEST(WalkEngineOmniRequest, StepLengthDirectionAndSpeed)
{
  struct Case
  {
    double length, direction, speed, forward, sideways;
  };
  // The length is first limited to 0.062 × speed, then split into forward = L cos(direction) and
  // sideways = L sin(direction), and the sideways part is limited to ±0.055. Example: length 0.1
  // at pi/2 becomes 0.062, whose sine part is clipped to 0.055. Speed 0.5 halves the limit to
  // 0.031.
  const Case cases[] = {
      {0.1, 0, 1, 0.062, 0},                                     // limited to 0.062 per unit of speed
      {0.1, pi / 2, 1, 0.062 * std::cos(pi / 2), 0.055},         // sideways limited to 0.055
      {0.1, -pi / 2, 1, 0.062 * std::cos(pi / 2), -0.055},
      {0.05, pi / 2, 1, 0.05 * std::cos(pi / 2), 0.05},
      {0.04, 0, 1, 0.04, 0},                                     // below the limit: taken as is
      {0.1, 0, 0.5, 0.031, 0},                                   // the speed factor scales the limit
      {0.1, pi / 4, 1, 0.062 * std::cos(pi / 4), 0.062 * std::sin(pi / 4)},
      {0.05, pi, 1, -0.05, 0.05 * std::sin(pi)},
  };
  for (const Case &c : cases)
  {
    // A fresh engine per case, because the reversal hold (next test) depends on the previous
    // command.
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    w.shapeOmniRequest(c.length, c.direction, 0, c.speed);
    EXPECT_NEAR(w.stepCommand[0], c.forward, 1e-15) << c.length << " " << c.direction << " " << c.speed;
    EXPECT_NEAR(w.stepCommand[1], c.sideways, 1e-15) << c.length << " " << c.direction << " " << c.speed;
  }

  // The same through the cycle: taken at the first step start.
  OmniDriver d;
  // Requests are taken at the start of a half step, in state 0 and in state 3, not in every cycle.
  while (d.w.state != 0)
    d.step(0.1, 0, 0, 1);
  EXPECT_EQ(d.w.stepCommand[0], 0.062);
  EXPECT_EQ(d.w.stepCommand[1], 0);
  while (d.w.state != 3)
    d.step(0.1, pi / 2, 0, 1);
  EXPECT_EQ(d.w.stepCommand[1], 0.055);
}

TEST(WalkEngineOmniRequest, ReversedComponentIsWalkedAsZeroForOneStep)
{
  struct Call
  {
    double length, direction, forward, sideways;
  };
  // Forward: +0.05, reversed (held), then taken; a pause at 0 is no reversal.
  const std::vector<Call> forward = {
      {0.05, 0, 0.05, 0}, {0.05, pi, 0, 0}, {0.05, pi, -0.05, 0}, {0, 0, 0, 0}, {0.05, 0, 0.05, 0}};
  // Sideways: +0.05, reversed (held), then taken.
  const std::vector<Call> sideways = {
      {0.05, pi / 2, 0, 0.05}, {0.05, -pi / 2, 0, 0}, {0.05, -pi / 2, 0, -0.05}, {0.05, pi / 2, 0, 0}};
  // Each sequence gets a fresh engine, since whether a component counts as reversed depends on the
  // command taken before it.
  for (const auto &sequence : {forward, sideways})
  {
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    int n = 0;
    for (const Call &c : sequence)
    {
      w.shapeOmniRequest(c.length, c.direction, 0, 1);
      EXPECT_NEAR(w.stepCommand[0], c.forward, 1e-15) << "call " << n;
      EXPECT_NEAR(w.stepCommand[1], c.sideways, 1e-15) << "call " << n;
      // omniHold stays 1 throughout, including the calls where a reversed component is walked as
      // zero.
      EXPECT_EQ(w.omniHold[0], 1);
      EXPECT_EQ(w.omniHold[1], 1);
      ++n;
    }
  }

  // Through the cycle: the reversed request of the second step is walked in place.
  OmniDriver d;
  while (d.w.state != 0)
    d.step(0.04);
  EXPECT_EQ(d.w.stepCommand[0], 0.04);
  // The reversed request first reaches the command at the state-3 start, where it becomes 0. The
  // following state-0 start then takes -0.04.
  while (d.w.state != 3)
    d.step(0.04, pi);
  EXPECT_EQ(d.w.stepCommand[0], 0);
  while (d.w.state != 0)
    d.step(0.04, pi);
  EXPECT_DOUBLE_EQ(d.w.stepCommand[0], -0.04);
}

TEST(WalkEngineOmniRequest, TurnLimitsWhileWalkingAndOnTheSpot)
{
  struct Case
  {
    double length, speed, turn, taken;
  };
  // Walking (non-zero length and speed) limits the turn to ±19°. On the spot, or with speed 0, the
  // limit is ±40°. Example: length 0 with 50° takes 40°.
  const Case cases[] = {
      {0.05, 1, 30 * deg, 19 * deg},  {0.05, 1, -30 * deg, -19 * deg}, {0.05, 1, 10 * deg, 10 * deg},
      {0, 1, 30 * deg, 30 * deg},     {0, 1, 50 * deg, 40 * deg},      {0, 1, -50 * deg, -40 * deg},
      {0.05, 0, 30 * deg, 30 * deg}, // no speed: a step of length 0
      {-0.05, 1, 30 * deg, 19 * deg}, // a negative length walks backwards
  };
  for (const Case &c : cases)
  {
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    // The first call adds 0.1 to accumulatedTurn. The second then moves 0.1 into turnAtStepStart
    // and the old 0 into turnAtPreviousStepStart before adding the limited turn.
    w.shapeOmniRequest(c.length, 0, 0.1, c.speed);
    w.shapeOmniRequest(c.length, 0, c.turn, c.speed);
    EXPECT_EQ(w.turnAtPreviousStepStart, 0);
    EXPECT_NEAR(w.turnAtStepStart, 0.1, 1e-15);
    EXPECT_NEAR(w.accumulatedTurn - w.turnAtStepStart, c.taken, 1e-12) << c.length << " " << c.turn;
  }
}

TEST(WalkEngineOmniRequest, NonFiniteRequestIsTakenAsZero)
{
  struct Case
  {
    double length, direction, turn, speed, forward, sideways, taken;
  };
  // A non-finite length or speed gives a zero step, but the turn is still taken. A non-finite
  // direction counts as 0, so a length of 0.05 walks straight forward. A non-finite turn counts as
  // 0.
  const Case cases[] = {
      {nan, 0, 0.1, 1, 0, 0, 0.1},      {inf, 0, 0, 1, 0, 0, 0},        {0.05, nan, 0, 1, 0.05, 0, 0},
      {0.05, inf, 0, 1, 0.05, 0, 0},    {0.05, 0, nan, 1, 0.05, 0, 0},  {0.05, 0, -inf, 1, 0.05, 0, 0},
      {0.05, 0, 0.1, nan, 0, 0, 0.1},   {0.05, 0, 0.1, inf, 0, 0, 0.1},
  };
  for (const Case &c : cases)
  {
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    w.shapeOmniRequest(c.length, c.direction, c.turn, c.speed);
    EXPECT_EQ(w.stepCommand[0], c.forward);
    EXPECT_EQ(w.stepCommand[1], c.sideways);
    EXPECT_NEAR(w.accumulatedTurn, c.taken, 1e-15);
  }

  // Non-finite requests in every cycle of a walk leave the engine finite.
  OmniDriver d;
  for (int k = 0; k < 150; ++k)
  {
    // The moduli 2, 3, 5 and 7 make non-finite values land on different arguments in different
    // combinations over the 150 cycles.
    d.step(k % 2 ? nan : 0.05, k % 3 ? inf : 0.2, k % 5 ? nan : 0.1, k % 7 ? 1 : nan);
    d.feedBack();
    for (double s : d.speeds)
      ASSERT_TRUE(std::isfinite(s)) << "cycle " << k;
  }
  // Beyond the output speeds, the accumulated turn, the support plan and both foot targets must
  // stay finite.
  EXPECT_TRUE(std::isfinite(d.w.accumulatedTurn));
  EXPECT_TRUE(std::isfinite(d.w.plannedSupport[0]) && std::isfinite(d.w.plannedSupport[1]));
  EXPECT_TRUE(d.w.rightFootTarget.allFinite() && d.w.leftFootTarget.allFinite());
}

// ---------------------------------------------------------------- feet and yaw

TEST(WalkEngineOmniFeet, FootTargetsPerState)
{
  struct Case
  {
    int state;
    double walkTime, phaseEndTime;
    Eigen::Vector3d right, left;
  };
  // com (0.01, 0.02); previousSupport (0.1, 0.2); plannedSupport (0.3, 0.15);
  // initial COM (0.05, 0.07); phase-start feet R (0.02, -0.06, -0.26) and
  // L (0.03, 0.07, -0.25); footHeight -0.27, stepHeight 0.045. The swing blend
  // is half way (r = 0.04 of 0.08); the stand blend half way (0.25 of 0.5).
  const Eigen::Vector3d stancePrevious(0.078, 0.18, -0.27);
  // Stance feet are the support point minus the COM, shifted 0.012 m back. Example: previous
  // support (0.1, 0.2) minus COM (0.01, 0.02) gives (0.09, 0.18), and shifting x back 0.012 gives
  // 0.078.
  const Eigen::Vector3d stancePlanned(0.278, 0.13, -0.27);
  // The stand blends linearly from the phase-start pose to (-0.012, ±0.055, footHeight). Example:
  // right x (0.02 + -0.012) / 2 = 0.004. In states 0 to 2 the left leg swings and the right stands
  // on the previous support; states 3 to 5 swap the legs, and in states 2 and 5 the swing foot is
  // on the planned support.
  const Case cases[] = {
      {-2, 0.25, 0.5, {0.004, -0.0575, -0.265}, {0.009, 0.0625, -0.26}},
      {-1, 0.96, 1.0, {-0.012, -0.02, -0.27}, {-0.012, 0.09, -0.27}},
      {0, 0.96, 1.0, stancePrevious, {0.009, 0.07, -0.2375}},
      {1, 0.96, 1.0, stancePrevious, {0.134, 0.075, -0.26}},
      {2, 0.96, 1.0, stancePrevious, stancePlanned},
      {3, 0.96, 1.0, {0.004, -0.06, -0.2425}, stancePrevious},
      {4, 0.96, 1.0, {0.129, 0.01, -0.265}, stancePrevious},
      {5, 0.96, 1.0, stancePlanned, stancePrevious},
  };
  for (const Case &c : cases)
  {
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    // State, clock and plan are set by hand so that updateOmniFootTargets alone decides the feet.
    w.state = c.state;
    w.walkTime = c.walkTime;
    w.phaseEndTime = c.phaseEndTime;
    w.com = {{0.01, 0.02}};
    w.previousSupport = {{0.1, 0.2}};
    w.plannedSupport = {{0.3, 0.15}};
    w.initialState = {{0.05, 0.07, 0.3, -0.2}};
    w.rightFootAtPhaseStart = Eigen::Vector3d(0.02, -0.06, -0.26);
    w.leftFootAtPhaseStart = Eigen::Vector3d(0.03, 0.07, -0.25);
    w.updateOmniFootTargets();
    const std::string what = "state " + std::to_string(c.state);
    expectVectorNear(w.rightFootTarget, c.right, 1e-12, what + " right");
    expectVectorNear(w.leftFootTarget, c.left, 1e-12, what + " left");
  }
}

TEST(WalkEngineOmniFeet, StandCarriesTheFeetFromTheResetPose)
{
  OmniDriver d;
  // The first cycle still shows the reset pose, because the blend is taken at walk time 0.
  d.step();
  EXPECT_EQ(d.w.rightFootTarget, Eigen::Vector3d(0, -0.055, -0.335));
  EXPECT_EQ(d.w.leftFootTarget, Eigen::Vector3d(0, 0.055, -0.335));
  // A small tolerance is needed because the clock is a running sum of 0.02 and can sit just below
  // 0.3.
  while (d.w.walkTime < 0.3 - 1e-9)
    d.step();
  // At 0.3 of 0.5 the blend is 0.6. Right x is 0 + 0.6 × -0.012 = -0.0072, and z is -0.335 + 0.6 ×
  // 0.065 = -0.296.
  d.step(); // at walk time 0.3: 60 % of the way
  expectVectorNear(d.w.rightFootTarget, Eigen::Vector3d(-0.0072, -0.055, -0.296), 1e-12, "right");
  while (d.w.state == -2)
    d.step();
  // The weight shift starts from the stand pose, the feet 0.012 m behind the COM.
  EXPECT_NEAR(d.w.rightFootTarget.x(), -0.012, 1e-15);
  // After the weight shift the feet are at footHeight, their stand-pose height.
  EXPECT_NEAR(d.w.leftFootTarget.z(), -0.27, 1e-15);
}

TEST(WalkEngineOmniFeet, SwingFootBlendsFromItsPhaseStartPose)
{
  OmniDriver d;
  while (d.w.state != 0)
    d.step(0.05);
  // First cycle of the half step: the lifted foot is still where it was.
  expectVectorNear(d.w.leftFootTarget, d.w.leftFootAtPhaseStart, 1e-12, "first cycle");
  for (int k = 1; k < 4; ++k)
  {
    d.step(0.05);
    // The lift grows linearly over the four cycles. At k 3 the foot has risen 0.75 of the 0.045
    // step height.
    EXPECT_NEAR(d.w.leftFootTarget.z(), -0.27 + 0.045 * k / 4.0, 1e-12) << k;
  }
}

TEST(WalkEngineOmniFeet, FootYawRules)
{
  struct Case
  {
    int state;
    double prev, expected;
  };
  // One quarter of the step done: p = 0.25, q = 0.75. omniYaw is 0.3 before.
  const Case cases[] = {
      {0, 0.2, 0.05},   {1, 0.2, 0.05},   {2, 0.2, 0.2},    {3, 0.2, 0.15},  {4, 0.2, 0.15},
      {5, 0.2, 0},      {0, -0.2, -0.15}, {1, -0.2, -0.15}, {2, -0.2, 0},    {3, -0.2, -0.05},
      {4, -0.2, -0.05}, {5, -0.2, -0.2},  {0, 0, 0.3},      {3, 0, 0.3},     {-2, 0.2, 0.3},
      {-1, -0.2, 0.3},  {2, 3, pi / 2},   {5, -3, -pi / 2},
  };
  // prev is the previous step's turn. For a positive prev, states 0 and 1 yaw p × prev, state 2
  // the full prev, states 3 and 4 q × prev, and state 5 zero. A negative prev mirrors this. A zero
  // prev and states -2 and -1 keep 0.3. Large values are clamped to ±pi/2.
  for (const Case &c : cases)
  {
    WalkEngine w;
    w.initConstants();
    w.resetForOmniWalk();
    w.state = c.state;
    // These two lines make the previous step's turn equal to c.prev.
    w.turnAtPreviousStepStart = 1;
    w.turnAtStepStart = 1 + c.prev;
    w.stepEndTime = 1.0;
    w.walkTime = 0.88;
    w.omniYaw = 0.3;
    // 0.12 s remain of a 0.16 s step, so p is 0.04 / 0.16 = 0.25. Example: state 0 with prev 0.2
    // gives 0.05.
    w.updateOmniYaw();
    EXPECT_NEAR(w.omniYaw, c.expected, 1e-12) << "state " << c.state << " prev " << c.prev;
  }
}

// ---------------------------------------------------------------- analytic inverse kinematics

TEST(WalkEngineOmniIK, ComposeRotations)
{
  Eigen::Matrix4d start = Eigen::Matrix4d::Identity();
  start.block<3, 3>(0, 0) = Eigen::AngleAxisd(0.4, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
  start.block<3, 1>(0, 3) = Eigen::Vector3d(0.1, -0.2, 0.3);
  // The compose helpers take the sine and cosine of the angle rather than the angle itself.
  const double theta = 0.7;
  const Eigen::Vector4d zero = Eigen::Vector4d::Zero();
  struct Axis
  {
    void (*compose)(Eigen::Matrix4d &, const Eigen::Vector4d &, double, double);
    Eigen::Vector3d axis;
  };
  const Axis axes[] = {{&WalkEngine::composeRotationX, Eigen::Vector3d::UnitX()},
                       {&WalkEngine::composeRotationY, Eigen::Vector3d::UnitY()},
                       {&WalkEngine::composeRotationZ, Eigen::Vector3d::UnitZ()}};
  for (const Axis &a : axes)
  {
    Eigen::Matrix4d R = Eigen::Matrix4d::Identity();
    R.block<3, 3>(0, 0) = Eigen::AngleAxisd(theta, a.axis).toRotationMatrix();
    Eigen::Matrix4d M = start;
    // With a zero translation argument the result must equal start times the pure rotation,
    // leaving start's own translation in place.
    a.compose(M, zero, std::sin(theta), std::cos(theta));
    EXPECT_TRUE(M.isApprox(start * R, 1e-14)) << a.axis.transpose();
  }
  // The translation becomes R's last column.
  Eigen::Matrix4d M = Eigen::Matrix4d::Identity();
  // An angle of zero (sine 0, cosine 1) isolates the translation argument.
  WalkEngine::composeRotationZ(M, Eigen::Vector4d(1, 2, 3, 1), 0, 1);
  EXPECT_EQ(M.col(3), Eigen::Vector4d(1, 2, 3, 1));
}

TEST(WalkEngineOmniIK, YawSideRules)
{
  WalkEngine w;
  w.initConstants();
  const Eigen::Vector3d rightTarget(0.07, 0.02, -0.26);
  const Eigen::Vector3d leftTarget(-0.04, -0.01, -0.28);
  // A fresh sided leg per call means equal results compare every entry of two independent
  // solutions.
  auto solve = [&](int side, const Eigen::Vector3d &target, const Eigen::Vector3d &hip, double yaw) {
    LegAngles leg = sided(side);
    w.solveLegIKAnalytic(leg, target, hip, yaw);
    return leg;
  };
  // A positive yaw turns only the left leg, a negative one only the right.
  EXPECT_EQ(solve(1, rightTarget, rightHip, 0.3), solve(1, rightTarget, rightHip, 0));
  EXPECT_NE(solve(-1, leftTarget, leftHip, 0.3), solve(-1, leftTarget, leftHip, 0));
  EXPECT_EQ(solve(-1, leftTarget, leftHip, -0.3), solve(-1, leftTarget, leftHip, 0));
  EXPECT_NE(solve(1, rightTarget, rightHip, -0.3), solve(1, rightTarget, rightHip, 0));
  // Any other side keeps the yaw and the right leg's tilt, without negating
  // the hip yaw-pitch.
  LegAngles other = solve(0, rightTarget, rightHip, -0.3);
  LegAngles right = solve(1, rightTarget, rightHip, -0.3);
  EXPECT_DOUBLE_EQ(other[1], -right[1]);
  for (int k = 2; k <= 6; ++k)
    EXPECT_DOUBLE_EQ(other[k], right[k]) << k;
  // At yaw +0.3 the right leg ignores the yaw while side 0 applies it, so the two solutions
  // differ.
  EXPECT_NE(solve(0, rightTarget, rightHip, 0.3), solve(1, rightTarget, rightHip, 0.3));
}

TEST(WalkEngineOmniIK, LeftAndRightLegsMirror)
{
  WalkEngine w;
  w.initConstants();
  for (double yaw : {0.0, 0.25})
  {
    // The left leg with yaw +y mirrors the right leg with yaw -y.
    LegAngles right = sided(1), left = sided(-1);
    // The mirrored target flips only x, which is sideways in the solver's frame, and the yaw sign
    // flips with it.
    w.solveLegIKAnalytic(right, Eigen::Vector3d(0.07, 0.02, -0.26), rightHip, -yaw);
    w.solveLegIKAnalytic(left, Eigen::Vector3d(-0.07, 0.02, -0.26), leftHip, yaw);
    EXPECT_NEAR(left[1], right[1], 1e-9) << yaw;
    // The two entries that change sign are 2 and 6; every other entry matches.
    EXPECT_NEAR(left[2], -right[2], 1e-9) << yaw;
    EXPECT_NEAR(left[3], right[3], 1e-9) << yaw;
    EXPECT_NEAR(left[4], right[4], 1e-9) << yaw;
    EXPECT_NEAR(left[5], right[5], 1e-9) << yaw;
    EXPECT_NEAR(left[6], -right[6], 1e-9) << yaw;
  }
}

TEST(WalkEngineOmniIK, StraightBelowTheHip)
{
  WalkEngine w;
  w.initConstants();
  // These are the solver's own thigh and shank lengths. The fixed-hip variants use the engine's
  // lengths, which differ slightly.
  const double thigh = 0.120104, shank = 0.1;
  for (double d : {0.15, 0.18, 0.21})
  {
    LegAngles leg = sided(1);
    w.solveLegIKAnalytic(leg, rightHip - Eigen::Vector3d(0, 0, d), rightHip, 0);
    // Law of cosines in degrees. Example: d 0.18 gives cos = -0.332, about 109.4°, so the knee is
    // about -70.6° before the thigh offset.
    const double knee = std::acos((thigh * thigh + shank * shank - d * d) / (2 * thigh * shank)) / deg - 180;
    // The ankle angle sits between shank and hip line. For d 0.18 it is acos(0.777), about 39°.
    const double ankle = std::acos((shank * shank + d * d - thigh * thigh) / (2 * d * shank)) / deg;
    EXPECT_NEAR(leg[4], knee + w.thighAngleOffset, 1e-9) << d;
    EXPECT_NEAR(leg[5], ankle, 1e-9) << d;
    // The thigh pitches by what knee and ankle leave over.
    EXPECT_NEAR(leg[3], knee + ankle - w.thighAngleOffset, 1e-9) << d;
    EXPECT_NEAR(leg[1], 0, 1e-9) << d;
    EXPECT_NEAR(leg[2], 0, 1e-9) << d;
    EXPECT_NEAR(leg[6], 0, 1e-9) << d;
  }
}

TEST(WalkEngineOmniIK, TargetAboveTheHipMeasuresThePitchFromBelow)
{
  WalkEngine w;
  w.initConstants();
  const double thigh = 0.120104, shank = 0.1;
  // Ahead of the hip: 0.1 m forward, 0.05 m up or down.
  for (double up : {0.05, -0.05})
  {
    LegAngles leg = sided(1);
    // The target lies 0.1 m ahead of the hip, since y is forward in the solver's frame.
    w.solveLegIKAnalytic(leg, rightHip + Eigen::Vector3d(0, 0.1, up), rightHip, 0);
    const double d = std::sqrt(0.1 * 0.1 + up * up);
    const double beta = std::acos((shank * shank + d * d - thigh * thigh) / (2 * d * shank));
    // Both branches equal atan2 of the forward and vertical parts of hip minus target, so above
    // and below use one formula.
    const double gamma = up > 0 ? std::atan2(-0.1, -0.05) : std::atan2(-0.1, 0.05);
    EXPECT_NEAR(leg[5], (gamma + beta) / deg, 1e-9) << up;
  }
}

TEST(WalkEngineOmniIK, TargetBeyondReachIsSolvedAtFullReach)
{
  WalkEngine w;
  w.initConstants();
  for (int side : {-1, 1})
  {
    const Eigen::Vector3d hip = side == 1 ? rightHip : leftHip;
    // Targets 0.3 m away and at 0.22 m along the same direction must give the same solution, so
    // the distance is clamped to 0.22, just below thigh + shank = 0.220104.
    const Eigen::Vector3d direction = Eigen::Vector3d(0.2 * side, 0.1, -1).normalized();
    LegAngles far = sided(side), reach = sided(side);
    w.solveLegIKAnalytic(far, hip + 0.3 * direction, hip, 0.1);
    w.solveLegIKAnalytic(reach, hip + 0.22 * direction, hip, 0.1);
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(far[k], reach[k], 1e-9) << side << " entry " << k;
  }
  LegAngles below = sided(1), at = sided(1);
  w.solveLegIKAnalytic(below, rightHip - Eigen::Vector3d(0, 0, 0.3), rightHip, 0);
  w.solveLegIKAnalytic(at, rightHip - Eigen::Vector3d(0, 0, 0.22), rightHip, 0);
  EXPECT_EQ(below, at);
  // Fullest extension: about -3.54 degrees before the thigh's offset.
  const double fullest = std::acos((0.024424970816 - 0.0484) / 0.024020800000000002) * 180 / pi - 180;
  // 0.0484 is 0.22², and the other two numbers are thigh² + shank² and 2 × thigh × shank.
  EXPECT_NEAR(fullest, -3.54, 0.005);
  EXPECT_NEAR(below[4] - w.thighAngleOffset, fullest, 1e-9);
}

TEST(WalkEngineOmniIK, NeverNaN)
{
  WalkEngine w;
  w.initConstants();
  // The offsets include zero distance, exactly and just beyond full reach, targets above and
  // beside the hip, and a huge offset, under sides -1, 0 and 1 and yaws up to ±10 rad.
  const std::vector<Eigen::Vector3d> offsets = {
      {0, 0, 0},          {1e-12, 0, 0},    {0, 0, -1e-9},     {0, 0, -0.220104}, {0, 0, -0.22},
      {0, 0, -0.2201},    {0, 0, -5},       {0, 0, 0.3},       {0.3, 0, 0},       {0, 0.3, 0},
      {-0.1, -0.1, 0.1},  {0, 0, 0.02},     {0.05, 0, -0.05},  {0, -0.0201, 0},   {1e3, -1e3, 1e3}};
  for (int side : {-1, 0, 1})
    for (double yaw : {0.0, 0.4, -0.4, 10.0, -10.0})
      for (const Eigen::Vector3d &o : offsets)
      {
        LegAngles leg = sided(side);
        // The same leg object passes through all three entry points, and each must leave finite
        // joints.
        w.solveLegIKAnalytic(leg, rightHip + o, rightHip, yaw);
        expectAllFinite(leg, "main solver");
        w.solveLeftLegIKAnalytic(leg, leftHip + o, yaw);
        expectAllFinite(leg, "left solver");
        w.solveRightLegIKAnalytic(leg, rightHip + o, yaw);
        expectAllFinite(leg, "right solver");
      }
}

TEST(WalkEngineOmniIK, FixedHipVariantsUseTheirOwnHipAndTheEngineLengths)
{
  WalkEngine w;
  w.initConstants();
  const Eigen::Vector3d leftTarget(-0.06, 0.01, -0.28), rightTarget(0.05, -0.02, -0.27);
  LegAngles fixedLeft = sided(-1), generalLeft = sided(-1), fixedRight = sided(1), generalRight = sided(1);
  // The fixed-hip variants take no hip argument and use the built-in hips.
  w.solveLeftLegIKAnalytic(fixedLeft, leftTarget, 0.2);
  w.solveLegIKAnalytic(generalLeft, leftTarget, leftHip, 0.2);
  w.solveRightLegIKAnalytic(fixedRight, rightTarget, -0.2);
  w.solveLegIKAnalytic(generalRight, rightTarget, rightHip, -0.2);
  for (int k = 1; k <= 6; ++k)
  {
    // The thigh differs by 1.2e-7 m only.
    EXPECT_NEAR(fixedLeft[k], generalLeft[k], 1e-4) << k;
    EXPECT_NEAR(fixedRight[k], generalRight[k], 1e-4) << k;
  }
  // The engine's thigh length makes the knee differ from the general solver's, though by less than
  // 1e-4.
  EXPECT_NE(fixedLeft[4], generalLeft[4]);
  const double thigh = w.thighLength, shank = w.shankLength;
  const double d = (leftHip - leftTarget).norm();
  // Recomputes the knee with thighLength and shankLength to show which lengths the fixed variant
  // used.
  EXPECT_NEAR(fixedLeft[4] - w.thighAngleOffset,
              std::acos((thigh * thigh + shank * shank - d * d) / (2 * thigh * shank)) / deg - 180, 1e-9);
}

// ---------------------------------------------------------------- speeds and the cycle

TEST(WalkEngineOmniLegs, SpeedLaw)
{
  WalkEngine w;
  w.initConstants();
  // The side markers 1 and -1 in entry 0 sit beside joint values that differ per leg, so the test
  // shows which leg was read.
  w.rightLegMeasured = LegAngles{{1, 1, 2, 3, 4, 5, 6}};
  w.leftLegMeasured = LegAngles{{-1, -1, -2, -3, -4, -5, -6}};
  std::array<double, 7> speed;
  speed.fill(99); // the previous speed plays no part

  // The speed is (target - measured) × 20, clamped to ±351.77. Example: entry 1 is (2 - 1) × 20 =
  // 20, and entry 6 is (30 - 6) × 20 = 480, which is clamped.
  w.computeOmniLegSpeeds(LegAngles{{1, 2, 2, 3, 4, 5, 30}}, speed);
  EXPECT_EQ(speed[1], 20);
  EXPECT_EQ(speed[2], 0);
  EXPECT_EQ(speed[6], 351.77); // 480 clamped

  w.computeOmniLegSpeeds(LegAngles{{-1, 0, -2, -3, -4, -5, -30}}, speed);
  EXPECT_EQ(speed[1], 20);
  EXPECT_EQ(speed[6], -351.77);

  // Only a side of exactly 1 reads the right leg.
  w.computeOmniLegSpeeds(LegAngles{{0.5, 0, 0, 0, 0, 0, 0}}, speed);
  // The side 0.5 reads the left leg. Entry 1 is (0 - (-1)) × 20 = 20, and entry 4 is (0 - (-4)) ×
  // 20 = 80.
  EXPECT_EQ(speed[1], 20);
  EXPECT_EQ(speed[4], 80);

  // Non-finite measured angles never give a non-finite speed.
  w.rightLegMeasured = LegAngles{{1, nan, inf, -inf, 0, 0, 0}};
  w.computeOmniLegSpeeds(LegAngles{{1, 0, 0, 0, 0, 0, 0}}, speed);
  // A NaN measurement yields 0. A measured +inf gives target - inf and clamps to the negative
  // bound; -inf clamps to the positive bound.
  EXPECT_EQ(speed[1], 0);
  EXPECT_EQ(speed[2], -351.77);
  EXPECT_EQ(speed[3], 351.77);
}

TEST(WalkEngineOmniLegs, CycleSolvesBothLegsWithTheGaitsOffsets)
{
  OmniDriver d;
  // The walk runs into state 1 with a diagonal, turning request so that both legs are away from
  // the stand pose.
  while (d.w.state != 1)
    d.step(0.05, 0.3, 0.2);
  // Distinct measured angles from -11 to 11 make each speed slot identifiable.
  for (int k = 0; k < 12; ++k)
    d.angles[k] = 2 * k - 11;
  d.step(0.05, 0.3, 0.2);
  const WalkEngine &w = d.w;
  // During walking footHeight is -0.27, written here as the COM height minus two fixed offsets.
  EXPECT_EQ(w.footHeight, -0.226 - 0.009 - 0.035);
  // Converts an engine vector (x forward, y left) into the solver's frame (x right, y forward).
  auto library = [](const Eigen::Vector3d &v) { return Eigen::Vector3d(-v.y(), v.x(), v.z()); };
  LegAngles right = sided(1), left = sided(-1);
  w.solveLegIKAnalytic(right, library(w.rightFootTarget), rightHip, w.omniYaw);
  w.solveLegIKAnalytic(left, library(w.leftFootTarget), leftHip, w.omniYaw);
  // The cycle adds 1 to the hip pitch and 5.4 to the ankle pitch of both legs after solving, using
  // the same omniYaw for each.
  right[3] += 1;
  left[3] += 1;
  right[5] += 5.4;
  left[5] += 5.4;
  EXPECT_EQ(w.rightLeg, right);
  EXPECT_EQ(w.leftLeg, left);
  // Left leg first, (target - measured) * 20 within the limit.
  for (int k = 0; k < 6; ++k)
  {
    auto expected = [](double v) { return std::max(-351.77, std::min(351.77, v)); };
    EXPECT_DOUBLE_EQ(d.speeds[k], expected((left[k + 1] - d.angles[k]) * 20)) << k;
    EXPECT_DOUBLE_EQ(d.speeds[k + 6], expected((right[k + 1] - d.angles[k + 6]) * 20)) << k;
  }
}

TEST(WalkEngineOmniLegs, LongWalkStaysFinite)
{
  OmniDriver d;
  // Every 100 cycles (2 s) the request moves to the next of five: forward, sideways, backward on
  // the spot, maximal forward and diagonal, each with a different turn.
  const double lengths[] = {0.06, 0.03, 0.0, 0.062, 0.05};
  const double directions[] = {0, pi / 2, pi, -pi / 2, pi / 4};
  const double turns[] = {0.1, -0.5, 0.7, 0.0, -0.2};
  for (int k = 0; k < 1000; ++k) // 20 s
  {
    const int phase = (k / 100) % 5;
    ASSERT_EQ(d.step(lengths[phase], directions[phase], turns[phase], 1), 1);
    d.feedBack();
    for (double s : d.speeds)
    {
      ASSERT_TRUE(std::isfinite(s)) << "cycle " << k;
      ASSERT_LE(std::fabs(s), 351.77) << "cycle " << k;
    }
    // The foot yaw must stay within the ±pi/2 clamp throughout.
    ASSERT_LE(std::fabs(d.w.omniYaw), pi / 2);
  }
  // After the first step at about 0.58 s, steps of 0.16 s give roughly 121 in 20 s.
  EXPECT_GT(d.w.stepCount, 100);
}

// ---------------------------------------------------------------- spare tools

TEST(WalkEngineSpareTools, ResetWithFeetVariantMatchesResetWithFeet)
{
  WalkEngine a, b;
  a.initConstants();
  b.initConstants();
  a.resetWithFeet(Eigen::Vector3d(-0.03, 0.06, -0.3), Eigen::Vector3d(-0.02, -0.05, -0.29));
  // The same feet passed as plain arrays must produce the same targets as the vector form.
  b.resetWithFeetVariant({{-0.03, 0.06, -0.3}}, {{-0.02, -0.05, -0.29}});
  EXPECT_EQ(a.leftFootTarget, b.leftFootTarget);
  EXPECT_EQ(a.rightFootAtPhaseStart, b.rightFootAtPhaseStart);
  EXPECT_EQ(a.leftFootAtStepStart, b.leftFootAtStepStart);
  // This reset's stand lasts 0.2 s.
  EXPECT_EQ(b.phaseEndTime, 0.2);
  EXPECT_EQ(b.stepEndTime, 0.2);
  EXPECT_EQ(b.state, -2);
}

TEST(WalkEngineSpareTools, HeelAndToeSolvers)
{
  WalkEngine w;
  w.initConstants();
  const Eigen::Vector3d target(-0.05, 0.06, -0.33);
  // Heel and toe are sole points relative to the ankle. With zero foot angles the ankle target is
  // the target minus that offset.
  const Eigen::Vector3d heel(-0.05, 0, -0.05), toe(0.11, 0, -0.05);
  for (int side : {-1, 1})
  {
    // A level foot: the ankle sits above the sole point.
    LegAngles viaHeel = sided(side), viaToe = sided(side), direct = sided(side);
    // The heel solver must return the same status as the general solver. direct is reused for the
    // toe comparison, and each solve overwrites it.
    EXPECT_EQ(w.solveLegIKForHeel(viaHeel, side, target, Eigen::Vector3d::Zero()),
              legInverseKinematics(direct, side, target - heel, Eigen::Matrix4d::Identity()));
    EXPECT_EQ(viaHeel, direct);
    w.solveLegIKForToe(viaToe, side, target, Eigen::Vector3d::Zero());
    legInverseKinematics(direct, side, target - toe, Eigen::Matrix4d::Identity());
    EXPECT_EQ(viaToe, direct);

    // A turned foot: the same as the offset solver aimed at that sole point.
    const Eigen::Vector3d angles(0, 0, 0.3);
    LegAngles viaOffset = sided(side);
    w.solveLegIKForHeel(viaHeel, side, target, angles);
    // With a turned foot, the heel solver equals the offset solver given heel - (0.03, 0, -0.04)
    // as the offset.
    w.solveLegIKWithOffset(viaOffset, side, target, angles, heel - Eigen::Vector3d(0.03, 0, -0.04));
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(viaHeel[k], viaOffset[k], 1e-12) << k;
  }
}

TEST(WalkEngineSpareTools, ScaledLegSpeeds)
{
  WalkEngine w;
  w.initConstants();
  w.rightLegMeasured = LegAngles{{1, 0, 0, 0, 0, 0, 0}};
  // The left measurements include a NaN so that the NaN rule can be checked.
  w.leftLegMeasured = LegAngles{{-1, 10, 0, 0, nan, 0, 0}};
  std::array<double, 7> out{};
  const double bound = 0.000349066 * 351.77;
  // This is the same law as the omni speeds, scaled by 0.000349066, with the bound scaled by the
  // same factor. Example: (2 - 0) × 20 × 0.000349066 for entry 1.
  w.computeScaledLegSpeeds(LegAngles{{1, 2, -2, 1e4, 0, 0, -1e4}}, out);
  EXPECT_NEAR(out[1], 2 * 20 * 0.000349066, 1e-15);
  EXPECT_NEAR(out[2], -2 * 20 * 0.000349066, 1e-15);
  EXPECT_NEAR(out[3], bound, 1e-15);
  EXPECT_NEAR(out[6], -bound, 1e-15);
  // Side -1 reads the left leg: (12 - 10) × 20 scaled, which matches the first call's entry 1.
  w.computeScaledLegSpeeds(LegAngles{{-1, 12, 0, 0, 0, 0, 0}}, out);
  EXPECT_NEAR(out[1], 2 * 20 * 0.000349066, 1e-15);
  EXPECT_EQ(out[4], 0); // NaN measured
}

} // namespace
