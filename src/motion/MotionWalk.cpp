// Walk cycles: one 0.02 s cycle of the walking engine per call, the measured
// leg angles in and the engine's leg speeds out as this cycle's joint
// commands, with the arms swinging in time with the steps.

#include "motion/Motion.h"

#include "model/Types.h"

using dovu::Types;

namespace {

/// The twelve leg joints in the engine's order: left leg, then right leg.
const int firstLegJoint = Types::LLEG1;
const int legJoints = 12;
/// Gain of the arm targets (4 rad/s per radian of error).
const double armGain = 200;

/// One arm joint's walk target at step count 0, on odd and on even counts.
struct ArmSwing
{
  int joint;
  double atRest;
  double oddStep;
  double evenStep;
};

/// Shoulders swing opposite to the legs; rolls and elbows hold.
const ArmSwing armSwing[] = {
  {Types::LARM1, 1.5707963267948966, 2.0943951023931953, 1.0471975511965976},
  {Types::RARM1, 1.5707963267948966, 1.0471975511965976, 2.0943951023931953},
  {Types::LARM2, 0.08726646259971647, 0.08726646259971647, 0.08726646259971647},
  {Types::RARM2, -0.08726646259971647, -0.08726646259971647, -0.08726646259971647},
  {Types::LARM3, -1.5707963267948966, -1.5707963267948966, -1.5707963267948966},
  {Types::RARM3, 1.5707963267948966, 1.5707963267948966, 1.5707963267948966},
};

/// The arm targets of the walk for the engine's step count.
void swingArms(AgentControl &control)
{
  int const steps = control.walkEngine.getStepCount();
  for (ArmSwing const &arm : armSwing)
  {
    double const target = steps == 0 ? arm.atRest : (steps % 2 != 0 ? arm.oddStep : arm.evenStep);
    control.setJointTarget(arm.joint, target, armGain);
  }
}

/// The omnidirectional gait's parameters; all but the centre-of-mass height
/// take effect only between steps.
void setOmniGait(WalkEngine &engine)
{
  engine.setStepPeriod(0.16);
  engine.setComHeight(0.226);
  engine.setDoubleSupportTime(0.02);
  engine.setDoubleSupportEnabled(false);
  engine.setStepHeight(0.045);
}

} // namespace

int Motion::walkCycle(bool go, double x, double y, double turn)
{
  double angles[legJoints];
  double speeds[legJoints] = {};
  for (int k = 0; k < legJoints; ++k)
    angles[k] = getJointAngle(firstLegJoint + k) * radToDeg;
  int const walking = walkEngine.update(angles, speeds, x, y, turn, go);
  swingArms(*this);
  for (int k = 0; k < legJoints; ++k)
    setJointVelocity(firstLegJoint + k, speeds[k] * degToRad);
  return walking;
}

int Motion::omniWalkCycle(bool go, double length, double direction, double turn, double speed)
{
  // The omnidirectional engine works in the server's joint signs, which are
  // the body model's: the player-flipped leg joints are turned back.
  double angles[legJoints];
  double speeds[legJoints] = {};
  for (int k = 0; k < legJoints; ++k)
  {
    int const joint = firstLegJoint + k;
    angles[k] = getJointAngle(joint) * radToDeg;
    if (isSignFlipped(joint))
      angles[k] = -angles[k];
  }
  int const walking = walkEngine.updateOmni(angles, speeds, go, length, direction, turn, speed);
  swingArms(*this);
  for (int k = 0; k < legJoints; ++k)
  {
    int const joint = firstLegJoint + k;
    double const v = isSignFlipped(joint) ? -speeds[k] : speeds[k];
    setJointVelocity(joint, v * degToRad);
  }
  return walking;
}

int Motion::fastOmniWalk(bool go, double length, double direction, double turn)
{
  setOmniGait(walkEngine);
  return omniWalkCycle(go, go ? length : 0, go ? direction : 0, turn, 1.0);
}

int Motion::fastOmniWalkFull(bool go, double length, double direction, double turn, double speed)
{
  setOmniGait(walkEngine);
  return omniWalkCycle(go, length, direction, turn, speed);
}
