#pragma once
// The agent's own body as its layers sense it, on a ScriptedWorld: joint
// angles, accelerometer and gyro are written into the perception store and
// taken in by the body model's update, as a server message leaves them. As a
// fake body it also follows the joint velocity commands of a cycle.
#include "recognition/ScriptedWorld.h"

#include "agent/AgentControl.h"
#include "agent/KRASPAgentModel.h"
#include "model/Joint.h"
#include "model/Types.h"
#include "perception/Cochlea.h"

#include <gtest/gtest.h>

#include <Eigen/Core>

#include <algorithm>
#include <array>
#include <cmath>

namespace scripted {

class SensedBody
{
public:
  explicit SensedBody(ScriptedWorld &world) : d_world(world) { publish(); }

  /// Degrees to radians as the motion tables give their targets.
  static double rad(double degrees) { return degrees * M_PI / 180; }

  /// The angle (rad, player sign) the body reports for a joint.
  double angle(int joint) const { return d_angles[joint]; }

  /// Sets a joint's angle (rad, player sign).
  void setAngle(int joint, double radians)
  {
    d_angles[joint] = radians;
    d_degrees[joint] = NAN;
    publish();
  }
  /// Sets a joint's angle in degrees; the player layers read back exactly
  /// this many degrees wherever the value allows (91, 62, -2, 24.29, ...).
  void setAngleDeg(int joint, double degrees)
  {
    d_degrees[joint] = degrees;
    d_angles[joint] = degrees / 180.0 * M_PI;
    publish();
  }
  /// Every joint at the same angle (rad, player sign).
  void setAllAngles(double radians)
  {
    for (int j = 0; j < dovu::Types::NJOINTS; ++j)
      d_angles[j] = radians;
    d_degrees.fill(NAN);
    publish();
  }

  /// Raw accelerometer reading, m/s^2, player axes.
  void setAccelerometer(Eigen::Vector3d const &a)
  {
    d_acc = a;
    publish();
  }
  /// Gyro rates, rad/s, player axes. The perception carries degrees per
  /// second, so not every value arrives exactly.
  void setGyro(Eigen::Vector3d const &g)
  {
    d_gyro = g;
    publish();
  }

  /// Makes the agent's filtered acceleration exactly a: one filter update
  /// from zero with a reading whose new-value share is a.
  void setFilteredAcceleration(KRASPAgentModel &agent, Eigen::Vector3d const &a)
  {
    double const weight = 1.0 - 0.9;
    Eigen::Vector3d reading;
    for (int i = 0; i < 3; ++i)
    {
      double r = a(i) / weight;
      for (int k = 0; k < 64 && weight * r != a(i); ++k)
        r = std::nextafter(r, weight * r < a(i) ? HUGE_VAL : -HUGE_VAL);
      ASSERT_EQ(a(i), weight * r) << "no reading gives a filtered " << a(i);
      reading(i) = r;
    }
    KRASPAgentModel::resetFilteredAcceleration();
    setAccelerometer(reading);
    agent.updateFilteredAcceleration();
    ASSERT_EQ(a, agent.getFilteredAcceleration());
  }

  /// One cycle of a body that moves every joint at its commanded velocity,
  /// limited to the joint speed the server allows, for dt seconds; the
  /// commands are then taken as sent.
  void follow(double dt = 0.02)
  {
    for (int j = 0; j < dovu::Types::NJOINTS; ++j)
    {
      double const v = std::max(-AgentControl::maxJointVelocity,
                                std::min(AgentControl::maxJointVelocity, jointVelocityCommand[j]));
      d_angles[j] += v * dt;
      d_degrees[j] = NAN;
      lastJointVelocity[j] = jointVelocityCommand[j];
      jointVelocityCommand[j] = 0;
    }
    publish();
  }

private:
  /// Writes every value into the perception store and runs the body model's
  /// update, which reads them all (and recomputes the limbs' transforms).
  void publish()
  {
    dovu::Cochlea &cochlea = d_world.cochlea();
    double const t = ++d_stamp * 0.02;
    for (int j = 0; j < dovu::Types::NJOINTS; ++j)
    {
      double const player = std::isnan(d_degrees[j]) ? d_angles[j] * 180.0 / M_PI : d_degrees[j];
      double const model = KRASPAgentModel::isSignFlipped(j) ? -player : player;
      int const info = d_world.body().getJoint(static_cast<dovu::Types::Joint>(j))->getInfoId();
      cochlea.setInfo(static_cast<dovu::Cochlea::InfoID>(info), Eigen::Vector4d(model, 0, 0, 0), t);
    }
    // Player axes (x forward, y left) are the library's (y, -x).
    cochlea.setInfo(dovu::Cochlea::iAcc, Eigen::Vector4d(-d_acc.y(), d_acc.x(), d_acc.z(), 0), t);
    Eigen::Vector3d const g = d_gyro * 180.0 / M_PI;
    cochlea.setInfo(dovu::Cochlea::iTorsoGyro, Eigen::Vector4d(-g.y(), g.x(), g.z(), 0), t);
    d_world.body().update();
  }

  ScriptedWorld &d_world;
  std::array<double, dovu::Types::NJOINTS> d_angles{};
  /// Where set in degrees, the degree value itself (NaN otherwise), so that
  /// it reaches the body model without a round trip through radians.
  std::array<double, dovu::Types::NJOINTS> d_degrees = nanArray();
  Eigen::Vector3d d_acc = Eigen::Vector3d(0, 0, 9.81);
  Eigen::Vector3d d_gyro = Eigen::Vector3d::Zero();
  int d_stamp = 0;

  static std::array<double, dovu::Types::NJOINTS> nanArray()
  {
    std::array<double, dovu::Types::NJOINTS> a;
    a.fill(NAN);
    return a;
  }
};

}  // namespace scripted
