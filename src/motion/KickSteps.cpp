/*
 * Interprets a sequence's step table one cycle at a time for its custom rows, and supplies a drive
 * that moves one leg's six joints in step. runKickStep picks the step of the memory's state number
 * and works only through the context: it writes targets, rotations, mode, follow data and the
 * state number in the memory, and sends joint commands to the body. Within a cycle the later
 * stages may overwrite the state number set by earlier ones, so the last writer wins. The helpers
 * above runKickStep are private to this file.
 */
#include "motion/KickSteps.h"

#include <cmath>

#include "model/Types.h"

namespace {

using dovu::Types;

// Returns a reference into the memory, so assignments change the stored target in place.
Eigen::Vector3d &targetOf(KickMemory &m, KickFoot foot) { return foot == KickFoot::Left ? m.left : m.right; }

Eigen::Vector3d const &startOf(KickMemory const &m, KickFoot foot)
{
  return foot == KickFoot::Left ? m.leftStart : m.rightStart;
}

Eigen::Vector3d const &measuredOf(KickContext const &c, KickFoot foot)
{
  return foot == KickFoot::Left ? c.measuredLeft : c.measuredRight;
}

bool readsBall(KickAssign const &a) { return a.source == KickAssign::Ball || a.source == KickAssign::AddBall; }

/// Whether the step reads the ball anywhere (it then holds on a non-finite one).
bool readsBall(KickStep const &s)
{
  // Ball abort bounds count as reads, so the hold on a non-finite ball comes before any abort can
  // fire; Target and Clock bounds do not.
  for (KickBound const &b : s.abort)
    if (b.quantity.kind == KickQuantity::Ball)
      return true;
  for (KickAssign const &a : s.assign)
    if (readsBall(a))
      return true;
  for (KickAssign const &a : s.onPass)
    if (readsBall(a))
      return true;
  return false;
}

void apply(KickAssign const &a, KickContext &c)
{
  // Add and AddBall read the current value, so two Adds to one coordinate in one list accumulate:
  // a target of 0.1 with Add 0.02 twice becomes 0.14.
  double &t = targetOf(c.memory, a.at.foot)[a.at.axis];
  switch (a.source)
  {
  case KickAssign::Value:
    t = a.value;
    break;
  case KickAssign::Add:
    t = t + a.value;
    break;
  case KickAssign::Ball:
    // With a ball y of 0.3 and a value of -0.05, the target y becomes 0.25.
    t = c.ball()[a.at.axis] + a.value;
    break;
  case KickAssign::AddBall:
    t = t + c.ball()[a.at.axis] + a.value;
    break;
  case KickAssign::Start:
    t = startOf(c.memory, a.at.foot)[a.at.axis];
    break;
  }
}

void apply(KickCommand const &k, KickBody &body)
{
  switch (k.kind)
  {
  case KickCommand::Velocity:
    body.setJointVelocity(k.joint, KickEngine::toRadPerSecond(k.value));
    break;
  case KickCommand::Scaled:
    body.setJointVelocityScaled(k.joint, KickEngine::toScaledArgument(k.value));
    break;
  case KickCommand::Argument:
    body.setJointVelocityScaled(k.joint, k.value);
    break;
  case KickCommand::Target:
    body.setJointTarget(k.joint, k.value, k.gain);
    break;
  }
}

double quantity(KickQuantity const &q, KickContext &c)
{
  switch (q.kind)
  {
  case KickQuantity::Ball:
    return c.ball()[q.axis];
  case KickQuantity::Target:
    return targetOf(c.memory, q.at.foot)[q.at.axis];
  case KickQuantity::Clock:
    break;
  }
  // Clock leaves the switch and reads the time here.
  return c.body.time();
}

// True means the bound is out, that is, the quantity is past the limit in the named direction.
bool out(KickBound const &b, KickContext &c)
{
  double const q = quantity(b.quantity, c);
  switch (b.compare)
  {
  case KickBound::AtMost:
    return q <= b.limit;
  case KickBound::AtLeast:
    return q >= b.limit;
  case KickBound::Above:
    return q > b.limit;
  }
  return false;
}

// With no coordinate tests, all stays true and any stays false, so an empty list passes in all
// mode and fails in any mode.
bool coordinatesPass(KickStep const &s, KickContext const &c)
{
  bool all = true;
  bool any = false;
  for (KickCoordinateTest const &t : s.coordinates)
  {
    double const measured = measuredOf(c, t.at.foot)[t.at.axis];
    double const target = t.at.foot == KickFoot::Left ? c.memory.left[t.at.axis] : c.memory.right[t.at.axis];
    bool const in = c.within(measured, target, t.tolerance);
    all = all && in;
    any = any || in;
  }
  return s.anyCoordinate ? any : all;
}

/// Every leg joint within tolerance (inclusive) of the latest solution.
bool jointsPass(double tolerance, KickContext &c)
{
  for (int i = 0; i < 6; ++i)
  {
    // Entry i + 1 of a solution is leg joint i. The negated <= makes a NaN angle or a NaN solution
    // fail the test.
    if (!(std::fabs(c.body.jointAngle(Types::LLEG1 + i) - c.memory.leftSolution[i + 1]) <= tolerance))
      return false;
    if (!(std::fabs(c.body.jointAngle(Types::RLEG1 + i) - c.memory.rightSolution[i + 1]) <= tolerance))
      return false;
  }
  return true;
}

bool watchHolds(KickWatch const &w, KickBody &body)
{
  double angle = body.jointAngle(w.joint);
  if (w.degrees)
    angle = angle * 180 / 3.141592653589793;
  return w.atLeast ? angle >= w.threshold : angle <= w.threshold;
}

}  // namespace

KickCommand kickVelocity(int joint, double degPerSecond) { return {KickCommand::Velocity, joint, degPerSecond, 0}; }

KickCommand kickScaled(int joint, double degPerSecond) { return {KickCommand::Scaled, joint, degPerSecond, 0}; }

KickCommand kickScaledArgument(int joint, double argument) { return {KickCommand::Argument, joint, argument, 0}; }

KickCommand kickJointTarget(int joint, double rad, double gain) { return {KickCommand::Target, joint, rad, gain}; }

void runKickStep(KickSteps const &steps, KickContext &c)
{
  KickStep const *found = nullptr;
  // There is no break, so if two steps share a state number, the later one is used.
  for (KickStep const &s : steps)
    if (s.state == c.memory.state)
      found = &s;
  if (!found)
    return;
  KickStep const &s = *found;
  KickMemory &m = c.memory;

  if (s.mode != kickKeepMode)
    m.mode = s.mode;
  if (s.followSide != 0)
    m.followSide = s.followSide;

  if (s.stopWalk)
  {
    // walkCycle is called once per cycle until it returns 0. No other part of the step runs while
    // the walk stops.
    if (c.body.walkCycle(false, 0, 0, 0) == 0)
      m.state = s.next;
    return;
  }

  if (readsBall(s) && !c.ball().allFinite())
    return;  // hold: nothing to aim at in this cycle

  bool aborted = false;
  // The || short-circuits, so bounds after the first out one are not evaluated.
  for (KickBound const &b : s.abort)
    aborted = aborted || out(b, c);
  if (aborted)
  {
    // Without abortHolds the step goes on, so a passing test or a watch may still replace
    // abortNext in this cycle.
    m.state = s.abortNext;
    if (s.abortHolds)
      return;
  }

  for (KickAssign const &a : s.assign)
    apply(a, c);
  for (KickRotationSet const &r : s.rotations)
    (r.component < 3 ? m.leftRotation : m.rightRotation)[r.component % 3] = r.value;
  for (KickCommand const &k : s.commands)
    apply(k, c.body);

  bool passed = false;
  if (s.test == KickStep::Coordinates)
    passed = coordinatesPass(s, c);
  else if (s.test == KickStep::Joints)
    passed = jointsPass(s.jointTolerance, c);
  if (passed)
  {
    if (s.captureStart)
    {
      // The capture comes before onPass, so Start and Add assignments there read the freshly
      // measured points.
      m.leftStart = m.left = c.measuredLeft;
      m.rightStart = m.right = c.measuredRight;
    }
    for (KickAssign const &a : s.onPass)
      apply(a, c);
    // Side 2 with mask 0b101 sets flags 3 and 5, the right side's x and z.
    if (s.flagSide == 1 || s.flagSide == 2)
      for (int axis = 0; axis < 3; ++axis)
        if (s.flagMask & (1 << axis))
          m.followFlags[static_cast<std::size_t>(3 * (s.flagSide - 1) + axis)] = 1;
    if (s.next != kickStay)
      m.state = s.next;
  }

  // Watches run every cycle after the test. Any matching watch commands, and the last one that
  // names a state wins.
  for (KickWatch const &w : s.watches)
  {
    if (!watchHolds(w, c.body))
      continue;
    for (KickCommand const &k : w.commands)
      apply(k, c.body);
    if (w.next != kickStay)
      m.state = w.next;
  }
}

// ---- the synchronised drive -------------------------------------------------------

double maxAbs(LegAngles const &values)
{
  double m = std::fabs(values[0]);
  for (std::size_t i = 1; i < values.size(); ++i)
    if (std::fabs(values[i]) > m)
      m = std::fabs(values[i]);
  return m;
}

void divideAll(LegAngles &values, double divisor)
{
  for (double &v : values)
    v /= divisor;
}

void synchronisedLegDrive(KickBody &body, int side, LegAngles const &solution)
{
  int const first = side == -1 ? Types::LLEG1 : Types::RLEG1;
  // Entry 0 repeats the first error, so the maximum and the division see
  // the six errors and nothing else.
  LegAngles errors{};
  bool finite = true;
  for (int k = 1; k <= 6; ++k)
  {
    // The errors are in degrees, but the unit cancels in the division. Errors of 10, -5 and 2
    // become 6.14, -3.07 and 1.228 rad/s.
    errors[static_cast<std::size_t>(k)] =
      solution[static_cast<std::size_t>(k)] * 180 / 3.141592653589793 - body.jointAngle(first + k - 1) * 180 / 3.141592653589793;
    finite = finite && std::isfinite(errors[static_cast<std::size_t>(k)]);
  }
  errors[0] = errors[1];
  // A non-finite error leaves m at 0, which sends every joint 0.
  double const m = finite ? maxAbs(errors) : 0.0;
  if (m > 0)
    divideAll(errors, m);
  else
    errors.fill(0.0);  // nothing left to move, or nothing sound to move by
  for (int k = 1; k <= 6; ++k)
    body.setJointVelocity(first + k - 1, 6.14 * errors[static_cast<std::size_t>(k)]);
}
