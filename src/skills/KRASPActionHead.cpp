// Head control of the skill layer: keep the camera moving so the localiser
// sees the field, and keep the ball in view while still swinging past it.

#include "skills/KRASPAction.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::Types;

namespace {

/// Pan speed of the scan: the joint speed limit (351.77 degrees per second).
double const scanSpeed = 6.139544709740453;
/// The scan and the sweep reverse once the pan has passed this, degrees.
double const reverseDegrees = 100;
/// Tilt of both behaviours: 28 degrees down.
double const tilt = 0.4886921905584123;
double const tiltGain = 200;
double const panGain = 300;
/// The tracking aims this far (45 degrees) to one side of the object ...
double const trackOffset = 0.7853981633974483;
/// ... until the pan has passed the object by this (40 degrees).
double const trackPassed = 0.6981317007977318;
/// The sweep's pan target while the object is lost (110 degrees).
double const sweepTarget = 1.9198621771937625;

} // namespace

void KRASPAction::scanHead()
{
  double const panDegrees = getJointAngle(Types::HEAD1) * 57.29577951308232;
  if (headState.scanTowardNegative)
  {
    setJointVelocity(Types::HEAD1, -scanSpeed);
    if (panDegrees < -reverseDegrees)
      headState.scanTowardNegative = false;
  }
  else
  {
    setJointVelocity(Types::HEAD1, scanSpeed);
    if (panDegrees > reverseDegrees)
      headState.scanTowardNegative = true;
  }
  setJointTarget(Types::HEAD2, tilt, tiltGain);
}

void KRASPAction::trackObject(int id)
{
  double const bearing = toPolar(getRelativePosition(id))[1];
  double const pan = getJointAngle(Types::HEAD1);
  bool &towardNegative = headState.trackTowardNegative;

  // A bearing that is not a number is treated as an object not seen: the
  // head sweeps rather than aiming at it.
  if (isObjectSeen(id) && std::isfinite(bearing))
  {
    double target;
    if (pan - bearing > trackPassed)
    {
      towardNegative = true;
      target = bearing - trackOffset;
    }
    else if (pan - bearing < -trackPassed)
    {
      towardNegative = false;
      target = bearing + trackOffset;
    }
    else
    {
      target = towardNegative ? bearing - trackOffset : bearing + trackOffset;
    }
    setJointTarget(Types::HEAD1, target, panGain);
  }
  else
  {
    double const panDegrees = pan * 180 / 3.141592653589793;
    if (towardNegative)
    {
      setJointTarget(Types::HEAD1, -sweepTarget, panGain);
      if (panDegrees < -reverseDegrees)
        towardNegative = false;
    }
    else
    {
      setJointTarget(Types::HEAD1, sweepTarget, panGain);
      if (panDegrees > reverseDegrees)
        towardNegative = true;
    }
  }
  setJointTarget(Types::HEAD2, tilt, tiltGain);
}
