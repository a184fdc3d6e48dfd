#ifndef DOVU_MODEL_MOVEJOINTACTION_H
#define DOVU_MODEL_MOVEJOINTACTION_H

#include "model/Action.h"
#include "model/Types.h"

namespace dovu {

/// Move one joint this cycle. The speed is in radians per second for a
/// hinge or universal joint (sent in degrees per second); for a torque joint
/// it is the value sent unchanged.
///
///   cerebellum.addAction(rf<Action>(new MoveJointAction(Types::HEAD1, 0.5)));
class MoveJointAction : public Action
{
public:
  MoveJointAction(Types::Joint joint, double speed);

  Types::Joint getJoint() const { return d_joint; }
  double getSpeed() const { return d_speed; }

private:
  Types::Joint d_joint;
  double d_speed;
};

} // namespace dovu

#endif
