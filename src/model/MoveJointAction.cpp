/*
 * Builds a MOVEJOINT action that keeps the joint and speed unchanged.
 */
#include "model/MoveJointAction.h"

namespace dovu {

MoveJointAction::MoveJointAction(Types::Joint joint, double speed) : Action(MOVEJOINT), d_joint(joint), d_speed(speed)
{
}

} // namespace dovu
