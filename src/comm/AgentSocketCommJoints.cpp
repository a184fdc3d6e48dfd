/*
 * Builds the joint commands: each is a container holding one list named by the joint's effector,
 * looked up through the AgentModel singleton, with the joint's numbers as leaves. Hinge and
 * universal speeds go from rad/s to degrees per second before addNumber; the torque value goes out
 * as given. The queue wrappers append the built container to the outgoing queue.
 */
#include "comm/AgentSocketComm.h"

#include "model/AgentModel.h"
#include "model/Joint.h"
#include "runtime/Singleton.h"

namespace dovu {

namespace {

/// A joint command: a container around one list named by the joint's
/// effector; the numbers go into the list.
rf<Predicate> makeJointList(Types::Joint joint, rf<Predicate> &container)
{
  AgentModel &model = Singleton<AgentModel>::getInstance();
  // The caller's handle is replaced by the new container, the tree the builder returns; the list
  // returned here is only where the numbers go.
  container = rf<Predicate>(new Predicate(AST::Node::CONTAINER));
  rf<Joint> j = model.getJoint(joint);
  // The list is named by the effector text, so the server receives that name, not the joint's enum
  // value.
  rf<Predicate> list(new Predicate(AST::Node::LIST, j->getEffector()));
  container->addChild(list);
  return list;
}

} // namespace

rf<Predicate> AgentSocketComm::makeHingeJointMessage(Types::Joint joint, double speed)
{
  rf<Predicate> container;
  rf<Predicate> list = makeJointList(joint, container);
  addNumber(list, toDegrees(speed));
  // The container is returned, not the list: the effector list sits inside it.
  return container;
}

rf<Predicate> AgentSocketComm::makeTorqueJointMessage(Types::Joint joint, double value)
{
  rf<Predicate> container;
  rf<Predicate> list = makeJointList(joint, container);
  addNumber(list, value);
  return container;
}

rf<Predicate> AgentSocketComm::makeUniversalJointMessage(Types::Joint joint, double speed1, double speed2)
{
  rf<Predicate> container;
  rf<Predicate> list = makeJointList(joint, container);
  addNumber(list, toDegrees(speed1));
  // The second axis follows the first: 1 rad/s and 0.5 rad/s go out as about 57.3 and 28.6.
  addNumber(list, toDegrees(speed2));
  return container;
}

void AgentSocketComm::queueHingeJointMessage(Types::Joint joint, double speed)
{
  queueMessage(makeHingeJointMessage(joint, speed));
}

void AgentSocketComm::queueTorqueJointMessage(Types::Joint joint, double value)
{
  queueMessage(makeTorqueJointMessage(joint, value));
}

void AgentSocketComm::queueUniversalJointMessage(Types::Joint joint, double speed1, double speed2)
{
  queueMessage(makeUniversalJointMessage(joint, speed1, speed2));
}

} // namespace dovu
