/*
 * Builds the outgoing command trees as Predicate lists whose first element is the command name;
 * each queue wrapper builds one tree and appends it to the outgoing queue through queueMessage.
 * Every double goes through addNumber, which puts 0 in place of a value that is not finite. The
 * player number in init is written directly as an unsigned leaf.
 */
#include "comm/AgentSocketComm.h"

#include <cmath>
#include <iostream>

namespace dovu {

namespace {

rf<Predicate> makeList(std::string const &name) { return rf<Predicate>(new Predicate(AST::Node::LIST, name)); }

rf<Predicate> makeLeaf(std::string const &text) { return rf<Predicate>(new Predicate(AST::Node::LEAF, text)); }

} // namespace

// Radians to degrees: 1.5707963267948966 rad/s becomes 1.5707963267948966 / 3.141592653589793 *
// 180 = 90 deg/s.
double AgentSocketComm::toDegrees(double speed) { return speed / 3.141592653589793 * 180.0; }

void AgentSocketComm::addNumber(rf<Predicate> const &list, double value)
{
  // NaN and both infinities fail this test; finite values, 0 included, pass unchanged.
  if (!std::isfinite(value))
  {
    std::cerr << "(AgentSocketComm::addNumber) not a finite number: " << value << ", sending 0" << std::endl;
    value = 0.0;
  }
  rf<Predicate>(list)->addLeaf(5u, value);
}

rf<Predicate> AgentSocketComm::makeInitMessage(int playerNumber, std::string const &teamName)
{
  rf<Predicate> init = makeList("init");
  rf<Predicate> unum = makeList("unum");
  // Tree shape: init holds a unum list with the number and a teamname list with the name as one
  // leaf.
  unum->addLeaf(static_cast<unsigned>(playerNumber));
  init->addChild(unum);
  rf<Predicate> team = makeList("teamname");
  team->addChild(makeLeaf(teamName));
  init->addChild(team);
  return init;
}

// An empty syn list; update queues one each cycle.
rf<Predicate> AgentSocketComm::makeSynMessage() { return makeList("syn"); }

rf<Predicate> AgentSocketComm::makeSayMessage(std::string const &text)
{
  rf<Predicate> say = makeList("say");
  // The whole text becomes a single leaf, not split into words.
  say->addChild(makeLeaf(text));
  return say;
}

rf<Predicate> AgentSocketComm::makeBeamMessage(Eigen::Vector3d const &pose)
{
  rf<Predicate> beam = makeList("beam");
  // Order x, y, angle: the pose's components 0, 1 and 2.
  addNumber(beam, pose[0]);
  addNumber(beam, pose[1]);
  addNumber(beam, pose[2]);
  return beam;
}

void AgentSocketComm::queueInitMessage(int playerNumber, std::string const &teamName)
{
  queueMessage(makeInitMessage(playerNumber, teamName));
}

void AgentSocketComm::queueSynMessage() { queueMessage(makeSynMessage()); }

void AgentSocketComm::queueSayMessage(std::string const &text) { queueMessage(makeSayMessage(text)); }

void AgentSocketComm::queueBeamMessage(Eigen::Vector3d const &pose) { queueMessage(makeBeamMessage(pose)); }

} // namespace dovu
