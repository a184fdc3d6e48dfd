// Getting up after a fall and the fixed poses. The poses and the two get-up
// sequences are tables (one row per joint command, one step per state) run by
// the small engine below; getUp itself only chains the sequences.

#include "motion/Motion.h"

#include <cmath>
#include <limits>
#include <vector>

#include "model/Types.h"

using dovu::Types;

namespace {

/// The control law a table row drives its joint with.
enum class Drive
{
  /// setJointTarget(joint, target, gain)
  Target,
  /// approachJointAngle(joint, target), which negates LLEG1's target itself
  Approach,
  /// approachJointAngleDeg(joint, target in degrees, speed), which negates LLEG1's target itself
  ApproachDeg,
  /// setJointVelocityScaled(joint, value)
  Scaled
};

/// One joint command of a pose or a sequence step.
struct JointCommand
{
  Drive drive;
  int joint;
  /// Target angle in degrees (every drive but Scaled), or the scaled velocity.
  double value;
  /// Gain of Target, speed of ApproachDeg; unused by the other drives.
  double gain;
};

/// lower < measured angle in degrees < upper; an open side is infinite. A
/// reading that is not a number lies in no window.
struct AngleWindow
{
  int joint;
  double lower;
  double upper;
};

/// One state of a sequence: its commands, the windows that let it go on (all
/// of them; none lets it go on at once), the commands of the cycle it is left
/// in, and where it goes.
struct SequenceStep
{
  /// The step runs goToInitialPose instead of commands and windows and is left
  /// when the pose is reached.
  bool initialPose;
  std::vector<JointCommand> commands;
  std::vector<AngleWindow> until;
  std::vector<JointCommand> onLeave;
  int next;
  /// The sequence returns true in the cycle this step is left.
  bool finishes;
};

struct Sequence
{
  /// Commanded first in every call, whatever the state.
  std::vector<JointCommand> everyCycle;
  std::vector<SequenceStep> steps;
  /// A state number outside the table goes back to 0 (else it stays).
  bool unknownStateRestarts;
};

/// A pose held by commanding it anew in every call, and the windows that say
/// it is reached.
struct Pose
{
  std::vector<JointCommand> commands;
  std::vector<AngleWindow> reached;
};

constexpr double unbounded = std::numeric_limits<double>::infinity();

/// Degrees to radians as the targets are given (exact for the table values).
constexpr double radians(double degrees)
{
  return degrees * M_PI / 180;
}

JointCommand target(int joint, double degrees, double gain)
{
  return {Drive::Target, joint, degrees, gain};
}

JointCommand approach(int joint, double degrees)
{
  return {Drive::Approach, joint, degrees, 0};
}

JointCommand approachDeg(int joint, double degrees, double speed)
{
  return {Drive::ApproachDeg, joint, degrees, speed};
}

JointCommand scaled(int joint, double value)
{
  return {Drive::Scaled, joint, value, 0};
}

AngleWindow below(int joint, double degrees)
{
  return {joint, -unbounded, degrees};
}

AngleWindow above(int joint, double degrees)
{
  return {joint, degrees, unbounded};
}

AngleWindow within(int joint, double lower, double upper)
{
  return {joint, lower, upper};
}

// ---- the tables ----------------------------------------------------------

// Arms hanging at the sides, legs straight, head level. Gain 400 throughout
// but for the right elbow yaw.
Pose const initialPose = {
  {target(Types::RARM1, 90, 400), target(Types::LARM1, 90, 400),
   target(Types::RARM2, 0, 400), target(Types::LARM2, 0, 400),
   target(Types::RARM3, 90, 100),
   target(Types::LARM3, -90, 400), target(Types::RARM4, 0, 400), target(Types::LARM4, 0, 400),
   target(Types::RLEG1, 0, 400), target(Types::LLEG1, 0, 400),
   target(Types::RLEG2, 0, 400), target(Types::LLEG2, 0, 400),
   target(Types::RLEG3, 0, 400), target(Types::LLEG3, 0, 400),
   target(Types::RLEG4, 0, 400), target(Types::LLEG4, 0, 400),
   target(Types::RLEG5, 0, 400), target(Types::LLEG5, 0, 400),
   target(Types::RLEG6, 0, 400), target(Types::LLEG6, 0, 400),
   target(Types::HEAD1, 0, 400), target(Types::HEAD2, 0, 400)},
  // The head is not tested.
  {within(Types::RARM1, 89, 91), within(Types::LARM1, 89, 91),
   within(Types::RARM2, -1, 1), within(Types::LARM2, -1, 1),
   within(Types::RARM3, 89, 91), within(Types::LARM3, -91, -89),
   within(Types::RARM4, -1, 1), within(Types::LARM4, -1, 1),
   within(Types::RLEG1, -1, 1), within(Types::LLEG1, -1, 1),
   within(Types::RLEG2, -1, 1), within(Types::LLEG2, -1, 1),
   within(Types::RLEG3, -1, 1), within(Types::LLEG3, -1, 1),
   within(Types::RLEG4, -1, 1), within(Types::LLEG4, -1, 1),
   within(Types::RLEG5, -1, 1), within(Types::LLEG5, -1, 1),
   within(Types::RLEG6, -1, 1), within(Types::LLEG6, -1, 1)}};

Pose const getUpPreparation = {
  {target(Types::HEAD1, 0, 100), target(Types::HEAD2, 0, 100),
   target(Types::LARM1, -90, 100), target(Types::RARM1, -90, 100),
   target(Types::LARM2, 50, 100), target(Types::RARM2, -50, 100),
   target(Types::LLEG1, -90, 100), target(Types::RLEG1, -90, 100)},
  {below(Types::LARM1, -80)}};

// The two blocks are not mirror images: the blocking knee bends to 100 degrees
// on the left and 90 on the right, its ankle roll goes to 25 and -30, and both
// are judged by the left ankle roll.
Pose const leftBlock = {
  {target(Types::LARM1, -90, 350), target(Types::LLEG2, -25, 350),
   target(Types::LLEG3, -50, 350), target(Types::LLEG4, 100, 350),
   target(Types::LLEG5, -50, 350), target(Types::LLEG6, 25, 350),
   target(Types::RARM1, -90, 350), target(Types::RLEG3, 0, 350),
   target(Types::RLEG4, 0, 350), target(Types::RLEG5, 0, 350),
   target(Types::RLEG6, 25, 350)},
  {above(Types::LLEG6, 24)}};

Pose const rightBlock = {
  {target(Types::LLEG3, 0, 350), target(Types::LLEG4, 0, 350),
   target(Types::LLEG5, 0, 350), target(Types::LLEG6, -25, 350),
   target(Types::RARM1, -90, 350), target(Types::LARM1, -90, 350),
   target(Types::RLEG2, 25, 350), target(Types::RLEG3, -50, 350),
   target(Types::RLEG4, 90, 350), target(Types::RLEG5, -50, 350),
   target(Types::RLEG6, -30, 350)},
  {below(Types::LLEG6, -24)}};

// From the back: swing the hips up hard (the scaled command is far beyond the
// other laws' limit and stays unclamped: the server limits the joint itself),
// tuck the legs, sit up over the feet, stand.
Sequence const fromBack = {
  {approach(Types::HEAD1, 0), approach(Types::HEAD2, 0)},
  {
    {false,
     {approach(Types::RARM1, 1), approach(Types::LARM1, 1),
      scaled(Types::RLEG3, -1.0), scaled(Types::LLEG3, -1.0)},
     {below(Types::RLEG3, -98)},
     {scaled(Types::RLEG3, 0), scaled(Types::LLEG3, 0)},
     1, false},
    {false,
     {approach(Types::RLEG1, -90), approach(Types::LLEG1, -90),
      approach(Types::RLEG4, 95), approach(Types::LLEG4, 95),
      approach(Types::RLEG5, 17), approach(Types::LLEG5, 17),
      approach(Types::RLEG6, 7), approach(Types::LLEG6, -7)},
     {above(Types::RLEG4, 85)},
     {},
     2, false},
    {false,
     {approach(Types::LLEG1, -20), approach(Types::RLEG1, -20),
      approach(Types::LLEG3, -100), approach(Types::RLEG3, -100),
      approach(Types::LLEG4, 60), approach(Types::RLEG4, 60),
      approach(Types::RLEG5, -5), approach(Types::LLEG5, -5),
      approach(Types::RLEG6, 0), approach(Types::LLEG6, 0)},
     {below(Types::RLEG4, 62)},
     {},
     3, false},
    // The hip rolls get no command here.
    {false,
     {approach(Types::RARM1, 90), approach(Types::LARM1, 90),
      approach(Types::RLEG1, 0), approach(Types::LLEG1, 0),
      approach(Types::RLEG3, 0), approach(Types::LLEG3, 0),
      approach(Types::RLEG4, 0), approach(Types::LLEG4, 0),
      approach(Types::RLEG5, 0), approach(Types::LLEG5, 0),
      approach(Types::RLEG6, 0), approach(Types::LLEG6, 0)},
     {above(Types::RLEG3, -1)},
     {},
     0, true},
  },
  true};

// From the front: arms forward, push the hips back onto the knees and spread
// the ankles, then rise slowly into a crouch.
Sequence const fromFront = {
  {approach(Types::HEAD1, 0), approach(Types::HEAD2, 0)},
  {
    {true, {}, {}, {}, 1, false},
    {false,
     {approachDeg(Types::RARM1, 0, 2.0), approachDeg(Types::LARM1, 0, 2.0),
      approachDeg(Types::RARM2, 0, 2.0), approachDeg(Types::LARM2, 0, 2.0)},
     {within(Types::RARM1, -2, 2)},
     {},
     2, false},
    {false,
     {approachDeg(Types::RLEG1, -60, 0.1), approachDeg(Types::LLEG1, -60, 0.1),
      approachDeg(Types::RLEG6, 30, 0.03), approachDeg(Types::LLEG6, -30, 0.03),
      approachDeg(Types::RLEG5, 40, 0.06), approachDeg(Types::LLEG5, 40, 0.06),
      approachDeg(Types::RLEG3, -70, 0.06), approachDeg(Types::LLEG3, -70, 0.06)},
     {above(Types::RLEG6, 28)},
     {},
     3, false},
    {false,
     {approachDeg(Types::RLEG4, 62.95, 0.05), approachDeg(Types::LLEG4, 62.95, 0.05),
      approachDeg(Types::RLEG1, 0, 0.05), approachDeg(Types::LLEG1, 0, 0.05),
      approachDeg(Types::LLEG2, 0, 2.0), approachDeg(Types::RLEG2, 0, 2.0),
      approachDeg(Types::RLEG5, -40.65, 0.05), approachDeg(Types::LLEG5, -40.65, 0.05),
      approachDeg(Types::RLEG6, 0, 0.05), approachDeg(Types::LLEG6, 0, 0.05),
      approachDeg(Types::RARM1, 90, 0.05), approachDeg(Types::LARM1, 90, 0.05),
      approachDeg(Types::RARM2, -15, 0.05), approachDeg(Types::LARM2, 15, 0.05),
      approachDeg(Types::RARM3, 90, 0.05), approachDeg(Types::LARM3, -90, 0.05),
      approachDeg(Types::RARM4, 30, 0.03), approachDeg(Types::LARM4, -30, 0.03),
      approachDeg(Types::RLEG3, -22.29, 0.03), approachDeg(Types::LLEG3, -22.29, 0.03)},
     {above(Types::RLEG3, -24.29), below(Types::LLEG3, -20.29),
      above(Types::RLEG2, -2), below(Types::LLEG2, 2)},
     {},
     4, false},
    {false, {}, {}, {}, 0, true},
  },
  false};

// ---- the engine ------------------------------------------------------------

void command(Motion &body, JointCommand const &c)
{
  switch (c.drive)
  {
    case Drive::Target:
      body.setJointTarget(c.joint, radians(c.value), c.gain);
      break;
    case Drive::Approach:
      body.approachJointAngle(c.joint, radians(c.value));
      break;
    case Drive::ApproachDeg:
      body.approachJointAngleDeg(c.joint, c.value, c.gain);
      break;
    case Drive::Scaled:
      body.setJointVelocityScaled(c.joint, c.value);
      break;
  }
}

void command(Motion &body, std::vector<JointCommand> const &commands)
{
  for (JointCommand const &c : commands)
    command(body, c);
}

/// Every window holds, each tested on a fresh reading, in table order.
bool inside(Motion const &body, std::vector<AngleWindow> const &windows)
{
  for (AngleWindow const &w : windows)
  {
    double const degrees = body.getJointAngle(w.joint) * AgentControl::radToDeg;
    if (!(w.lower < degrees && degrees < w.upper))
      return false;
  }
  return true;
}

bool hold(Motion &body, Pose const &pose)
{
  command(body, pose.commands);
  return inside(body, pose.reached);
}

/// One cycle of a sequence; true in the cycle a finishing step is left.
bool runSequence(Motion &body, Sequence const &sequence, int &state)
{
  command(body, sequence.everyCycle);
  if (state < 0 || state >= static_cast<int>(sequence.steps.size()))
  {
    if (sequence.unknownStateRestarts)
      state = 0;
    return false;
  }
  SequenceStep const &step = sequence.steps[state];
  bool leave;
  if (step.initialPose)
    leave = body.goToInitialPose();
  else
  {
    command(body, step.commands);
    leave = inside(body, step.until);
  }
  if (!leave)
    return false;
  command(body, step.onLeave);
  state = step.next;
  return step.finishes;
}

}  // namespace

bool Motion::goToInitialPose()
{
  if (inside(*this, initialPose.reached))
    return true;
  command(*this, initialPose.commands);
  return false;
}

bool Motion::prepareGetUp()
{
  return hold(*this, getUpPreparation);
}

bool Motion::blockLeft()
{
  return hold(*this, leftBlock);
}

bool Motion::blockRight()
{
  return hold(*this, rightBlock);
}

bool Motion::getUpFromBack()
{
  return runSequence(*this, fromBack, getUpState.fromBack);
}

bool Motion::getUpFromFront()
{
  double const now = getGameTime();
  // A long pause means a new fall: start over with the initial pose.
  if (now - getUpState.fromFrontLastCall > 10)
    getUpState.fromFront = 0;
  getUpState.fromFrontLastCall = now;
  return runSequence(*this, fromFront, getUpState.fromFront);
}

bool Motion::getUp()
{
  fallReactionEnabled = false;
  double const forward = getFilteredAcceleration().x();
  int &state = getUpState.getUp;
  switch (state)
  {
    case 0:
      if (goToInitialPose())
      {
        // The third path (3, 4) is taken only by a reading that is not a
        // number: every real one is either above -3 or below 3.
        if (forward > -3)
          state = 1;
        else if (!(forward < 3))
          state = 3;
        else
          state = 2;
      }
      return false;
    case 1:
      if (getUpFromBack())
        state = 5;
      return false;
    case 2:
      if (getUpFromFront())
        state = 5;
      return false;
    case 3:
      if (prepareGetUp())
        state = 4;
      return false;
    case 4:
      if (goToInitialPose())
        state = 1;
      return false;
    case 5:
      walkEngine.resetWithFeet(getLimbPosition(Types::LANKLE), getLimbPosition(Types::RANKLE));
      fallReactionEnabled = true;
      state = 0;
      return true;
    default:
      state = 0;
      return false;
  }
}
