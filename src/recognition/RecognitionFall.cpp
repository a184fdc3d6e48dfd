// Fall detection from the filtered accelerometer, and the arms' reaction to a
// sideways fall.

#include "recognition/Recognition.h"

#include <cmath>

#include "model/Types.h"

using dovu::Types;

bool Recognition::isFallen() const
{
  Eigen::Vector3d const a = getFilteredAcceleration();
  double const x = std::fabs(a.x());
  double const y = std::fabs(a.y());
  return std::fabs(a.z()) < 2 && x < 11.5 && y < 11.5 && (x > 9 || y > 9);
}

Recognition::ArmReaction Recognition::chooseArmReaction(Eigen::Vector3d const &a, Eigen::Vector3d const &g,
                                                        double larm1Deg, double larm2Deg, double rarm1Deg,
                                                        double rarm2Deg)
{
  // Lying on a side shows as a large sideways acceleration whatever the
  // side, and takes the left branch; the roll rate alone reaches the right.
  if (std::fabs(a.y()) > 9 || g.x() < -1.3)
    return larm2Deg < 50 && larm1Deg > -50 ? ArmReaction::SwingLeft : ArmReaction::Relax;
  if (g.x() > 1.3)
    return rarm2Deg > -50 && rarm1Deg > -50 ? ArmReaction::SwingRight : ArmReaction::Relax;
  return ArmReaction::None;
}

void Recognition::reactToFallWithArms()
{
  if (!fallReactionEnabled)
    return;
  ArmReaction const reaction =
    chooseArmReaction(getFilteredAcceleration(), getGyro(), getJointAngle(Types::LARM1) * radToDeg,
                      getJointAngle(Types::LARM2) * radToDeg, getJointAngle(Types::RARM1) * radToDeg,
                      getJointAngle(Types::RARM2) * radToDeg);
  switch (reaction)
  {
    case ArmReaction::None:
      break;
    case ArmReaction::SwingLeft:
      setJointVelocity(Types::LARM1, -M_PI);
      setJointVelocity(Types::LARM2, M_PI);
      break;
    case ArmReaction::SwingRight:
      setJointVelocity(Types::RARM1, -M_PI);
      setJointVelocity(Types::RARM2, -M_PI);
      break;
    case ArmReaction::Relax:
      // The arm has already swung out (or is held): bring both shoulders back.
      for (int joint : {Types::LARM1, Types::RARM1, Types::LARM2, Types::RARM2})
        setJointTarget(joint, 0, 330);
      break;
  }
}
