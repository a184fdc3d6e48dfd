/*
 * Adapts the shared body model to the player layers. Every reading comes from the AgentModel
 * singleton and is converted with toTeamAxes, and joint angles are negated for the joints that
 * isSignFlipped lists, the same test sendJointVelocities applies on output. The accelerometer
 * filter keeps its state at file scope, so all instances share it. It starts at zero and changes
 * only when updateFilteredAcceleration is called; getFilteredAcceleration returns whatever the
 * last call left.
 */
#include "agent/KRASPAgentModel.h"

#include <cmath>
#include <iostream>

#include "agent/PlayerGeometry.h"
#include "localisation/NormalDistribution.h"
#include "model/AgentModel.h"
#include "model/BodyPart.h"
#include "model/Joint.h"
#include "model/Types.h"
#include "runtime/Singleton.h"

using dovu::AgentModel;
using dovu::Singleton;
using dovu::Types;

namespace {

// The filter state, in player axes; zero at program start.
Eigen::Vector3d filteredAcceleration = Eigen::Vector3d::Zero();

// 1 - 0.9 as computed in double precision (not 0.1).
double const newWeight = 1.0 - 0.9;
double const oldWeight = 0.9;

double angleMean(AgentModel const &model, int joint)
{
  auto j = model.getJoint(static_cast<Types::Joint>(joint));
  // Component 0 of the angle's mean, which is the body model's estimate in its own sign.
  return j->getAngle()->getMean()(0);
}

// A foot reading of the body model for side -1 (left) or 1 (right), in
// team axes; zero, with a complaint, for any other side.
Eigen::Vector3d footReading(Eigen::Vector3d (AgentModel::*reading)(Types::Side) const, int side)
{
  AgentModel const &model = Singleton<AgentModel>::getInstance();
  if (side == -1)
    return toTeamAxes((model.*reading)(Types::LEFT));
  if (side == 1)
    return toTeamAxes((model.*reading)(Types::RIGHT));
  std::cerr << "unknown side.\n";
  return Eigen::Vector3d::Zero();
}

}  // namespace

KRASPAgentModel::KRASPAgentModel(std::string teamName, std::string confFile, std::string host,
                                 int port, int unum)
  : dovu::HumanoidAgent(teamName, confFile, host, port, unum)
{
  std::cout << "setting KraspAgentModel" << std::flush;
  std::cout << "Done." << std::flush;
}

// The same list serves reading and writing, and negating twice cancels out, so a command computed
// from getJointAngle leaves in the body model's sign.
bool KRASPAgentModel::isSignFlipped(int joint)
{
  switch (joint)
  {
  case Types::HEAD2:
  case Types::LLEG1:
  case Types::LLEG3:
  case Types::LLEG4:
  case Types::LLEG5:
  case Types::RLEG3:
  case Types::RLEG4:
  case Types::RLEG5:
  case Types::LARM1:
  case Types::RARM1:
    return true;
  default:
    return false;
  }
}

double KRASPAgentModel::getJointAngle(int joint) const
{
  double const angle = angleMean(Singleton<AgentModel>::getInstance(), joint);
  return isSignFlipped(joint) ? -angle : angle;
}

bool KRASPAgentModel::isJointAngleReached(int joint, double target, double tolerance) const
{
  return std::abs(getJointAngle(joint) - target) < tolerance;
}

Eigen::Vector3d KRASPAgentModel::getJointPosition(int joint) const
{
  auto j = Singleton<AgentModel>::getInstance().getJoint(static_cast<Types::Joint>(joint));
  // The translation column of the joint's transform, converted to player axes; getLimbPosition
  // does the same with getLimbTransform, whose result stays in library axes.
  return toTeamAxes(j->getTransform().block<3, 1>(0, 3));
}

Eigen::Vector3d KRASPAgentModel::getLimbPosition(int bodyPart) const
{
  return toTeamAxes(getLimbTransform(bodyPart).block<3, 1>(0, 3));
}

Eigen::Matrix4d KRASPAgentModel::getLimbTransform(int bodyPart) const
{
  auto part = Singleton<AgentModel>::getInstance().getBodyPart(static_cast<Types::BodyPart>(bodyPart));
  return part->getTransform();
}

Eigen::Vector3d KRASPAgentModel::getFootForce(int side) const
{
  return footReading(&AgentModel::getFootForce, side);
}

Eigen::Vector3d KRASPAgentModel::getFootForceCenter(int side) const
{
  return footReading(&AgentModel::getFootForceCenter, side);
}

Eigen::Vector3d KRASPAgentModel::getGyro() const
{
  return toTeamAxes(Singleton<AgentModel>::getInstance().getGyro());
}

Eigen::Vector3d KRASPAgentModel::getFilteredAcceleration() const
{
  return filteredAcceleration;
}

Eigen::VectorXd KRASPAgentModel::getJointAngles() const
{
  AgentModel &model = Singleton<AgentModel>::getInstance();
  Eigen::VectorXd angles(22);
  // Uses angleMean directly, so unlike getJointAngle no sign is flipped.
  for (int i = 0; i < 22; ++i)
    angles(i) = angleMean(model, i);
  return angles;
}

void KRASPAgentModel::updateFilteredAcceleration()
{
  Eigen::Vector3d const a = toTeamAxes(Singleton<AgentModel>::getInstance().getAccelerometer());
  // From the zero state, a constant reading of 9.81 gives 0.981, then 1.864, and reaches 90% of
  // the reading after about 22 calls (0.9^22 ≈ 0.098).
  for (int i = 0; i < 3; ++i)
    filteredAcceleration(i) = newWeight * a(i) + oldWeight * filteredAcceleration(i);
}

void KRASPAgentModel::resetFilteredAcceleration()
{
  filteredAcceleration.setZero();
}
