// The machinery every kick sequence shares: restart after a pause, the reached
// tests, the drives and drive modes, the ball-following states, and estimates
// that are not numbers.

#include "KickRunner.h"

#include "model/Types.h"
#include "motion/KickTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using V = Eigen::Vector3d;
using dovu::Types;
using Kind = ScriptedKickBody::Kind;

// Quiet NaN and positive infinity feed the non-finite cases; the loops below also use negative
// infinity, so every kind of non-finite value is tried.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/// No command of the call carries a non-finite value, and no solve had a non-finite target.
void expectAllFinite(ScriptedKickBody const &body)
{
  // Both the commands of the last call and every solved target are checked; solvedTargets is keyed
  // by side, so each entry's second member is the target vector.
  for (auto const &c : body.commands)
    EXPECT_TRUE(std::isfinite(c.value)) << "joint " << c.joint;
  for (auto const &t : body.solvedTargets)
    EXPECT_TRUE(t.second.allFinite());
}

// ---- restart ------------------------------------------------------------------------

TEST(KickRestart, APauseOfMoreThanATenthStartsAgainAtTheFirstState)
{
  // Setting lastTime 0.15 s before now makes the pause longer than a tenth of a second, so state 5
  // is dropped and state 0's left target is solved, and the stored leftRotation does not reach the
  // solve.
  KickRunner run(KickTables::besideKickAimLeft());
  run.memory.state = 5;
  run.memory.leftRotation = V(-0.2, 0, 0);
  run.memory.lastTime = run.body.now - 0.15;
  run.call();
  EXPECT_EQ(V(-0.005, 0.11, -0.35), run.body.solvedTargets[-1]) << "state 0 ran";
  EXPECT_EQ(V::Zero(), run.body.solvedRotations[-1]) << "the beside kicks' restart zeroes the rotations";
}

// A pause of 0.6 - 0.5 s continues from state 101 to 102, and lastTime takes the current clock.
TEST(KickRestart, APauseOfATenthOrLessGoesOn)
{
  KickRunner run(KickTables::sideKickLeft());
  run.body.now = 0.6;
  run.memory.state = 101;
  run.memory.lastTime = 0.5;
  run.call();
  EXPECT_EQ(102, run.memory.state);
  EXPECT_EQ(0.6, run.memory.lastTime);
}

// A pause of 0.5 s restarts the strong kick even with state 12 and mode 0; the mode of 2 and the
// left target show that state 0 ran, whatever was stored in memory.left.
TEST(KickRestart, TheStrongKicksRestartOnlyTheStateNumber)
{
  KickRunner run(KickTables::strongKickLeft());
  run.memory.state = 12;
  run.memory.mode = 0;
  run.memory.left = V(1, 2, 3);
  run.memory.lastTime = run.body.now - 0.5;
  run.call();
  EXPECT_EQ(2, run.memory.mode) << "state 0 ran and set the drive mode";
  EXPECT_EQ(V(-0.005, 0.055, -0.3), run.body.solvedTargets[-1]);
}

// ---- reached tests -------------------------------------------------------------------

KickSequence oneTargetSequence(KickCompare compare)
{
  // One row for state 0 with both feet targeted at the origin, tolerance 0.25 and next state 1, so
  // a passed reached test shows as state 1 and a failed one leaves 0.
  KickSequence s;
  s.compare = compare;
  s.drive = KickDrive::gain(300);
  s.rows = {kickTarget(0, V(0, 0, 0), V(0, 0, 0), 0.25, 1)};
  return s;
}

// Every offset here (0.125, 0.25, 0.375) is exactly representable as a double, so each case really
// sits at, below or above the 0.25 tolerance with no rounding to blur the boundary.
TEST(KickReached, InclusiveAtTheToleranceStrictOnlyBelowIt)
{
  struct Case
  {
    KickCompare compare;
    double offset;
    bool passes;
  } const cases[] = {
    {KickCompare::Inclusive, 0.25, true},  {KickCompare::Inclusive, -0.25, true},
    {KickCompare::Inclusive, 0.375, false}, {KickCompare::Strict, 0.25, false},
    {KickCompare::Strict, -0.25, false},   {KickCompare::Strict, 0.125, true},
  };
  for (auto const &c : cases)
    for (int axis = 0; axis < 6; ++axis)
    {
      KickSequence const s = oneTargetSequence(c.compare);
      KickRunner run(s);
      V l = V::Zero(), r = V::Zero();
      (axis < 3 ? l : r)[axis % 3] = c.offset;
      run.place(l, r);
      // runState sets lastTime one cycle back, so state 0 runs without a restart.
      run.runState(0);
      EXPECT_EQ(c.passes ? 1 : 0, run.memory.state) << "offset " << c.offset << " axis " << axis;
    }
}

TEST(KickReached, ANonFiniteMeasurementNeverPasses)
{
  KickSequence const s = oneTargetSequence(KickCompare::Inclusive);
  KickRunner run(s);
  // A NaN x on the left point must fail the test even though every other coordinate sits exactly
  // on its target.
  run.place(V(nan, 0, 0), V::Zero());
  run.runState(0);
  EXPECT_EQ(0, run.memory.state);
}

TEST(KickReached, TheSideKickDrivesInTheCycleItsFirstTestPasses)
{
  KickRunner run(KickTables::sideKickLeft());
  // The left point is 0.004 off in x and the right point 0.004 off in y, both within the first
  // test's tolerance. The fresh memory restarts into state 0, which passes and moves to state 1 in
  // that same call.
  run.place(V(-0.005 + 0.004, 0.055, -0.33), V(-0.005, -0.055 - 0.004, -0.34));
  EXPECT_FALSE(run.call());  // first call: restart, state 0
  EXPECT_EQ(1, run.memory.state);
  // Scaled drive x1.3: twelve leg velocities, 1.3 times the scaled ones.
  ASSERT_EQ(12u, run.body.commands.size());
  LegAngles solved{};
  // A separate body computes the expected left-leg solution so that its solve does not add to
  // run.body's records; side -1 is the left leg.
  ScriptedKickBody probe;
  probe.solveLegIKWithOffset(solved, -1, V(-0.005, 0.055, -0.33), V::Zero(), V::Zero());
  EXPECT_EQ(Types::LLEG1, run.body.commands[0].joint);
  // Commands run from LLEG1 to RLEG6, and each velocity is the solved angle times the factor 1.3.
  EXPECT_DOUBLE_EQ(1.3 * solved[1], run.body.commands[0].value);
  EXPECT_EQ(Types::RLEG6, run.body.commands[11].joint);
}

// ---- ball-following and captured-ball states ----------------------------------------

TEST(KickBallStates, TheStrongKicksFollowTheBallInState2)
{
  // The state 2 target's y follows the ball's y but is limited: for the left kick -0.02 becomes 0
  // and 0.3 becomes 0.11, for the right kick -0.3 becomes -0.11. x stays 0 whatever the ball's x,
  // and the height differs by side (-0.28 left, -0.275 right).
  struct Case
  {
    KickSequence const &(*table)();
    double ballY;
    int side;
    V target;
  } const cases[] = {
    {KickTables::strongKickLeft, -0.02, -1, V(0, 0, -0.28)},
    {KickTables::strongKickLeft, 0.3, -1, V(0, 0.11, -0.28)},
    {KickTables::strongKickLeft, 0.07, -1, V(0, 0.07, -0.28)},
    {KickTables::strongKickRight, 0.05, +1, V(0, 0.05, -0.275)},
    {KickTables::strongKickRight, -0.3, +1, V(0, -0.11, -0.275)},
    {KickTables::strongKickRight, -0.02, +1, V(0, -0.02, -0.275)},
  };
  for (auto const &c : cases)
  {
    KickRunner run(c.table());
    run.body.ballPosition = V(0.2, c.ballY, 0);
    run.runState(2);
    EXPECT_EQ(c.target, run.body.solvedTargets[c.side]) << "ball y " << c.ballY;
    EXPECT_EQ(2, run.memory.mode);
  }
}

// The kicking-foot targets derive from the captured ball and are bounded: for kickLeft a ball at
// (0.2, 0.1) gives (0.1, 0.1), while (0.4, 0.2) is cut back to (0.16, 0.16).
TEST(KickBallStates, TheKicksPlaceTheFootBehindTheCapturedBall)
{
  struct Case
  {
    KickSequence const &(*table)();
    V ball;
    int side;
    V target;
  } const cases[] = {
    {KickTables::kickLeft, V(0.4, 0.2, 0), -1, V(0.16, 0.16, -0.3)},
    {KickTables::kickLeft, V(0.05, -0.05, 0), -1, V(-0.01, -0.001, -0.3)},
    {KickTables::kickLeft, V(0.2, 0.1, 0), -1, V(0.1, 0.1, -0.3)},
    {KickTables::kickRight, V(0.4, 0.2, 0), +1, V(0.12, 0.001, -0.3)},
    {KickTables::kickRight, V(0.05, -0.3, 0), +1, V(-0.01, -0.16, -0.3)},
  };
  for (auto const &c : cases)
  {
    KickRunner run(c.table());
    run.body.ballPosition = c.ball;
    // Placing both measured points on state 0's row targets makes its reached test pass, so the
    // ball capture and the move to state 1 happen in one call.
    KickRow const *first = run.sequence().find(0);
    run.place(first->left, first->right);
    run.runState(0);
    ASSERT_EQ(1, run.memory.state);
    EXPECT_EQ(c.ball, run.memory.ball);

    run.body.ballPosition = V(0.3, 0.0, 0);  // the live ball moved: state 1 keeps the captured one
    run.runState(1);
    // A tolerance is used because the target is computed from the ball by arithmetic that need not
    // be exact.
    EXPECT_NEAR(0, (run.body.solvedTargets[c.side] - c.target).norm(), 1e-12) << c.ball.transpose();
    EXPECT_EQ(V(-0.05, 0, -0.33), run.body.solvedTargets[-c.side]) << "the support foot, either side";
  }
}

// ---- strong kicks: drive mode, state 3 and the finish in state 1 ------------------------

TEST(KickStrong, State3IsOneMoreApproachCycleAndTheImpulsesRunWithoutDrive)
{
  // Both memory targets are preset, so the approach drive of state 3 is checked against them: the
  // left solve must use memory.left as stored.
  KickRunner run(KickTables::strongKickLeft());
  run.memory.mode = 2;
  run.memory.left = V(0, 0.05, -0.28);
  run.memory.right = V(-0.05, 0, -0.32);
  run.runState(3);
  EXPECT_EQ(4, run.memory.state);
  // For these three joints the last command is an approach command, so the approach drive comes
  // after the state's own velocity commands for them.
  for (int joint : {Types::RLEG3, Types::RLEG4, Types::RLEG5})
    EXPECT_EQ(Kind::Approach, run.body.last(joint)->kind) << "the approach replaces the state's velocity";
  EXPECT_EQ(V(0, 0.05, -0.28), run.body.solvedTargets[-1]);
  EXPECT_EQ(12, std::count_if(run.body.commands.begin(), run.body.commands.end(),
                              [](auto const &c) { return c.kind == Kind::Approach; }));
  // The approach drive commands the right leg first.
  auto first = std::find_if(run.body.commands.begin(), run.body.commands.end(),
                            [](auto const &c) { return c.kind == Kind::Approach; });
  EXPECT_EQ(Types::RLEG1, first->joint);

  // State 4 sets drive mode 0, after which only the five velocity commands of the state itself are
  // sent.
  run.runState(4);
  EXPECT_EQ(0, run.memory.mode);
  EXPECT_EQ(5u, run.body.commands.size()) << "drive mode 0: the state's velocities only";

  // A state without a row runs only the drive of the mode in force.
  run.memory.mode = 2;
  // With no row for state 13, mode 2 still drives all twelve leg joints and the state stays put;
  // with mode 0 nothing is commanded and the call reports no finish.
  run.runState(13);
  EXPECT_EQ(12u, run.body.commands.size());
  EXPECT_EQ(13, run.memory.state);
  run.memory.mode = 0;
  EXPECT_FALSE(run.runState(13));
  EXPECT_TRUE(run.body.commands.empty());
}

TEST(KickStrong, AFinishedStrongKickStartsAgainInState1)
{
  KickRunner run(KickTables::strongKickLeft());
  run.memory.mode = 0;
  // State 19 reports the finish and sets state 1, so the next call, within 0.1 s, runs state 1
  // directly instead of restarting.
  EXPECT_TRUE(run.runState(19));
  EXPECT_EQ(1, run.memory.state);
  run.place(V::Zero(), V::Zero());
  EXPECT_FALSE(run.call());  // within 0.1 s
  EXPECT_EQ(V(-0.005, 0.11, -0.3), run.body.solvedTargets[-1]);
  EXPECT_EQ(V(-0.005, 0, -0.3), run.body.solvedTargets[+1]);
}

TEST(KickStrong, ThePoseStateHoldsUntilThePoseIsReached)
{
  KickRunner run(KickTables::strongKickRight());
  run.memory.mode = 0;
  // The scripted pose reports success only on its fourth call, so state 19 returns false three
  // times and holds, then finishes on the fourth.
  run.body.poseCallsNeeded = 4;
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(run.runState(19));
  EXPECT_EQ(19, run.memory.state);
  EXPECT_TRUE(run.runState(19));
  EXPECT_EQ(4, run.body.poseCalls);
}

// ---- estimates that are not numbers ----------------------------------------------------

TEST(KickNonFinite, AStrongKickHoldsItsTargetsAndState2)
{
  for (double bad : {nan, inf, -inf})
  {
    KickRunner run(KickTables::strongKickLeft());
    run.memory.left = V(-0.005, 0.11, -0.3);  // left by state 1
    run.memory.right = V(-0.005, 0, -0.3);
    run.place(run.memory.left, run.memory.right);
    // Each of NaN, infinity and negative infinity in the ball's y must leave state 2 and both
    // memory targets unchanged, with the held left target still solved and every output finite.
    run.body.ballPosition = V(0.2, bad, 0);
    run.runState(2);
    EXPECT_EQ(2, run.memory.state) << "no transition on a held target";
    EXPECT_EQ(V(-0.005, 0.11, -0.3), run.memory.left);
    EXPECT_EQ(V(-0.005, 0, -0.3), run.memory.right);
    EXPECT_EQ(V(-0.005, 0.11, -0.3), run.body.solvedTargets[-1]);
    expectAllFinite(run.body);

    // Once the ball's y is finite again the left target follows it, here 0.04 within the limits.
    run.body.ballPosition = V(0.2, 0.04, 0);  // the estimate is back
    run.runState(2);
    EXPECT_EQ(V(0, 0.04, -0.28), run.memory.left);
  }
}

TEST(KickNonFinite, AKickDoesNotCaptureANonFiniteBall)
{
  KickRunner run(KickTables::kickLeft());
  // A previously captured ball must survive a non-finite estimate; state 0 stays put but the
  // stance drive still sends all twelve commands.
  run.memory.ball = V(0.3, 0.1, 0);
  run.body.ballPosition = V(nan, nan, nan);
  run.place(V(-0.005, 0.12, -0.33), V(-0.005, 0, -0.33));
  run.runState(0);
  EXPECT_EQ(0, run.memory.state);
  EXPECT_EQ(V(0.3, 0.1, 0), run.memory.ball);
  EXPECT_EQ(12u, run.body.commands.size()) << "the stance is still driven";
  expectAllFinite(run.body);
}

TEST(KickNonFinite, ImpulsesNeedNoEstimate)
{
  KickRunner run(KickTables::strongKickLeft());
  run.body.ballPosition = V(nan, nan, nan);
  // Even with drive mode 2 in force and no ball estimate, impulse state 7 advances to 8 with its
  // five commands only.
  run.memory.mode = 2;
  run.runState(7);
  EXPECT_EQ(8, run.memory.state);
  EXPECT_EQ(5u, run.body.commands.size());
  expectAllFinite(run.body);
}

TEST(KickNonFinite, ATargetFromACustomStateIsHeldWithItsState)
{
  KickSequence s;
  s.drive = KickDrive::gain(200);
  // The custom row sets a target from the ball and jumps to state 5; with an infinite ball both
  // effects are dropped together, so state stays 0 and right keeps its old value.
  s.rows = {kickCustom(0, [](KickContext &c) {
    c.memory.right = c.ball();
    c.memory.state = 5;
  })};
  KickRunner run(s);
  run.memory.right = V(0, -0.05, -0.3);
  run.body.ballPosition = V(inf, 0, 0);
  run.runState(0);
  EXPECT_EQ(0, run.memory.state);
  EXPECT_EQ(V(0, -0.05, -0.3), run.memory.right);
  expectAllFinite(run.body);
}

// ---- drives --------------------------------------------------------------------------------

TEST(KickDrives, EachDriveCommandsItsLawInItsOrder)
{
  // The first joint depends on the drive and the points: sole gain and scaled drives start at
  // LLEG1, ankle drives at RLEG1, and a gain limited to one leg sends six commands instead of
  // twelve.
  struct Case
  {
    KickPoints points;
    KickDrive drive;
    Kind kind;
    int firstJoint;
    std::size_t count;
  } const cases[] = {
    {KickPoints::Sole, KickDrive::gain(300), Kind::Target, Types::LLEG1, 12},
    {KickPoints::Ankle, KickDrive::gain(100), Kind::Target, Types::RLEG1, 12},
    {KickPoints::Ankle, KickDrive::gain(300, KickLegs::Right), Kind::Target, Types::RLEG1, 6},
    {KickPoints::Ankle, KickDrive::gain(250, KickLegs::Left), Kind::Target, Types::LLEG1, 6},
    {KickPoints::Ankle, KickDrive::approach(), Kind::Approach, Types::RLEG1, 12},
    {KickPoints::Ankle, KickDrive::follow(), Kind::Follow, Types::RLEG1, 12},
    {KickPoints::Sole, KickDrive::scaled(1.5), Kind::Velocity, Types::LLEG1, 12},
  };
  for (auto const &c : cases)
  {
    KickSequence s;
    s.points = c.points;
    s.drive = c.drive;
    s.rows = {kickTarget(0, V(0.01, 0.05, -0.3), V(0.02, -0.05, -0.31), 0.01, 1)};
    KickRunner run(s);
    run.runState(0);
    ASSERT_EQ(c.count, run.body.commands.size());
    EXPECT_EQ(c.firstJoint, run.body.commands[0].joint);
    for (auto const &cmd : run.body.commands)
    {
      EXPECT_EQ(c.kind, cmd.kind);
      if (c.kind == Kind::Target)
      {
        // Each gain command carries the drive's own factor as its gain.
        EXPECT_EQ(c.drive.factor, cmd.gain);
      }
    }
  }
}

TEST(KickDrives, TheSoleDrivesTurnTheFeetByTheirRotations)
{
  KickRunner run(KickTables::frontKickAimLeft());
  run.runState(1);
  // Exact equality shows the left sole rotation reaches the solve unchanged, while the right foot
  // is solved with no rotation.
  EXPECT_EQ(V(0.12279089419480906, 0, 0.2455817883896181), run.body.solvedRotations[-1]);
  EXPECT_EQ(V::Zero(), run.body.solvedRotations[+1]);
}

// ---- mirroring ---------------------------------------------------------------------------

TEST(KickMirror, JointsAndSignsMirrorBothWays)
{
  // For every joint, mirroring twice gives the joint back, and a joint and its mirror share the
  // same sign.
  for (int j = 0; j < Types::NJOINTS; ++j)
  {
    EXPECT_EQ(j, mirrorJoint(mirrorJoint(j)));
    EXPECT_EQ(mirrorSign(j), mirrorSign(mirrorJoint(j)));
  }
  EXPECT_EQ(Types::RLEG4, mirrorJoint(Types::LLEG4));
  EXPECT_EQ(Types::LARM2, mirrorJoint(Types::RARM2));
  EXPECT_EQ(-1.0, mirrorSign(Types::LLEG1));
  EXPECT_EQ(1.0, mirrorSign(Types::RLEG3));
}

}  // namespace
