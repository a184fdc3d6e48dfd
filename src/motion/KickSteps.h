#ifndef KRASP_MOTION_KICKSTEPS_H
#define KRASP_MOTION_KICKSTEPS_H

// The state work of the kick rows that the plain row kinds do not describe,
// as data: a step table per sequence, read by one interpreter that a Custom
// row of the sequence calls (KickEngine runs the row's drive afterwards).
//
// One step, in this order: the drive mode and follow side it names; the
// abort bounds (any one out sends the state to abortNext, and a step that
// holds on abort does nothing more); the target and rotation assignments;
// the listed commands; the test (foot coordinates or all twelve leg joints), which when
// it passes captures, assigns, sets follow flags and moves to next; then the
// joint watches in order, each commanding and perhaps moving the state on.
//
// A step that reads the ball holds for a cycle in which the ball estimate is
// not finite: neither the targets nor the state number change.

#include <array>
#include <utility>
#include <vector>

#include "motion/KickEngine.h"

/// A step leaves the state number as it is.
constexpr int kickStay = -10000;

/// One joint command of a step.
struct KickCommand
{
  enum Kind
  {
    Velocity,  ///< setJointVelocity, value in degrees per second
    Scaled,    ///< setJointVelocityScaled, value in degrees per second
    Argument,  ///< setJointVelocityScaled, value passed as it is
    Target     ///< setJointTarget, value in rad, with gain
  };
  Kind kind;
  int joint;
  double value;
  double gain;
};

/// setJointVelocity(joint, deg/s): the speeds of the tables (kickM for M).
KickCommand kickVelocity(int joint, double degPerSecond);
/// setJointVelocityScaled(joint, deg/s * 0.00030558).
KickCommand kickScaled(int joint, double degPerSecond);
/// setJointVelocityScaled(joint, argument), where a table gives the argument itself.
KickCommand kickScaledArgument(int joint, double argument);
/// setJointTarget(joint, rad, gain).
KickCommand kickJointTarget(int joint, double rad, double gain);

enum class KickFoot
{
  Left,
  Right
};

/// A coordinate of one foot's target (x 0, y 1, z 2).
struct KickCoordinate
{
  KickFoot foot;
  int axis;
};

/// One assignment to a target coordinate.
struct KickAssign
{
  enum Source
  {
    Value,    ///< := value
    Add,      ///< := target + value
    Ball,     ///< := ball + value
    AddBall,  ///< := (target + ball) + value
    Start     ///< := the foot's start point
  };
  KickCoordinate at;
  Source source;
  double value;
};

/// A quantity an abort bound reads.
struct KickQuantity
{
  enum Kind
  {
    Ball,    ///< ball coordinate `axis`
    Target,  ///< the target coordinate `at`
    Clock    ///< KickBody::time
  };
  Kind kind;
  KickCoordinate at;
  int axis;
};

/// "Out" when the quantity compares so with the limit.
struct KickBound
{
  enum Compare
  {
    AtMost,   ///< q <= limit
    AtLeast,  ///< q >= limit
    Above     ///< q > limit
  };
  KickQuantity quantity;
  Compare compare;
  double limit;
};

/// A measured coordinate within `tolerance` of its target.
struct KickCoordinateTest
{
  KickCoordinate at;
  double tolerance;
};

/// A joint angle past a threshold: commands, and perhaps the next state.
struct KickWatch
{
  int joint;
  /// true: angle >= threshold; false: angle <= threshold.
  bool atLeast;
  double threshold;
  /// Compares angle * 180 / 3.141592653589793 with the threshold (degrees).
  bool degrees;
  std::vector<KickCommand> commands;
  int next = kickStay;
};

/// One state's work.
struct KickStep
{
  int state = 0;

  /// Drive mode set first (kickKeepMode: keep); follow side (0: keep).
  int mode = kickKeepMode;
  int followSide = 0;

  std::vector<KickBound> abort;
  int abortNext = kickStay;
  /// An abort ends the step's work for this cycle (the drive still runs).
  bool abortHolds = false;

  std::vector<KickAssign> assign;
  /// Foot rotation components assigned with the targets.
  std::vector<KickRotationSet> rotations;
  std::vector<KickCommand> commands;

  enum Test
  {
    None,
    Coordinates,  ///< the listed coordinate tests (all, or any)
    Joints        ///< all twelve leg joints within jointTolerance of the latest solution
  };
  Test test = None;
  std::vector<KickCoordinateTest> coordinates;
  bool anyCoordinate = false;
  double jointTolerance = 0;

  // When the test passes.
  /// Start points and targets := the measured points.
  bool captureStart = false;
  std::vector<KickAssign> onPass;
  /// Follow flags set (bit 0 x, 1 y, 2 z) on side flagSide.
  int flagSide = 0;
  int flagMask = 0;
  int next = kickStay;

  std::vector<KickWatch> watches;

  /// Motion::walkCycle(false, 0, 0, 0); next once it returns 0.
  bool stopWalk = false;

  // Chained modifiers, so a step reads like its table line.
  KickStep &withMode(int m) { mode = m; return *this; }
  KickStep &onSide(int side) { followSide = side; return *this; }
  KickStep &abortTo(int to, std::vector<KickBound> bounds, bool holds = false)
  {
    abortNext = to;
    abort = std::move(bounds);
    abortHolds = holds;
    return *this;
  }
  KickStep &assigning(std::vector<KickAssign> a) { assign = std::move(a); return *this; }
  KickStep &rotate(int component, double value) { rotations.push_back({component, value}); return *this; }
  KickStep &commanding(std::vector<KickCommand> k) { commands = std::move(k); return *this; }
  KickStep &whenNear(std::vector<KickCoordinateTest> tests, int to, bool any = false)
  {
    test = Coordinates;
    coordinates = std::move(tests);
    anyCoordinate = any;
    next = to;
    return *this;
  }
  KickStep &whenJointsNear(double tolerance, int to = kickStay)
  {
    test = Joints;
    jointTolerance = tolerance;
    next = to;
    return *this;
  }
  KickStep &capturingStart() { captureStart = true; return *this; }
  KickStep &thenAssigning(std::vector<KickAssign> a) { onPass = std::move(a); return *this; }
  KickStep &settingFlags(int side, int mask) { flagSide = side; flagMask = mask; return *this; }
  KickStep &watching(KickWatch w) { watches.push_back(std::move(w)); return *this; }
  KickStep &stoppingWalk(int to) { stopWalk = true; next = to; return *this; }
};

/// A step for a state number, to be filled by the modifiers.
inline KickStep kickStep(int state)
{
  KickStep s;
  s.state = state;
  return s;
}

/// A sequence's steps, by state number.
using KickSteps = std::vector<KickStep>;

/// Runs the step of the context's state (none: nothing).
void runKickStep(KickSteps const &steps, KickContext &context);

/// The largest absolute value of the seven, starting from the first.
double maxAbs(LegAngles const &values);
/// Divides each of the seven in place by divisor.
void divideAll(LegAngles &values, double divisor);

/// The synchronised drive of one leg (side -1 left, +1 right) toward the
/// solution: each joint at 6.14 rad/s times its error over the largest error,
/// so all six arrive together. All six commanded 0 when every error is 0 or
/// one is not finite.
void synchronisedLegDrive(KickBody &body, int side, LegAngles const &solution);

#endif
