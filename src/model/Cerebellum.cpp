/*
 * Actions gather in a list through addAction. outputCommands merges them and queues socket
 * messages, looking up each joint's type in the AgentModel singleton. Only the hinge speeds last
 * sent survive from one output to the next.
 */
#include "model/Cerebellum.h"

#include "comm/AgentSocketComm.h"
#include "model/AgentModel.h"
#include "model/BeamAction.h"
#include "model/Joint.h"
#include "model/MoveJointAction.h"
#include "model/SayAction.h"
#include "runtime/Singleton.h"

#include <iostream>
#include <string>

namespace dovu {

Cerebellum::Cerebellum()
{
  // A first hinge speed exactly equal to unsentSpeed counts as unchanged and is not sent.
  for (double &speed : d_lastHingeSpeeds)
    speed = unsentSpeed;
}

Cerebellum::~Cerebellum() = default;

void Cerebellum::addAction(rf<Action> const &action) { d_actions.push_back(action); }

double Cerebellum::getLastHingeSpeed(int joint) const
{
  // An id out of range returns unsentSpeed rather than reading outside the array.
  return joint >= 0 && joint < Types::NJOINTS ? d_lastHingeSpeeds[joint] : unsentSpeed;
}

void Cerebellum::outputCommands(AgentSocketComm &comm)
{
  std::string say;
  // A joint with no action this cycle gets speed 0, so a hinge last sent nonzero is sent 0, and a
  // torque joint gets 0.
  double speed[Types::NJOINTS] = {};
  bool entered[Types::NJOINTS] = {};

  for (rf<Action> const &action : d_actions)
  {
    if (!action)
      continue;
    switch (action->getType())
    {
    case Action::BEAM:
    {
      // The cast relies on getType matching the action's class.
      BeamAction const &beam = static_cast<BeamAction const &>(*action);
      comm.queueBeamMessage(Eigen::Vector3d(beam.getX(), beam.getY(), beam.getAngle()));
      break;
    }
    case Action::SAY:
      // Texts are joined with no separator.
      say += static_cast<SayAction const &>(*action).getText();
      break;
    case Action::MOVEJOINT:
    {
      MoveJointAction const &move = static_cast<MoveJointAction const &>(*action);
      int joint = move.getJoint();
      if (joint < 0 || joint >= Types::NJOINTS)
      {
        std::cerr << "(Cerebellum::outputCommands) no such joint: " << joint << std::endl;
        break;
      }
      // The first action's speed is the entry as it is (-0 stays -0).
      if (entered[joint])
        speed[joint] += move.getSpeed();
      else
        speed[joint] = move.getSpeed();
      entered[joint] = true;
      break;
    }
    default:
      break;
    }
  }

  AgentModel &model = Singleton<AgentModel>::getInstance();
  for (int i = 0; i < Types::NJOINTS;)
  {
    Types::Joint id = static_cast<Types::Joint>(i);
    // An id with no joint in the model is skipped, and any speed summed for it is dropped.
    rf<Joint> joint = model.getJoint(id);
    if (!joint)
    {
      ++i;
      continue;
    }
    switch (joint->getType())
    {
    case Types::HINGE_JOINT:
      // A NaN never equals the last speed, so it counts as a change.
      if (!(speed[i] == d_lastHingeSpeeds[i]))
      {
        // For example, if 0.5 was last sent, 0.5 sends nothing and 0 sends a command.
        comm.queueHingeJointMessage(id, speed[i]);
        d_lastHingeSpeeds[i] = speed[i];
      }
      ++i;
      break;
    case Types::TORQUE_JOINT:
      comm.queueTorqueJointMessage(id, speed[i]);
      ++i;
      break;
    case Types::UNIVERSAL_JOINT:
      // The pair's second axis is the next id; the last id has none.
      comm.queueUniversalJointMessage(id, speed[i], i + 1 < Types::NJOINTS ? speed[i + 1] : 0.0);
      // The next id is consumed as the second axis whatever its own type, and it is not visited on
      // its own.
      i += 2;
      break;
    default:
      ++i;
      break;
    }
  }

  if (!say.empty())
    comm.queueSayMessage(say);

  // Hinge memory is kept; the action references are released here.
  d_actions.clear();
}

} // namespace dovu
