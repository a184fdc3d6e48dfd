/*
 * Runs table-driven kick sequences one control cycle at a time. A KickSequence is a list of
 * KickRows, each covering a range of states. On each call, step finds the row for the remembered
 * state and updates the foot targets, rotations and state kept in KickMemory. It then hands a
 * drive the job of moving the legs: the current mode's drive or the row's own. Rows are built with
 * the kick* helpers and can be flipped to the other foot by the mirroring functions. The memory
 * persists between calls, and a pause of more than 0.1 s restarts at the first state.
 */
#include "motion/KickEngine.h"

#include <cmath>

#include "model/Types.h"

namespace {

using dovu::Types;

/// A pause longer than this between two calls starts a sequence again, s.
constexpr double restartPause = 0.1;

bool finite(Eigen::Vector3d const &v) { return v.allFinite(); }

/// The targets a call may hold when a hook would read a non-finite estimate.
struct HeldTargets
{
  int state;
  Eigen::Vector3d left, right, leftRotation, rightRotation;

  explicit HeldTargets(KickMemory const &m)
    : state(m.state), left(m.left), right(m.right), leftRotation(m.leftRotation), rightRotation(m.rightRotation)
  {
  }

  // Puts back the state and all four target vectors, but not the solutions, the mode or lastTime.
  void restore(KickMemory &m) const
  {
    m.state = state;
    m.left = left;
    m.right = right;
    m.leftRotation = leftRotation;
    m.rightRotation = rightRotation;
  }
};

bool targetsFinite(KickMemory const &m)
{
  return finite(m.left) && finite(m.right) && finite(m.leftRotation) && finite(m.rightRotation);
}

/// Solves both legs for the memory's targets into the memory's solutions.
void solveLegs(KickContext &c)
{
  KickMemory &m = c.memory;
  // -1 selects the left leg and +1 the right, as the solution slots show; ankle targets are solved
  // without the rotation vectors.
  if (c.sequence.points == KickPoints::Sole)
  {
    c.body.solveLegIKWithOffset(m.leftSolution, -1, m.left, m.leftRotation, Eigen::Vector3d::Zero());
    c.body.solveLegIKWithOffset(m.rightSolution, +1, m.right, m.rightRotation, Eigen::Vector3d::Zero());
  }
  else
  {
    c.body.solveAnkleIK(m.rightSolution, +1, m.right, 0.0);
    c.body.solveAnkleIK(m.leftSolution, -1, m.left, 0.0);
  }
}

/// Joint i (0-5) of a leg.
int leftLeg(int i) { return Types::LLEG1 + i; }
// Right-leg joints are contiguous, so i = 3 gives RLEG4 (id 11).
int rightLeg(int i) { return Types::RLEG1 + i; }

/// The legs in the order the drives command them: left then right on sole
/// targets, right then left on ankle targets.
template <typename Command>
void commandLegs(KickContext &c, KickLegs legs, Command command)
{
  KickMemory &m = c.memory;
  // Any KickLegs value other than Left and Right sets both flags, so both legs are commanded.
  bool const left = legs != KickLegs::Right;
  bool const right = legs != KickLegs::Left;
  if (c.sequence.points == KickPoints::Sole)
  {
    // Solution slot i + 1 drives joint i, so slot 0 is never commanded here.
    for (int i = 0; left && i < 6; ++i)
      command(leftLeg(i), m.leftSolution[i + 1]);
    for (int i = 0; right && i < 6; ++i)
      command(rightLeg(i), m.rightSolution[i + 1]);
  }
  else
  {
    for (int i = 0; right && i < 6; ++i)
      command(rightLeg(i), m.rightSolution[i + 1]);
    for (int i = 0; left && i < 6; ++i)
      command(leftLeg(i), m.leftSolution[i + 1]);
  }
}

/// A row of states first..last of one kind, going on to next.
KickRow makeRow(int first, int last, KickRowKind kind, int next)
{
  KickRow row;
  row.first = first;
  row.last = last;
  row.kind = kind;
  row.next = next;
  return row;
}

}  // namespace

// ---- rows and sequences -----------------------------------------------------------

KickRow kickTarget(int state, Eigen::Vector3d const &left, Eigen::Vector3d const &right, double tolerance, int next)
{
  KickRow row = makeRow(state, state, KickRowKind::FootTarget, next);
  row.left = left;
  row.right = right;
  row.tolerance = tolerance;
  return row;
}

// Like a foot target, except that reaching it ends the sequence and step returns true.
KickRow kickFinal(int state, Eigen::Vector3d const &left, Eigen::Vector3d const &right, double tolerance, int next)
{
  KickRow row = kickTarget(state, left, right, tolerance, next);
  row.kind = KickRowKind::Final;
  return row;
}

// An impulse row may span several states; step moves through first..last one per call and then
// jumps to next.
KickRow kickImpulse(int first, int last, int next, std::initializer_list<KickImpulse> impulses)
{
  KickRow row = makeRow(first, last, KickRowKind::Impulse, next);
  row.impulses = impulses;
  return row;
}

KickRow kickEnd(int state, int next) { return makeRow(state, state, KickRowKind::End, next); }

KickRow kickPose(int state, int next) { return makeRow(state, state, KickRowKind::Pose, next); }

KickRow kickCustom(int state, KickAction action)
{
  // step never moves a custom row's state itself, so the state stays until the action changes it.
  KickRow row = makeRow(state, state, KickRowKind::Custom, state);
  row.action = action;
  return row;
}

KickRow const *KickSequence::find(int state) const
{
  // Rows are searched in order, so where ranges overlap the first listed row wins; an unknown
  // state gives nullptr.
  for (KickRow const &row : rows)
    if (row.first <= state && state <= row.last)
      return &row;
  return nullptr;
}

// ---- the context of one call ------------------------------------------------------

Eigen::Vector3d const &KickContext::ball()
{
  // The ball estimate is read at most once per context, so every hook in one call sees the same
  // value.
  if (!ballRead_)
  {
    ball_ = body.ball();
    ballRead_ = true;
  }
  return ball_;
}

bool KickContext::within(double measured, double target, double tolerance) const
{
  double const d = std::fabs(measured - target);
  // With tolerance 0.01, a gap of exactly 0.01 passes only in the non-strict mode.
  return sequence.compare == KickCompare::Strict ? d < tolerance : d <= tolerance;
}

bool KickContext::reached(double tolerance) const
{
  // Every coordinate of both feet must be within tolerance; rotations are never compared.
  for (int i = 0; i < 3; ++i)
    if (!within(measuredLeft[i], memory.left[i], tolerance) || !within(measuredRight[i], memory.right[i], tolerance))
      return false;
  return true;
}

// ---- mirroring -----------------------------------------------------------------------

int mirrorJoint(int joint)
{
  // Legs are six ids apart and arms four, so LLEG3 (4) maps to RLEG3 (10); head joints map to
  // themselves.
  if (joint >= Types::LLEG1 && joint <= Types::LLEG6)
    return joint + 6;
  if (joint >= Types::RLEG1 && joint <= Types::RLEG6)
    return joint - 6;
  if (joint >= Types::LARM1 && joint <= Types::LARM4)
    return joint + 4;
  if (joint >= Types::RARM1 && joint <= Types::RARM4)
    return joint - 4;
  return joint;
}

double mirrorSign(int joint)
{
  // The listed joints flip the sign of their angle when mirrored, and all others keep it.
  switch (joint)
  {
  case Types::HEAD1:
  case Types::LLEG1:
  case Types::LLEG2:
  case Types::LLEG6:
  case Types::RLEG1:
  case Types::RLEG2:
  case Types::RLEG6:
  case Types::LARM2:
  case Types::LARM3:
  case Types::LARM4:
  case Types::RARM2:
  case Types::RARM3:
  case Types::RARM4:
    return -1.0;
  default:
    return 1.0;
  }
}

KickRow mirrorRow(KickRow const &row)
{
  KickRow m = row;
  // The feet swap and y is negated, so a left target (0.1, 0.05, 0) becomes the right target (0.1,
  // -0.05, 0).
  m.left = Eigen::Vector3d(row.right.x(), -row.right.y(), row.right.z());
  m.right = Eigen::Vector3d(row.left.x(), -row.left.y(), row.left.z());
  for (KickRotationSet &r : m.rotations)
  {
    // Components 0-2 belong to the left foot and 3-5 to the right; component 1 moves to 4 and
    // keeps its value, because pitch is unsigned here, while other axes change sign.
    int const axis = r.component % 3;  // roll, pitch, yaw
    r.component = r.component < 3 ? r.component + 3 : r.component - 3;
    if (axis != 1)
      r.value = -r.value;
  }
  if (row.armJoint >= 0)
  {
    m.armJoint = mirrorJoint(row.armJoint);
    // The sign comes from the source joint, before it is remapped, and the same order holds for
    // impulses.
    m.armTarget = mirrorSign(row.armJoint) * row.armTarget;
  }
  for (KickImpulse &i : m.impulses)
  {
    i.degPerSecond *= mirrorSign(i.joint);
    i.joint = mirrorJoint(i.joint);
  }
  return m;
}

std::vector<KickRow> mirrorRows(std::vector<KickRow> const &rows)
{
  std::vector<KickRow> out;
  out.reserve(rows.size());
  for (KickRow const &row : rows)
    out.push_back(mirrorRow(row));
  return out;
}

void replaceRow(std::vector<KickRow> &rows, KickRow row)
{
  // Rows match on first state only, and a row with a new first state is appended.
  for (KickRow &r : rows)
    if (r.first == row.first)
    {
      r = std::move(row);
      return;
    }
  rows.push_back(std::move(row));
}

// ---- the engine ------------------------------------------------------------------------

double KickEngine::toRadPerSecond(double degPerSecond) { return degPerSecond * 0.017453292519943295; }

double KickEngine::toScaledArgument(double degPerSecond) { return degPerSecond * 0.00030558; }

void KickEngine::drive(KickDrive const &d, KickContext &c)
{
  // Default is resolved to the sequence's drive by step before this is called, so None and Default
  // command nothing here.
  if (d.kind == KickDriveKind::None || d.kind == KickDriveKind::Default)
    return;
  // Non-finite targets leave the joints as last commanded.
  if (!targetsFinite(c.memory))
    return;  // never solve for a non-finite target
  KickBody &body = c.body;
  switch (d.kind)
  {
  case KickDriveKind::Scaled:
  {
    solveLegs(c);
    LegAngles left{}, right{};
    // The scaled drive moves both legs whatever its legs field says, multiplying each scaled
    // velocity by factor.
    body.scaleLegVelocities(-1, c.memory.leftSolution, left);
    body.scaleLegVelocities(+1, c.memory.rightSolution, right);
    for (int i = 0; i < 6; ++i)
      body.setJointVelocity(leftLeg(i), d.factor * left[i + 1]);
    for (int i = 0; i < 6; ++i)
      body.setJointVelocity(rightLeg(i), d.factor * right[i + 1]);
    break;
  }
  case KickDriveKind::Gain:
    solveLegs(c);
    commandLegs(c, d.legs, [&](int joint, double angle) { body.setJointTarget(joint, angle, d.factor); });
    break;
  case KickDriveKind::Approach:
    solveLegs(c);
    commandLegs(c, d.legs, [&](int joint, double angle) { body.approachJointAngle(joint, angle); });
    break;
  case KickDriveKind::Follow:
    solveLegs(c);
    commandLegs(c, d.legs, [&](int joint, double angle) { body.setJointVelocityFromTarget(joint, angle); });
    break;
  case KickDriveKind::Custom:
    if (d.function)
      d.function(c);
    break;
  default:
    break;
  }
}

bool KickEngine::step(KickSequence const &sequence, KickMemory &memory, KickBody &body)
{
  KickContext c(sequence, memory, body);
  bool const sole = sequence.points == KickPoints::Sole;
  // Feet are measured on sole sequences and ankles otherwise, matching what solveLegs solves for.
  c.measuredLeft = body.limbPosition(sole ? Types::LFOOT : Types::LANKLE);
  c.measuredRight = body.limbPosition(sole ? Types::RFOOT : Types::RANKLE);

  // This runs before the restart test, so it still sees the previous state.
  if (sequence.beforeRestart)
    sequence.beforeRestart(c);

  double const now = body.time();
  // Calls at 1.00 and 1.05 continue the sequence, while a call at 1.20 following one at 1.05
  // restarts at firstState.
  if (now - memory.lastTime > restartPause)
  {
    memory.state = sequence.firstState;
    if (sequence.restartClearsRotations)
    {
      memory.leftRotation.setZero();
      memory.rightRotation.setZero();
    }
  }
  memory.lastTime = now;

  KickRow const *row = sequence.find(memory.state);
  c.row = row;
  // Taken after any restart but before the row changes anything; a hold or a non-finite target
  // falls back to this snapshot.
  HeldTargets const held(memory);

  if (row)
  {
    // kickKeepMode keeps the previous mode; any other value switches which mode drive runs.
    if (row->mode != kickKeepMode)
      memory.mode = row->mode;
    switch (row->kind)
    {
    case KickRowKind::FootTarget:
    case KickRowKind::Final:
    {
      memory.left = row->left;
      memory.right = row->right;
      if (row->clearRotations)
      {
        memory.leftRotation.setZero();
        memory.rightRotation.setZero();
      }
      for (KickRotationSet const &r : row->rotations)
      {
        // The axis is the component modulo 3, so component 4 sets the right foot's pitch.
        Eigen::Vector3d &rotation = r.component < 3 ? memory.leftRotation : memory.rightRotation;
        rotation[r.component % 3] = r.value;
      }
      // A refusing target rule keeps the previous foot positions but not the new rotations, and it
      // blocks the transition for this cycle.
      bool hold = row->targetRule && !row->targetRule(c);
      if (hold)
      {
        memory.left = held.left;
        memory.right = held.right;
      }
      // onReached is only consulted once the target is reached, and it can veto the transition.
      if (!hold && c.reached(row->tolerance) && (!row->onReached || row->onReached(c)))
      {
        memory.state = row->next;
        if (row->kind == KickRowKind::Final)
          return true;  // finished: nothing commanded in this cycle
      }
      // The arm target is set while the feet are still moving toward their targets.
      if (row->armJoint >= 0)
        body.setJointTarget(row->armJoint, row->armTarget, row->armGain);
      break;
    }
    case KickRowKind::Impulse:
      for (KickImpulse const &i : row->impulses)
      {
        if (row->unit == KickUnit::Scaled)
          body.setJointVelocityScaled(i.joint, toScaledArgument(i.degPerSecond));
        else
          body.setJointVelocity(i.joint, toRadPerSecond(i.degPerSecond));
      }
      // A row spanning 5..7 with next 9 goes 5, 6, 7, 9 over three calls.
      memory.state = memory.state < row->last ? memory.state + 1 : row->next;
      break;
    case KickRowKind::End:
      memory.state = row->next;
      // Returns at once, skipping the drive.
      return true;
    case KickRowKind::Pose:
      // The row stays in its state until goToInitialPose reports done.
      if (body.goToInitialPose())
      {
        memory.state = row->next;
        c.finished = true;
      }
      break;
    case KickRowKind::Custom:
      if (row->action)
        row->action(c);
      break;
    }
  }

  // A target that came from a non-finite estimate is held for this cycle,
  // with the state it would have left.
  if (!targetsFinite(memory))
  {
    // The state is restored too, so a row that would have advanced stays put.
    held.restore(memory);
    c.finished = false;
  }

  // When a hook sets skipDrive on the context, no drive runs this cycle.
  if (!c.skipDrive)
  {
    if (sequence.modeDriven)
    {
      // A negative mode or one past the end of the table commands nothing.
      if (memory.mode >= 0 && memory.mode < static_cast<int>(sequence.modes.size()))
        drive(sequence.modes[static_cast<std::size_t>(memory.mode)], c);
    }
    else if (row && (row->kind == KickRowKind::FootTarget || row->kind == KickRowKind::Final ||
                     row->kind == KickRowKind::Custom))
    {
      // In row-driven sequences, Impulse, End and Pose rows never drive, and a Default drive on a
      // row stands for the sequence's own.
      drive(row->drive.kind == KickDriveKind::Default ? sequence.drive : row->drive, c);
    }
  }
  // True only from a completed Pose row or a hook that sets finished.
  return c.finished;
}
