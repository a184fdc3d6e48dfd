/*
 * Builds seventeen further kick tables, each handed out once by a KickTablesFurther accessor. Some
 * are plain row tables. Others send their states to a KickAction that runs a KickSteps list
 * through runKickStep: each step assigns foot-target coordinates, commands joints, watches joint
 * angles, waits until targets or joints are near, and may abort to another state when a ball,
 * target or clock bound holds. Every kick keeps its per-kick values in KickMemory (targets, start
 * points, captured ball, solutions, follow side and flags). beforeRestart hooks fill that memory
 * on the first call, and the ikKick hooks update it from the ball. Diagnostic sequences print
 * state numbers and measured points to standard output.
 */
#include "motion/KickTablesFurther.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "model/Types.h"
#include "motion/KickSteps.h"

namespace {

using dovu::Types;
using V = Eigen::Vector3d;

// Taken from kickM, the same constant that KickTables uses, so both files command the same full
// speed.
constexpr double M = kickM;

// Declared as int because the code addresses a leg's joints as offsets from its first index (kick
// + 2, LLEG1 + i, RLEG1 + i).
constexpr int LLEG1 = Types::LLEG1, LLEG2 = Types::LLEG2, LLEG3 = Types::LLEG3, LLEG4 = Types::LLEG4,
              LLEG5 = Types::LLEG5, LLEG6 = Types::LLEG6;
constexpr int RLEG1 = Types::RLEG1, RLEG2 = Types::RLEG2, RLEG3 = Types::RLEG3, RLEG4 = Types::RLEG4,
              RLEG5 = Types::RLEG5, RLEG6 = Types::RLEG6;
constexpr int LARM1 = Types::LARM1, RARM1 = Types::RARM1;

// ---- shared pieces -----------------------------------------------------------------

/// The restart rule's outcome for this call, for the sequences that print
/// their state number after it (the engine applies the same rule next).
int stateAfterRestart(KickContext &c)
{
  // Example: at time 5.30 with a lastTime of 5.15 the gap is 0.15 > 0.1, so firstState is
  // returned. With a lastTime of 5.25 the current memory.state is returned, and a gap of exactly
  // 0.1 also keeps the state.
  return c.body.time() - c.memory.lastTime > 0.1 ? c.sequence.firstState : c.memory.state;
}

/// A 3-vector as the diagnostics print it: one coordinate per line, four
/// significant digits, a precision the stream keeps for what follows.
void printPoint(Eigen::Vector3d const &v)
{
  // Set on std::cout as well, so numbers printed later through cout, such as
  // followRightForceCentre's y, also show four significant digits.
  std::cout.precision(4);
  // Eigen writes a column vector with one coefficient per line. Formatting into a string first
  // lets each line be written and flushed separately.
  std::ostringstream text;
  text.precision(4);
  text << v;
  // Each line flushed, as every diagnostic line of the kicks is.
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);)
    std::cout << line << std::endl;
}

/// Targets (and start points) of a sequence that takes them from the
/// measured points in its first call.
void takeMeasuredOnFirstCall(KickContext &c, bool startPoints)
{
  // Runs only while memory.started is false, then sets it, so later calls leave the targets alone.
  // The feet therefore begin from their measured points rather than from fixed ones.
  KickMemory &m = c.memory;
  if (m.started)
    return;
  m.started = true;
  m.left = c.measuredLeft;
  m.right = c.measuredRight;
  // Start points are what the toStart assignments read. altKick records them here, while
  // kickVariantB and kickSequencePrintTest do not.
  if (startPoints)
  {
    m.leftStart = c.measuredLeft;
    m.rightStart = c.measuredRight;
  }
}

bool captureBall(KickContext &c)
{
  // A non-finite ball leaves memory.ball unchanged and returns false, as in the KickTables
  // version.
  V const &b = c.ball();
  if (!b.allFinite())
    return false;
  c.memory.ball = b;
  return true;
}

/// The forward kicks' rule: v, replaced by loValue below lo and by hiValue above hi.
double replaced(double v, double lo, double loValue, double hi, double hiValue)
{
  // hi is checked first. Example with forwardKick's values: v 0.2275 is above 0.18 and gives 0.03,
  // v -0.0225 is below -0.01 and gives -0.03, and v 0.0775 stays as it is.
  if (v > hi)
    return hiValue;
  if (v < lo)
    return loValue;
  return v;
}

// Coordinates of the two targets.
KickCoordinate const Lx{KickFoot::Left, 0}, Ly{KickFoot::Left, 1}, Lz{KickFoot::Left, 2};
// Indices 0, 1 and 2 select x, y and z of the left or right target. Lx also fills the coordinate
// slot of the ball and clock bounds below.
KickCoordinate const Rx{KickFoot::Right, 0}, Ry{KickFoot::Right, 1}, Rz{KickFoot::Right, 2};

// Builders for the five KickAssign kinds. toStart passes 0 because its kind takes the recorded
// start point rather than a given value.
KickAssign set(KickCoordinate at, double v) { return {at, KickAssign::Value, v}; }
KickAssign add(KickCoordinate at, double v) { return {at, KickAssign::Add, v}; }
KickAssign fromBall(KickCoordinate at, double v) { return {at, KickAssign::Ball, v}; }
KickAssign addBall(KickCoordinate at, double v) { return {at, KickAssign::AddBall, v}; }
KickAssign toStart(KickCoordinate at) { return {at, KickAssign::Start, 0}; }

// Six assignments, three for each foot, so a single step sets both targets.
std::vector<KickAssign> setFeet(V const &left, V const &right)
{
  return {set(Lx, left.x()), set(Ly, left.y()), set(Lz, left.z()),
          set(Rx, right.x()), set(Ry, right.y()), set(Rz, right.z())};
}

// A test on one coordinate with its own tolerance. allNear repeats it over all six coordinates.
KickCoordinateTest near(KickCoordinate at, double tolerance) { return {at, tolerance}; }

std::vector<KickCoordinateTest> allNear(double tolerance)
{
  return {near(Lx, tolerance), near(Ly, tolerance), near(Lz, tolerance),
          near(Rx, tolerance), near(Ry, tolerance), near(Rz, tolerance)};
}

// Ball bounds give the ball's axis in the third field, target bounds give the coordinate, and the
// clock bound gives only a value.
KickBound ballAtMost(int axis, double v) { return {{KickQuantity::Ball, Lx, axis}, KickBound::AtMost, v}; }
KickBound ballAtLeast(int axis, double v) { return {{KickQuantity::Ball, Lx, axis}, KickBound::AtLeast, v}; }
KickBound targetAtMost(KickCoordinate at, double v) { return {{KickQuantity::Target, at, 0}, KickBound::AtMost, v}; }
KickBound targetAtLeast(KickCoordinate at, double v) { return {{KickQuantity::Target, at, 0}, KickBound::AtLeast, v}; }
KickBound clockAbove(double v) { return {{KickQuantity::Clock, Lx, 0}, KickBound::Above, v}; }

/// Out of the strict window lo < ball.y < hi, 0 < ball.x < 0.25.
std::vector<KickBound> outsideBallWindow(double lo, double hi)
{
  // Example with stepKickA's (-0.08, 0.06): a ball y of -0.1 or 0.07, or a ball x of 0 or 0.3,
  // makes one of these bounds hold.
  return {ballAtMost(1, lo), ballAtLeast(1, hi), ballAtMost(0, 0), ballAtLeast(0, 0.25)};
}

KickWatch watch(int joint, bool atLeast, double threshold, bool degrees, std::vector<KickCommand> commands,
                int next = kickStay)
{
  // next defaults to kickStay, so a watch that fires changes only the commands unless a state is
  // given.
  return {joint, atLeast, threshold, degrees, std::move(commands), next};
}

// A row that hands its state to action, with the drive that runs alongside it.
KickRow custom(int state, KickAction action, KickDrive drive) { return kickCustom(state, action).withDrive(drive); }

/// A sequence on sole targets from state 0, driven with this gain where a
/// row names no other drive.
KickSequence soleSequence(char const *name, double gain)
{
  // Unlike the KickTables helper, this one leaves compare and restartClearsRotations at their
  // KickSequence defaults.
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Sole;
  s.firstState = 0;
  s.drive = KickDrive::gain(gain);
  return s;
}

/// A mode-driven sequence on ankle targets, compared strictly.
KickSequence strictModeSequence(char const *name, int firstState, std::array<KickDrive, 4> const &modes)
{
  // The whole modes array is given, so every mode's drive is stated here.
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Ankle;
  s.compare = KickCompare::Strict;
  s.firstState = firstState;
  s.modeDriven = true;
  s.modes = modes;
  return s;
}

// ---- footPlacementTest ---------------------------------------------------------------

/// The right foot's target y follows its force centre; both are printed.
bool followRightForceCentre(KickContext &c)
{
  // +1 selects the right side, as it does in the solveLegIKWithOffset and solveAnkleIK calls of
  // this file.
  V const centre = c.body.footForceCenter(+1);
  printPoint(centre);
  // Only y follows the force centre. Example: a centre y of -0.05 gives -0.055, while x and z keep
  // state 2's values.
  c.memory.right.y() = -0.005 + centre.y();
  std::cout << "vEve" << c.memory.right.y() << std::endl;
  return true;
}

KickSequence makeFootPlacementTest()
{
  // Gain 300 except for state 0, which uses a scaled drive. State 2 names itself as next, so the
  // test stays there and keeps following the force centre.
  KickSequence s = soleSequence("footPlacementTest", 300);
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.36), V(-0.005, -0.055, -0.36), 0.005, 1).withDrive(KickDrive::scaled(1)),
    kickTarget(1, V(-0.005, 0.11, -0.36), V(-0.005, -0.02, -0.36), 0.005, 2),
    kickTarget(2, V(-0.005, 0.11, -0.32999999999999996), V(-0.005, 0, -0.36), 0.005, 2)
      .withRule(followRightForceCentre),
  };
  return s;
}

// ---- forwardKick, forwardKickMirror ------------------------------------------------------

bool forwardKickRightBehindBall(KickContext &c)
{
  V const &b = c.memory.ball;
  // Examples for x: a ball x of 0.35 gives 0.2275, which is above 0.18, so 0.03. A ball x of 0.1
  // gives -0.0225, so -0.03. A ball x of 0.2 gives 0.0775.
  double const x = replaced(b.x() - 0.1225, -0.01, -0.03, 0.18, 0.03);
  // A ball y outside [-0.2, 0.15] puts the foot at -0.15 instead of following. Example: a ball y
  // of 0.2 gives -0.15, and a ball y of -0.05 gives -0.05.
  double const y = b.y() > 0.15 || b.y() < -0.2 ? -0.15 : b.y();
  c.memory.right = V(x, y, -0.277);
  return true;
}

bool forwardKickMirrorLeftBehindBall(KickContext &c)
{
  V const &b = c.memory.ball;
  double const x = replaced(b.x() - 0.124, -0.01, -0.03, 0.18, 0.03);
  // The mirror uses its own limits: a ball y outside [-0.001, 0.2] gives 0.15, and the x offset is
  // 0.124.
  double const y = b.y() > 0.2 || b.y() < -0.001 ? 0.15 : b.y();
  c.memory.left = V(x, y, -0.277);
  return true;
}

/// The swing of the leg whose first joint is `kick` over the support leg
/// whose first joint is `support`, until the kicking hip pitch reaches -70
/// degrees.
KickSteps forwardSwingSteps(int kick, int support)
{
  // The same offsets on either leg serve both sides. Of the three watches, support + 3 passing the
  // first threshold stops RLEG5 and LLEG5 on both legs, and passing the second stops support + 2
  // and + 3. kick + 2 falling to the last threshold stops the swing and moves to state 10.
  // Thresholds are radians because degrees is false.
  return {
    kickStep(9)
      .commanding({kickVelocity(kick + 2, -M), kickVelocity(kick + 3, -M), kickVelocity(kick + 4, M),
                   kickVelocity(support + 2, M), kickVelocity(support + 3, M), kickVelocity(support + 4, -M)})
      .watching(watch(support + 3, true, 0.5759586531581288, false, {kickVelocity(RLEG5, 0), kickVelocity(LLEG5, 0)}))
      .watching(watch(support + 3, true, 0.6981317007977318, false,
                      {kickVelocity(support + 2, 0), kickVelocity(support + 3, 0)}))
      .watching(watch(kick + 2, false, -1.2217304763960306, false,
                      {kickVelocity(kick, 0), kickVelocity(kick + 2, 0), kickVelocity(kick + 3, 0)}, 10)),
  };
}

KickSteps const &forwardKickSteps()
{
  // The right leg swings over the left leg as support. The table is built once.
  static KickSteps const steps = forwardSwingSteps(RLEG1, LLEG1);
  return steps;
}

KickSteps const &forwardKickMirrorSteps()
{
  static KickSteps const steps = forwardSwingSteps(LLEG1, RLEG1);
  return steps;
}

// Adapters with the KickAction signature, so that a custom row can run a shared KickSteps table.
void forwardKickStep(KickContext &c) { runKickStep(forwardKickSteps(), c); }
void forwardKickMirrorStep(KickContext &c) { runKickStep(forwardKickMirrorSteps(), c); }

KickSequence makeForwardKick()
{
  // Gain 250, with state 0 at gain 140. Capturing the ball when state 0 is reached fixes it for
  // state 1's rule, which replaces the zero right point.
  KickSequence s = soleSequence("forwardKick", 250);
  // Rows: state 2 is one velocity state, states 3-7 hold RLEG5 at M, and state 8 has no commands.
  // State 9 hands control to the swing steps with no drive, and states 10 and 11 bring the feet
  // back.
  s.rows = {
    kickTarget(0, V(-0.005, 0, -0.35), V(-0.005, -0.14, -0.35), 0.01, 1)
      .withDrive(KickDrive::gain(140))
      .whenReached(captureBall),
    kickTarget(1, V(-0.005, 0, -0.36), V::Zero(), 0.01, 2).withRule(forwardKickRightBehindBall),
    kickImpulse(2, 2, 3, {{RLEG5, M}, {RLEG6, -M}, {LLEG4, M}, {LLEG5, -M}}),
    kickImpulse(3, 7, 8, {{RLEG5, M}}),
    kickImpulse(8, 8, 9, {}),
    custom(9, forwardKickStep, KickDrive::none()),
    kickTarget(10, V(0.005, 0, -0.36), V(-0.005, -0.14, -0.35), 0.01, 11),
    kickFinal(11, V(0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.01, 0),
  };
  return s;
}

KickSequence makeForwardKickMirror()
{
  // The left-leg counterpart of forwardKick, written out with its own behind-ball rule and swing
  // steps.
  KickSequence s = soleSequence("forwardKickMirror", 250);
  s.rows = {
    kickTarget(0, V(-0.005, 0.14, -0.35), V(-0.005, 0, -0.35), 0.01, 1)
      .withDrive(KickDrive::gain(140))
      .whenReached(captureBall),
    kickTarget(1, V::Zero(), V(-0.005, 0, -0.36), 0.01, 2).withRule(forwardKickMirrorLeftBehindBall),
    kickImpulse(2, 2, 3, {{LLEG5, M}, {LLEG6, M}, {RLEG4, M}, {RLEG5, -M}}),
    kickImpulse(3, 7, 8, {{LLEG5, M}}),
    kickImpulse(8, 8, 9, {}),
    custom(9, forwardKickMirrorStep, KickDrive::none()),
    kickTarget(10, V(0.005, 0.14, -0.35), V(-0.005, 0, -0.36), 0.01, 11),
    kickFinal(11, V(0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.01, 0),
  };
  return s;
}

// ---- stepKickA, stepKickB ----------------------------------------------------------------

/// Stop the walk, bring both feet to the stance at this height (recording
/// the start points), then the kick's own steps.
KickSteps afterStance(double height, KickSteps const &own)
{
  // Step -1 stops the walk and goes to 0. Step 0 sets both feet to x -0.03499, y ±0.055 at this
  // height, goes to 1 once all six coordinates are within 0.001, and captures the start points.
  KickSteps s = {
    kickStep(-1).stoppingWalk(0),
    kickStep(0)
      .assigning(setFeet(V(-0.03499, 0.055, height), V(-0.03499, -0.055, height)))
      .whenNear(allNear(0.001), 1)
      .capturingStart(),
  };
  // The kick's own steps follow, numbered from 1.
  s.insert(s.end(), own.begin(), own.end());
  return s;
}

KickSteps const &stepKickASteps()
{
  // Built once inside a lambda so that the four approach steps can share one window vector.
  static KickSteps const steps = [] {
    // A ball y at most -0.08 or at least 0.06, or a ball x at most 0 or at least 0.25, aborts
    // steps 1-4.
    std::vector<KickBound> const window = outsideBallWindow(-0.08, 0.06);
    // Step 1 sets Ly to 0 and then adds 0.03 to Rz. Steps 2 and 3 bring Ry and then Rx to values
    // taken with the ball, and step 5 swings until RLEG2 reaches 3 degrees. Steps 6, 7 and 8
    // return Ry, then Rx and Rz, then Ly to the start points, and the aborts go to 9, 7 or 6.
    return afterStance(-0.27, {
      kickStep(1).abortTo(9, window).assigning({set(Ly, 0)}).whenNear({near(Ly, 0.005)}, 2).thenAssigning({add(Rz, 0.03)}),
      kickStep(2).abortTo(7, window).whenNear({near(Rz, 0.005)}, 3).thenAssigning({addBall(Ry, -0.03)}),
      kickStep(3).abortTo(6, window).whenNear({near(Ry, 0.02)}, 4).thenAssigning({addBall(Rx, -0.02)}),
      kickStep(4).abortTo(7, window).whenNear({near(Rx, 0.02)}, 5),
      kickStep(5)
        .commanding({kickScaled(RLEG1, 50), kickScaled(RLEG3, -50), kickScaled(RLEG6, 350), kickScaled(RLEG2, 350)})
        .watching(watch(RLEG2, true, 3, true, {kickScaled(RLEG6, 0), kickScaled(RLEG2, 0)}, 6)),
      kickStep(6).assigning({toStart(Ry)}).whenNear({near(Ry, 0.001)}, 7),
      kickStep(7).assigning({toStart(Rx), toStart(Rz)}).whenNear({near(Rx, 0.001), near(Rz, 0.001)}, 8),
      kickStep(8).assigning({toStart(Ly)}).whenNear({near(Ly, 0.001)}, 9),
    });
  }();
  return steps;
}

KickSteps const &stepKickBSteps()
{
  static KickSteps const steps = [] {
    // The window is the mirror of stepKickA's: a ball y at most -0.06 or at least 0.08.
    std::vector<KickBound> const window = outsideBallWindow(-0.06, 0.08);
    // The same chain on the left foot, with a third abortTo argument of true in steps 1 and 2. Its
    // swing ends when LLEG2 is at most -10 degrees, where stepKickA watches RLEG2 reaching 3.
    return afterStance(-0.27, {
      kickStep(1)
        .abortTo(9, window, true)
        .assigning({set(Ry, 0)})
        .whenNear({near(Ry, 0.005)}, 2)
        .thenAssigning({add(Lz, 0.03)}),
      kickStep(2).abortTo(7, window, true).whenNear({near(Lz, 0.005)}, 3).thenAssigning({addBall(Ly, 0.03)}),
      kickStep(3).abortTo(6, window).whenNear({near(Ly, 0.02)}, 4).thenAssigning({addBall(Lx, -0.02)}),
      kickStep(4).abortTo(7, window).whenNear({near(Lx, 0.02)}, 5),
      kickStep(5)
        .commanding({kickScaled(LLEG1, 50), kickScaled(LLEG3, -50), kickScaled(LLEG6, -350), kickScaled(LLEG2, -350)})
        .watching(watch(LLEG2, false, -10, true, {kickScaled(LLEG6, 0), kickScaled(LLEG2, 0)}, 6)),
      kickStep(6).assigning({toStart(Ly)}).whenNear({near(Ly, 0.001)}, 7),
      kickStep(7).assigning({toStart(Lx), toStart(Lz)}).whenNear({near(Lx, 0.001), near(Lz, 0.001)}, 8),
      kickStep(8).assigning({toStart(Ry)}).whenNear({near(Ry, 0.001)}, 9),
    });
  }();
  return steps;
}

void stepKickAStep(KickContext &c) { runKickStep(stepKickASteps(), c); }
void stepKickBStep(KickContext &c) { runKickStep(stepKickBSteps(), c); }

/// The step kicks' and alternative kicks' rows: every state but the last is
/// a step; the drive by state.
KickSequence makeStepSequence(char const *name, KickAction step, std::vector<KickDrive> const &drives)
{
  // States -1 to 8 all call step, and state 9 ends with -1. drives must hold at least nine
  // entries, one for each state from 0 to 8, and state -1 runs with no drive.
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Ankle;
  s.firstState = -1;
  s.drive = KickDrive::approach();
  s.rows.push_back(custom(-1, step, KickDrive::none()));
  for (int state = 0; state < 9; ++state)
    s.rows.push_back(custom(state, step, drives[static_cast<std::size_t>(state)]));
  s.rows.push_back(kickEnd(9, -1));
  return s;
}

KickSequence makeStepKick(char const *name, KickAction step)
{
  KickDrive const a = KickDrive::approach(), f = KickDrive::follow(), n = KickDrive::none();
  // Approach for states 0-1 and 6-8, follow for 2-4, and none for the swing state 5, whose step
  // sends its own joint commands.
  return makeStepSequence(name, step, {a, a, f, f, f, n, a, a, a});
}

// ---- strongKickTestA, B, C -------------------------------------------------------------------

void printStateNumber(KickContext &c) { std::cout << stateAfterRestart(c) << std::endl; }

bool printRightAnkle(KickContext &c)
{
  // Prints the measured right point, not the target, each time the rule runs.
  printPoint(c.measuredRight);
  return true;
}

/// The kicking foot's y follows the ball within [0.03, 0.11].
bool strongKickTestALeftToBall(KickContext &c)
{
  // Examples: a ball y of 0.0 gives 0.03, 0.07 gives 0.07, and 0.2 gives 0.11. A non-finite ball
  // returns false and leaves the target unchanged.
  V const &b = c.ball();
  if (!b.allFinite())
    return false;
  c.memory.left.y() = b.y() < 0.03 ? 0.03 : (b.y() > 0.11 ? 0.11 : b.y());
  return true;
}

void appendRows(KickSequence &s, std::vector<KickRow> const &rows)
{
  // Appends after the rows already present, so callers must set the opening rows first.
  s.rows.insert(s.rows.end(), rows.begin(), rows.end());
}

KickSequence strongKickTestBase(char const *name, int firstState)
{
  // Modes 0 and 3 have no drive, and modes 1 and 2 use gain 100.
  return strictModeSequence(name, firstState,
                            {{KickDrive::none(), KickDrive::gain(100), KickDrive::gain(100), KickDrive::none()}});
}

/// The velocity states 3-18 of strongKickTestA (shifted by strongKickTestC).
std::vector<KickRow> strongKickTestAVelocityRows()
{
  // Every row is marked scaledUnit. Row 4 (states 4-9) switches to mode 0, and kickPose(18, -1)
  // closes the kick.
  return {
    kickImpulse(3, 3, 4, {{RLEG3, 350}, {RLEG4, 50}, {RLEG5, 350}}).scaledUnit(),
    kickImpulse(4, 9, 10, {{LLEG3, -200}, {LLEG4, 300}, {LLEG5, 300}, {RLEG3, 25}, {RLEG5, -40}})
      .scaledUnit()
      .withMode(0),
    kickImpulse(10, 10, 11,
                {{RLEG3, 400}, {RLEG5, -400}, {RLEG4, 400}, {LLEG1, 400}, {LLEG3, 400}, {LLEG4, 400}, {LLEG5, 0}})
      .scaledUnit(),
    kickImpulse(11, 11, 12,
                {{RLEG3, 400}, {RLEG5, -400}, {RLEG4, 400}, {LLEG1, 400}, {LLEG3, 400}, {LLEG4, 400}, {LLEG5, 400}})
      .scaledUnit(),
    kickImpulse(12, 12, 13,
                {{RLEG3, 400}, {RLEG5, -400}, {RLEG4, 400}, {LLEG1, -150}, {LLEG3, -400}, {LLEG4, -400}, {LLEG5, -400}})
      .scaledUnit(),
    kickImpulse(13, 15, 16,
                {{RLEG3, 400}, {RLEG5, -400}, {RLEG4, 400}, {LLEG1, -400}, {LLEG3, -400}, {LLEG4, -400}, {LLEG5, -400}})
      .scaledUnit(),
    kickImpulse(16, 17, 18,
                {{RLEG3, -400}, {RLEG5, -400}, {RLEG4, -400}, {LLEG1, 400}, {LLEG3, 400}, {LLEG4, 400}, {LLEG5, 400}})
      .scaledUnit(),
    kickPose(18, -1),
  };
}

KickSequence makeStrongKickTestA()
{
  // beforeRestart prints the state that the restart rule will choose, and state 0 also prints the
  // measured right ankle.
  KickSequence s = strongKickTestBase("strongKickTestA", 0);
  s.beforeRestart = printStateNumber;
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.005, 1).withMode(2).withRule(printRightAnkle),
    kickTarget(1, V(-0.005, 0.11, -0.3), V(-0.005, 0, -0.3), 0.005, 2).withMode(2),
    kickTarget(2, V(0.03, 0, -0.28), V(-0.05, 0, -0.32), 0.005, 3).withMode(2).withRule(strongKickTestALeftToBall),
  };
  appendRows(s, strongKickTestAVelocityRows());
  return s;
}

/// The left-foot velocity states 7-19 of strongKickTestB, which kickVariantB
/// runs too.
std::vector<KickRow> leftKickVelocityRows()
{
  // A left-leg counterpart of strongKickTestA's velocity rows, placed four states later. Some
  // signs differ from a plain exchange of legs, and row 8 (states 8-13) switches to mode 0.
  return {
    kickImpulse(7, 7, 8, {{LLEG3, 350}, {LLEG4, 50}, {LLEG5, 350}}).scaledUnit(),
    kickImpulse(8, 13, 14, {{RLEG3, -200}, {RLEG4, 300}, {RLEG5, 300}, {LLEG3, 25}, {LLEG5, -40}})
      .scaledUnit()
      .withMode(0),
    kickImpulse(14, 14, 15,
                {{LLEG3, 400}, {LLEG5, -400}, {LLEG4, 400}, {RLEG1, -400}, {RLEG3, 400}, {RLEG4, 400}, {RLEG5, 0}})
      .scaledUnit(),
    kickImpulse(15, 15, 16,
                {{LLEG3, -400}, {LLEG5, -400}, {LLEG4, 400}, {RLEG1, -400}, {RLEG3, 400}, {RLEG4, 400}, {RLEG5, 400}})
      .scaledUnit(),
    kickImpulse(16, 16, 17,
                {{LLEG3, 400}, {LLEG5, -400}, {LLEG4, 400}, {RLEG1, -150}, {RLEG3, -400}, {RLEG4, -400}, {RLEG5, -400}})
      .scaledUnit(),
    kickImpulse(17, 19, 20,
                {{LLEG3, 400}, {LLEG5, -400}, {LLEG4, 400}, {RLEG1, -400}, {RLEG3, -400}, {RLEG4, -400}, {RLEG5, -400}})
      .scaledUnit(),
  };
}

KickSequence makeStrongKickTestB()
{
  // States -1 to 6 are target rows under mode 2, except state 5, which runs under mode 1.
  // leftKickVelocityRows supplies 7-19, and the rows below add 20-22 and the pose at 23.
  KickSequence s = strongKickTestBase("strongKickTestB", 0);
  s.rows = {
    kickTarget(-1, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.005, 0).withMode(2),
    kickTarget(0, V(-0.035, 0.12, -0.3), V(-0.035, 0.005, -0.3), 0.005, 1).withMode(2),
    kickTarget(1, V(0.035, 0.12, -0.285), V(-0.035, 0.005, -0.3), 0.005, 2).withMode(2),
    kickTarget(2, V(0.035, 0.12, -0.3), V(-0.035, 0.005, -0.3), 0.005, 3).withMode(2),
    kickTarget(3, V(0.035, 0.055, -0.3), V(-0.035, -0.055, -0.3), 0.005, 4).withMode(2),
    kickTarget(4, V(-0.005, -0.005, -0.3), V(-0.075, -0.12, -0.3), 0.005, 5).withMode(2),
    kickTarget(5, V(-0.005, -0.005, -0.3), V(-0.075, -0.12, -0.27), 0.005, 6).withMode(1),
    kickTarget(6, V(-0.005, -0.005, -0.329), V(-0.075, -0.08, -0.2755), 0.005, 7).withMode(2),
  };
  appendRows(s, leftKickVelocityRows());
  s.rows.push_back(
    kickImpulse(20, 22, 23,
                {{LLEG3, -400}, {LLEG5, -400}, {LLEG4, -400}, {RLEG1, -400}, {RLEG3, 400}, {RLEG4, 400}, {RLEG5, 400}})
      .scaledUnit());
  s.rows.push_back(kickPose(23, -1));
  return s;
}

KickSequence makeStrongKickTestC()
{
  // Starts at -1, so the stance row runs first. States 0-6 are strongKickTestB's opening with the
  // feet exchanged.
  KickSequence s = strongKickTestBase("strongKickTestC", -1);
  s.rows = {
    kickTarget(-1, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.003, 0).withMode(2),
    kickTarget(0, V(-0.035, 0, -0.3), V(-0.035, -0.12, -0.3), 0.003, 1).withMode(2),
    kickTarget(1, V(-0.035, -0.003, -0.3), V(0.035, -0.12, -0.285), 0.005, 2).withMode(2),
    kickTarget(2, V(-0.035, -0.003, -0.3), V(0.035, -0.12, -0.3), 0.005, 3).withMode(2),
    kickTarget(3, V(-0.035, 0.055, -0.3), V(0.035, -0.055, -0.3), 0.005, 4).withMode(2),
    kickTarget(4, V(-0.075, 0.12, -0.3), V(-0.005, 0, -0.3), 0.005, 5).withMode(2),
    kickTarget(5, V(-0.085, 0.12, -0.27), V(-0.005, 0, -0.3), 0.005, 6).withMode(1),
    kickTarget(6, V(-0.075, 0.08, -0.2755), V(-0.005, 0.003, -0.329), 0.005, 7).withMode(2),
  };
  // States 7-22 run strongKickTestA's rows 3-18, four numbers later.
  for (KickRow row : strongKickTestAVelocityRows())
  {
    // Example: TestA's row (4, 9, next 10) becomes (8, 13, 14). The pose row at 18 becomes 22 but
    // keeps its next of -1, which is this sequence's first state.
    row.first += 4;
    row.last += 4;
    if (row.kind != KickRowKind::Pose)
      row.next += 4;
    s.rows.push_back(row);
  }
  return s;
}

// ---- kickSequenceTest ------------------------------------------------------------------------

void captureBallOnFirstCall(KickContext &c)
{
  // Captures the ball only while started is false. Row 0 later overwrites it through captureBall,
  // and a non-finite ball at that point leaves this first copy in place.
  if (c.memory.started)
    return;
  c.memory.started = true;
  c.memory.ball = c.ball();
}

bool kickSequenceTestLeftBehindBall(KickContext &c)
{
  V const &b = c.memory.ball;
  // No limits apply: a ball at (0.2, 0.04) gives (0.0775, 0.04, -0.3).
  c.memory.left = V(b.x() - 0.1225, b.y(), -0.3);
  return true;
}

KickSteps const &kickSequenceTestSteps()
{
  // Step 2 sets three joint targets at 200 and goes to 3 once RLEG4 is at most its threshold. Step
  // 3 swings LLEG1, LLEG3 and LLEG4 at -M and RLEG3 and RLEG4 at M. Its watches then set a target
  // for LLEG5, stop RLEG3 and RLEG4, and finally stop the swing and go to 4.
  static KickSteps const steps = {
    kickStep(2)
      .commanding({kickJointTarget(LLEG5, -0.2617993877991494, 200), kickJointTarget(RLEG4, 0.17453292519943295, 200),
                   kickJointTarget(RLEG5, -0.17453292519943295, 200)})
      .watching(watch(RLEG4, false, 0.20943951023931956, false, {}, 3)),
    kickStep(3)
      .commanding({kickJointTarget(RLEG5, -1.7453292519943295, 200), kickVelocity(LLEG1, -M), kickVelocity(LLEG3, -M),
                   kickVelocity(LLEG4, -M), kickVelocity(RLEG3, M), kickVelocity(RLEG4, M)})
      .watching(watch(LLEG3, false, 0, false, {kickJointTarget(LLEG5, 0.08726646259971647, 200)}))
      .watching(watch(RLEG4, true, 0.5235987755982988, false, {kickVelocity(RLEG3, 0), kickVelocity(RLEG4, 0)}))
      .watching(watch(LLEG3, false, -1.2217304763960306, false,
                      {kickVelocity(LLEG1, 0), kickVelocity(LLEG3, 0), kickVelocity(LLEG4, 0)}, 4)),
  };
  return steps;
}

void kickSequenceTestStep(KickContext &c) { runKickStep(kickSequenceTestSteps(), c); }

KickSequence makeKickSequenceTest()
{
  // Gain 200 throughout. States 2 and 3 both call kickSequenceTestStep, whose steps are numbered 2
  // and 3.
  KickSequence s = soleSequence("kickSequenceTest", 200);
  s.beforeRestart = captureBallOnFirstCall;
  s.rows = {
    kickTarget(0, V(-0.005, 0.14, -0.35), V(-0.005, 0, -0.35), 0.015, 1).whenReached(captureBall),
    kickTarget(1, V::Zero(), V(-0.005, 0, -0.36), 0.015, 2).withRule(kickSequenceTestLeftBehindBall),
    custom(2, kickSequenceTestStep, KickDrive::none()),
    custom(3, kickSequenceTestStep, KickDrive::none()),
    kickTarget(4, V(0.005, 0.14, -0.35), V(-0.005, 0, -0.35), 0.015, 5),
    kickFinal(5, V(0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.015, 0),
  };
  return s;
}

// ---- altKickA, altKickB ------------------------------------------------------------------------

void altKickFirstCall(KickContext &c) { takeMeasuredOnFirstCall(c, true); }

KickSteps const &altKickASteps()
{
  static KickSteps const steps = [] {
    // Step 1 sets Lx, Ly and Ry but waits only on Ly, then adds 0.05 to Rz. Step 2 takes Ry from
    // the ball, and steps 3 and 4 abort to 6 when a target or ball bound holds. Step 5 swings
    // until RLEG2 reaches 3 degrees, and steps 6, 7 and 8 return the right x and y, the right z,
    // and then the left foot.
    return afterStance(-0.3, {
      kickStep(1).assigning({set(Lx, -0.08), set(Ly, 0), set(Ry, -0.11)}).whenNear({near(Ly, 0.005)}, 2).thenAssigning({add(Rz, 0.05)}),
      kickStep(2).whenNear({near(Rz, 0.005)}, 3).thenAssigning({fromBall(Ry, -0.1)}),
      kickStep(3)
        .abortTo(6, {targetAtMost(Ry, -0.17), targetAtLeast(Ry, 0.07), ballAtMost(0, 0)})
        .whenNear({near(Ry, 0.02)}, 4)
        .thenAssigning({fromBall(Rx, -0.025)}),
      kickStep(4).abortTo(6, {targetAtLeast(Rx, 0.15), ballAtMost(0, 0)}).whenNear({near(Rx, 0.005)}, 5),
      kickStep(5)
        .commanding({kickScaledArgument(RLEG1, 0.015279000000000001), kickScaledArgument(RLEG6, 0.015279000000000001),
                     kickScaledArgument(RLEG2, 0.10695299999999999)})
        .watching(watch(RLEG2, true, 3, true, {kickScaledArgument(RLEG6, 0), kickScaledArgument(RLEG2, 0)}, 6)),
      kickStep(6).assigning({toStart(Rx), toStart(Ry)}).whenNear({near(Rx, 0.001), near(Ry, 0.001)}, 7, true),
      kickStep(7).assigning({toStart(Rz)}).whenNear({near(Rz, 0.001)}, 8),
      kickStep(8).assigning({toStart(Ly), toStart(Lx)}).whenNear({near(Ly, 0.001), near(Lx, 0.001)}, 9, true),
    });
  }();
  return steps;
}

KickSteps const &altKickBSteps()
{
  static KickSteps const steps = [] {
    // The left-foot counterpart, with the signs of the y values, the abort bounds and the swing
    // commands turned round.
    return afterStance(-0.3, {
      kickStep(1).assigning({set(Rx, -0.08), set(Ry, 0), set(Ly, 0.11)}).whenNear({near(Ry, 0.005)}, 2).thenAssigning({add(Lz, 0.05)}),
      kickStep(2).whenNear({near(Lz, 0.005)}, 3).thenAssigning({fromBall(Ly, 0.1)}),
      kickStep(3)
        .abortTo(6, {targetAtLeast(Ly, 0.17), targetAtMost(Ly, -0.07), ballAtMost(0, 0)})
        .whenNear({near(Ly, 0.02)}, 4)
        .thenAssigning({fromBall(Lx, -0.025)}),
      kickStep(4).abortTo(6, {targetAtLeast(Lx, 0.15), ballAtMost(0, 0)}).whenNear({near(Lx, 0.005)}, 5),
      kickStep(5)
        .commanding({kickScaledArgument(LLEG1, 0.015279000000000001), kickScaledArgument(LLEG6, -0.015279000000000001),
                     kickScaledArgument(LLEG2, -0.10695299999999999)})
        .watching(watch(LLEG2, false, -3, true, {kickScaledArgument(LLEG6, 0), kickScaledArgument(LLEG2, 0)}, 6)),
      kickStep(6).assigning({toStart(Lx), toStart(Ly)}).whenNear({near(Lx, 0.001), near(Ly, 0.001)}, 7, true),
      kickStep(7).assigning({toStart(Lz)}).whenNear({near(Lz, 0.001)}, 8),
      kickStep(8).assigning({toStart(Ry), toStart(Rx)}).whenNear({near(Ry, 0.001), near(Rx, 0.001)}, 9, true),
    });
  }();
  return steps;
}

void altKickAStep(KickContext &c) { runKickStep(altKickASteps(), c); }
void altKickBStep(KickContext &c) { runKickStep(altKickBSteps(), c); }

KickSequence makeAltKick(char const *name, KickAction step)
{
  KickDrive const a = KickDrive::approach(), n = KickDrive::none();
  // Unlike makeStepKick, every state except the swing state 5 runs the approach drive.
  KickSequence s = makeStepSequence(name, step, {a, a, a, a, a, n, a, a, a});
  // Records the measured targets and start points on the first call.
  s.beforeRestart = altKickFirstCall;
  return s;
}

// ---- kickVariantA --------------------------------------------------------------------------------

KickSequence makeKickVariantA()
{
  // Gain 200, with rotations cleared on restart and again by state 12.
  KickSequence s = soleSequence("kickVariantA", 200);
  s.restartClearsRotations = true;
  // Target rows 0-7 yaw the left foot at state 1, pitch the right foot at states 6 and 7, and
  // pitch the left foot at 7. Rows 8-11 are single-state velocity swings that include LARM1 and
  // RARM1. State 12 returns, and kickEnd(13, 0) ends the kick.
  s.rows = {
    kickTarget(0, V(-0.005, 0.11, -0.36), V(-0.005, 0, -0.37), 0.01, 1),
    kickTarget(1, V(-0.005, 0.11, -0.34), V(-0.005, 0, -0.37), 0.01, 2).rotate(LeftYaw, 0.5235987755982988),
    kickTarget(2, V(0.1, 0.11, -0.34), V(-0.005, 0, -0.36), 0.01, 3),
    kickTarget(3, V(0.1, 0.11, -0.36), V(-0.005, 0, -0.36), 0.01, 4),
    kickTarget(4, V(0.055, 0.055, -0.36), V(-0.055, -0.055, -0.36), 0.01, 5),
    kickTarget(5, V(0.04, 0.01, -0.36), V(-0.03, -0.11, -0.34), 0.01, 6),
    kickTarget(6, V(0.046252, 0.03, -0.36), V(0.005, -0.05, -0.31), 0.01, 7).rotate(RightPitch, 0.17453292519943295),
    kickTarget(7, V(0.11, 0.03, -0.35), V(0.07, -0.05, -0.3), 0.01, 8)
      .rotate(RightPitch, 0.4363323129985824)
      .rotate(LeftPitch, -0.3490658503988659),
    kickImpulse(8, 8, 9, {{LARM1, M}, {RARM1, M}, {LLEG1, -M}, {RLEG1, -M}, {RLEG3, -M}, {RLEG4, -M}, {RLEG5, -M}}),
    kickImpulse(9, 9, 10,
                {{LARM1, M}, {RARM1, M}, {LLEG1, -M}, {LLEG3, M}, {LLEG4, M}, {LLEG5, -M}, {RLEG1, -M}, {RLEG3, -M},
                 {RLEG4, -M}, {RLEG5, -M}}),
    kickImpulse(10, 10, 11, {{LARM1, -M}, {RARM1, -M}, {LLEG1, M}, {RLEG1, M}, {RLEG3, M}, {RLEG4, M}}),
    kickImpulse(11, 11, 12,
                {{LARM1, -M}, {RARM1, -M}, {LLEG1, M}, {LLEG3, -M}, {LLEG4, -M}, {LLEG5, M}, {RLEG1, M}, {RLEG3, M},
                 {RLEG4, M}}),
    kickTarget(12, V(-0.005, 0.11, -0.36), V(-0.005, 0, -0.37), 0.01, 13).clearingRotations(),
    kickEnd(13, 0),
  };
  return s;
}

// ---- kickVariantB ----------------------------------------------------------------------------------

void kickVariantBFirstCall(KickContext &c) { takeMeasuredOnFirstCall(c, false); }

KickSequence makeKickVariantB()
{
  // Mode 1 follows, mode 2 uses gain 250, and modes 0 and 3 have no drive. The first call takes
  // the measured targets but not the start points.
  KickSequence s = strictModeSequence("kickVariantB", 0,
                                      {{KickDrive::none(), KickDrive::follow(), KickDrive::gain(250), KickDrive::none()}});
  s.beforeRestart = kickVariantBFirstCall;
  // States 20 and 21 have no row: they hold with the drive of the mode in
  // force (none since state 8); nothing leads to the pose of state 22.
  s.rows = {
    kickTarget(0, V(-0.035, 0.12, -0.3), V(-0.035, 0.01, -0.3), 0.01, 1).withMode(2),
    kickTarget(1, V(0.035, 0.12, -0.285), V(-0.035, 0.01, -0.3), 0.005, 2).withMode(2),
    kickTarget(2, V(0.035, 0.12, -0.3), V(-0.035, 0.01, -0.3), 0.005, 3).withMode(2),
    kickTarget(3, V(0.035, 0.055, -0.3), V(-0.035, -0.055, -0.3), 0.005, 4).withMode(2),
    kickTarget(4, V(-0.005, -0.01, -0.3), V(-0.075, -0.12, -0.3), 0.005, 5).withMode(2),
    kickTarget(5, V(-0.005, -0.01, -0.3), V(-0.075, -0.12, -0.27), 0.005, 6).withMode(1),
    kickTarget(6, V(-0.005, -0.01, -0.329), V(-0.075, -0.08, -0.2755), 0.005, 7).withMode(2),
  };
  appendRows(s, leftKickVelocityRows());
  s.rows.push_back(kickPose(22, 0));
  return s;
}

// ---- kneeKick ----------------------------------------------------------------------------------------

KickSteps const &kneeKickSteps()
{
  // Step 2 sets seven joint targets, RLEG4 at gain 70 and the others at 100, and goes to 3 once
  // LLEG4 reaches the watched angle.
  static KickSteps const steps = {
    kickStep(2)
      .commanding({kickJointTarget(LLEG4, 2.2689280275926285, 100), kickJointTarget(LLEG3, 1.5707963267948966, 100),
                   kickJointTarget(RLEG4, 0, 70), kickJointTarget(RLEG5, -0.5410520681182421, 100),
                   kickJointTarget(RLEG3, 0.8726646259971648, 100), kickJointTarget(LLEG6, 0, 100),
                   kickJointTarget(LLEG5, 0.08726646259971647, 100)})
      .watching(watch(LLEG4, true, 2.260201381332657, false, {}, 3)),
  };
  return steps;
}

void kneeKickStep(KickContext &c) { runKickStep(kneeKickSteps(), c); }

KickSequence makeKneeKick()
{
  // Gain 100. Rows 3-8 and 9-14 are six-state velocity holds, 15-17 are single states, and
  // kickPose(18, 1) closes the kick.
  KickSequence s = soleSequence("kneeKick", 100);
  s.rows = {
    kickTarget(0, V(-0.005, 0.11, -0.31), V(-0.005, 0, -0.31), 0.01, 1),
    kickTarget(1, V(0.022, 0.11, -0.27), V(-0.005, 0, -0.31), 0.01, 2),
    custom(2, kneeKickStep, KickDrive::none()),
    kickImpulse(3, 8, 9, {{LLEG5, M}, {RLEG5, M}, {RLEG4, M}, {RLEG3, M}, {LARM1, M}, {RARM1, M}}),
    kickImpulse(9, 14, 15, {{LARM1, M}, {RARM1, M}, {LLEG1, M}, {LLEG5, M}, {LLEG4, -M}, {LLEG3, -M}}),
    kickImpulse(15, 15, 16,
                {{LARM1, M}, {RARM1, M}, {RLEG1, M}, {RLEG3, M}, {RLEG5, M}, {LLEG1, M}, {LLEG5, M}, {LLEG4, -M},
                 {LLEG3, -M}}),
    kickImpulse(16, 16, 17,
                {{LARM1, M}, {RARM1, M}, {RLEG1, M}, {RLEG3, M}, {RLEG4, -M}, {RLEG5, M}, {LLEG1, M}, {LLEG5, M},
                 {LLEG4, -M}, {LLEG3, -M}}),
    kickImpulse(17, 17, 18,
                {{LARM1, -M}, {RARM1, -M}, {LLEG1, -M}, {RLEG3, M}, {RLEG1, M}, {LLEG4, M}, {LLEG3, M}, {LLEG5, M}}),
    kickPose(18, 1),
  };
  return s;
}

// ---- kickSequencePrintTest ---------------------------------------------------------------------------

/// The sole solver with this offset places the ankle itself on the target.
V const ankleOffset(-0.03, 0, 0.04);

void ankleThroughSoleSolver(KickContext &c, bool left, bool right, double gain)
{
  KickMemory &m = c.memory;
  if (left)
  {
    // Left side -1 with no rotation. Solution entries 1-6 become the targets of LLEG1 to LLEG6,
    // and entry 0 is not sent.
    c.body.solveLegIKWithOffset(m.leftSolution, -1, m.left, V::Zero(), ankleOffset);
    for (int i = 0; i < 6; ++i)
      c.body.setJointTarget(LLEG1 + i, m.leftSolution[static_cast<std::size_t>(i + 1)], gain);
  }
  if (right)
  {
    // Right side +1 with memory.rightRotation, filled the same way from RLEG1 on.
    c.body.solveLegIKWithOffset(m.rightSolution, +1, m.right, m.rightRotation, ankleOffset);
    for (int i = 0; i < 6; ++i)
      c.body.setJointTarget(RLEG1 + i, m.rightSolution[static_cast<std::size_t>(i + 1)], gain);
  }
}

// The two custom drives of kickSequencePrintTest: mode 2 drives both legs at 400, and mode 3
// drives only the right leg at 300.
void bothLegsGain400(KickContext &c) { ankleThroughSoleSolver(c, true, true, 400); }
void rightLegGain300(KickContext &c) { ankleThroughSoleSolver(c, false, true, 300); }

void kickSequencePrintTestBefore(KickContext &c)
{
  takeMeasuredOnFirstCall(c, false);
  // Flushed at once, as the cout diagnostic lines are flushed by endl.
  std::printf("i = %ld\n", static_cast<long>(stateAfterRestart(c)));
  std::fflush(stdout);
}

KickSteps const &kickSequencePrintTestSteps()
{
  // One step: the right target goes to (-0.005, -0.055, -0.29), LLEG2 and LLEG6 run at M, and the
  // right foot is given a yaw. The step has no wait and no watch.
  static KickSteps const steps = {
    kickStep(2)
      .assigning({set(Rx, -0.005), set(Ry, -0.055), set(Rz, -0.29)})
      .commanding({kickVelocity(LLEG2, M), kickVelocity(LLEG6, M)})
      .rotate(RightYaw, -1.5707963267948966),
  };
  return steps;
}

void kickSequencePrintTestStep(KickContext &c) { runKickStep(kickSequencePrintTestSteps(), c); }

KickSequence makeKickSequencePrintTest()
{
  // Modes 0 and 1 have no drive. The state 2 row names an empty KickDrive() together with mode 3.
  KickSequence s = strictModeSequence("kickSequencePrintTest", 0,
                                      {{KickDrive::none(), KickDrive::none(), KickDrive::customDrive(bothLegsGain400),
                                        KickDrive::customDrive(rightLegGain300, KickLegs::Right)}});
  s.beforeRestart = kickSequencePrintTestBefore;
  // State 2 holds; nothing leads to the end of state 21.
  s.rows = {
    kickTarget(0, V(-0.005, 0.095, -0.3), V(-0.005, -0.015, -0.3), 0.01, 1).withMode(2),
    kickTarget(1, V(-0.005, 0.105, -0.295), V(-0.005, -0.005, -0.31), 0.01, 2).withMode(2),
    custom(2, kickSequencePrintTestStep, KickDrive()).withMode(3),
    kickEnd(21, 0),
  };
  return s;
}

// ---- ikKickA, ikKickB --------------------------------------------------------------------------------

/// How the swinging foot's target follows the ball: per follow side (1, 2)
/// and coordinate, (ball + first) + second; z is a fixed height.
struct FollowRule
{
  KickFoot foot;
  double offsets[2][2][2];  // [side - 1][x or y][first, second]
  // The z that the following foot takes when its z flag is on.
  double height;
};

// For ikKickA's right foot: side 1 gives x = ball x + 0.05 and y = ball y - 0.1, and side 2 gives
// x = ball x + 0.09 and y = ball y + 0.15.
FollowRule const ikKickAFollow{KickFoot::Right, {{{0.08, -0.03}, {-0.1, 0}}, {{0.12, -0.03}, {0.15, 0}}}, -0.335};
// For ikKickB's left foot: side 1 gives x = ball x + 0.08 and y = ball y + 0.07, and side 2 gives
// x = ball x + 0.12 and y = ball y - 0.18.
FollowRule const ikKickBFollow{KickFoot::Left, {{{0.08, 0}, {0.1, -0.03}}, {{0.12, 0}, {-0.15, -0.03}}}, -0.335};

void follow(KickContext &c, FollowRule const &rule)
{
  KickMemory &m = c.memory;
  // On the first call, the targets and start points take the measured points even when no follow
  // side is set yet.
  if (!m.started)
  {
    m.started = true;
    m.left = m.leftStart = c.measuredLeft;
    m.right = m.rightStart = c.measuredRight;
  }
  // followSide 1 or 2 picks a triple of flags and a row of offsets. Any other value leaves the
  // targets as they are.
  int const side = m.followSide;
  if (side != 1 && side != 2)
    return;
  // Example: side 2 gives base 3, so followFlags 3, 4 and 5 control x, y and z.
  std::size_t const base = static_cast<std::size_t>(3 * (side - 1));
  bool const any = m.followFlags[base] || m.followFlags[base + 1] || m.followFlags[base + 2];
  if (!any)
    return;
  V const &b = c.ball();
  if (!b.allFinite())
    return;  // hold the targets
  V &target = rule.foot == KickFoot::Left ? m.left : m.right;
  // Points at this side's two [first, second] pairs.
  double const(*o)[2] = rule.offsets[side - 1];
  // Example with ikKickAFollow on side 1, a ball at (0.2, 0.0) and all flags set: the right target
  // becomes (0.25, -0.1, -0.335).
  if (m.followFlags[base])
    target.x() = b.x() + o[0][0] + o[0][1];
  if (m.followFlags[base + 1])
    target.y() = b.y() + o[1][0] + o[1][1];
  if (m.followFlags[base + 2])
    target.z() = rule.height;
}

void ikKickAFollowBall(KickContext &c) { follow(c, ikKickAFollow); }
void ikKickBFollowBall(KickContext &c) { follow(c, ikKickBFollow); }

void solveAnkles(KickContext &c)
{
  // Both legs are solved, with 0.0 as the last argument, and the results are kept in memory. Each
  // synchronising drive then sends only one leg.
  c.body.solveAnkleIK(c.memory.rightSolution, +1, c.memory.right, 0.0);
  c.body.solveAnkleIK(c.memory.leftSolution, -1, c.memory.left, 0.0);
}

void synchroniseRightLeg(KickContext &c)
{
  solveAnkles(c);
  // Drives the right leg from its solution. The left solution is computed but not sent here.
  synchronisedLegDrive(c.body, +1, c.memory.rightSolution);
}

void synchroniseLeftLeg(KickContext &c)
{
  solveAnkles(c);
  synchronisedLegDrive(c.body, -1, c.memory.leftSolution);
}

// Distinct bits, so settingFlags can take any combination of them.
constexpr int flagX = 1, flagY = 2, flagZ = 4;

/// Both feet back to their start points; the joints within tau end the kick.
KickStep ikKickReturnStep(double tau)
{
  // Mode 2, with every coordinate returned to its start point. The kick moves to 7 once the joints
  // are within tau.
  return kickStep(6)
    .withMode(2)
    .assigning({toStart(Lx), toStart(Ly), toStart(Lz), toStart(Rx), toStart(Ry), toStart(Rz)})
    .whenJointsNear(tau, 7);
}

/// The IK kicks' steps around the ones that differ: the side step (1), the
/// approach's aborts (3, 4) and the swing (5).
KickSteps ikKickSteps(double tau, KickStep const &sideStep, std::vector<KickBound> const &abort3,
                      std::vector<KickBound> const &abort4, KickStep const &swing)
{
  // Step -2 runs under mode 0 and stops the walk toward -1. Steps 2-4 run on follow side 1, and
  // step 2 turns on side 1's x and y flags. Steps 3 and 4 abort to 88, and the side step and swing
  // come from the caller.
  return {
    kickStep(-2).withMode(0).stoppingWalk(-1),
    sideStep,
    kickStep(2).withMode(2).onSide(1).whenJointsNear(tau, 3).settingFlags(1, flagX | flagY),
    kickStep(3).withMode(2).onSide(1).abortTo(88, abort3).whenJointsNear(tau, 4),
    kickStep(4).withMode(2).onSide(1).abortTo(88, abort4).whenJointsNear(tau, 5),
    swing,
    ikKickReturnStep(tau),
  };
}

KickSteps const &ikKickASteps()
{
  static KickSteps const steps = [] {
    // The clock bound and the target and ball bounds apply to both approach steps.
    std::vector<KickBound> const abort = {clockAbove(7.0),         targetAtMost(Ry, -0.3), targetAtLeast(Ry, 0.1),
                                          ballAtMost(0, 0),        targetAtLeast(Rx, 0.28), targetAtMost(Rx, 0),
                                          ballAtMost(0, 0)};
    // ikKickA waits with a joint tolerance of 1.0, while ikKickB passes a far smaller value.
    double const tau = 1.0;
    // Step 1 sets Ry to -0.125 and Ly to -0.01 and turns on side 1's z flag. The swing step 5
    // turns on all of side 2's flags under mode 3 and moves to 6 once RLEG2 reaches 15 degrees.
    return ikKickSteps(
      tau,
      kickStep(1).withMode(2).onSide(1).assigning({set(Ry, -0.125), set(Ly, -0.01)}).whenJointsNear(tau, 2).settingFlags(1, flagZ),
      abort, abort,
      kickStep(5)
        .withMode(3)
        .onSide(2)
        .whenJointsNear(tau)
        .settingFlags(2, flagX | flagY | flagZ)
        .watching(watch(RLEG2, true, 15, true, {}, 6)));
  }();
  return steps;
}

KickSteps const &ikKickBSteps()
{
  static KickSteps const steps = [] {
    std::vector<KickBound> const targetAndBall = {targetAtLeast(Ly, 0.3), targetAtMost(Ly, -0.1), ballAtMost(0, 0),
                                                  targetAtLeast(Lx, 0.28), targetAtMost(Lx, 0), ballAtMost(0, 0)};
    // Step 4 also aborts on the clock, while step 3 does not.
    std::vector<KickBound> withClock = targetAndBall;
    withClock.insert(withClock.begin(), clockAbove(7.0));
    double const tau = 0.017453292519943295;
    // Step 1 moves the feet the other way (Ly 0.125). The swing also aborts to 88 on the clock and
    // ends once LLEG2 is at most -15 degrees.
    return ikKickSteps(
      tau,
      kickStep(1).withMode(2).onSide(1).assigning({set(Ry, -0.01), set(Ly, 0.125)}).whenJointsNear(tau, 2).settingFlags(1, flagZ),
      targetAndBall, withClock,
      kickStep(5)
        .withMode(3)
        .onSide(2)
        .abortTo(88, {clockAbove(7.0)})
        .whenJointsNear(tau)
        .settingFlags(2, flagX | flagY | flagZ)
        .watching(watch(LLEG2, false, -15, true, {}, 6)));
  }();
  return steps;
}

void ikKickAStep(KickContext &c) { runKickStep(ikKickASteps(), c); }
void ikKickBStep(KickContext &c) { runKickStep(ikKickBSteps(), c); }

KickSequence makeIkKick(char const *name, KickAction step, KickAction followBall, double gain, KickAction syncDrive,
                        KickLegs swinging)
{
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Ankle;
  // Starts at -2. The follow hook is set as beforeRestart, so it also records the measured start
  // points on the first call.
  s.firstState = -2;
  s.modeDriven = true;
  // Mode 2 drives both legs by gain, and mode 3 runs the synchronising drive on the swinging leg
  // only.
  s.modes = {{KickDrive::none(), KickDrive::none(), KickDrive::gain(gain), KickDrive::customDrive(syncDrive, swinging)}};
  s.beforeRestart = followBall;
  // States 0 and 8-87 have no row: only the drive of the mode in force runs.
  s.rows = {
    custom(-2, step, KickDrive()).withMode(0),
    kickImpulse(-1, -1, 1, {{LLEG1, 0}, {RLEG1, 0}}).withMode(0),
  };
  for (int state = 1; state <= 6; ++state)
    s.rows.push_back(custom(state, step, KickDrive()));
  // kickEnd(7, 6) closes state 7 with 6 as its argument.
  s.rows.push_back(kickEnd(7, 6));
  // 88 is the abort target: an empty single-state row that leads to the return step 6.
  s.rows.push_back(kickImpulse(88, 88, 6, {}));
  return s;
}

}  // namespace

namespace KickTablesFurther {

// maker is evaluated only on the first call of each accessor, and its result lives in that
// accessor's static.
#define KICK_TABLE(name, maker)            \
  KickSequence const &name()               \
  {                                        \
    static KickSequence const s = maker;   \
    return s;                              \
  }

// One accessor per table. The ikKick lines pair each step table with its follow hook, its gain and
// the leg it synchronises.
KICK_TABLE(footPlacementTest, makeFootPlacementTest())
KICK_TABLE(forwardKick, makeForwardKick())
KICK_TABLE(forwardKickMirror, makeForwardKickMirror())
KICK_TABLE(stepKickA, makeStepKick("stepKickA", stepKickAStep))
KICK_TABLE(stepKickB, makeStepKick("stepKickB", stepKickBStep))
KICK_TABLE(strongKickTestA, makeStrongKickTestA())
KICK_TABLE(strongKickTestB, makeStrongKickTestB())
KICK_TABLE(strongKickTestC, makeStrongKickTestC())
KICK_TABLE(kickSequenceTest, makeKickSequenceTest())
KICK_TABLE(altKickA, makeAltKick("altKickA", altKickAStep))
KICK_TABLE(altKickB, makeAltKick("altKickB", altKickBStep))
KICK_TABLE(kickVariantA, makeKickVariantA())
KICK_TABLE(kickVariantB, makeKickVariantB())
KICK_TABLE(kneeKick, makeKneeKick())
KICK_TABLE(kickSequencePrintTest, makeKickSequencePrintTest())
KICK_TABLE(ikKickA, makeIkKick("ikKickA", ikKickAStep, ikKickAFollowBall, 200, synchroniseRightLeg, KickLegs::Right))
KICK_TABLE(ikKickB, makeIkKick("ikKickB", ikKickBStep, ikKickBFollowBall, 250, synchroniseLeftLeg, KickLegs::Left))

#undef KICK_TABLE

}  // namespace KickTablesFurther
