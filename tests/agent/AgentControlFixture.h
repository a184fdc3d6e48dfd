#pragma once
// The library services the player layers stand on, built from the project's
// body description as start-up builds them (without a server): a fixture for
// the tests of the player layers' base.
#include "agent/AgentControl.h"
#include "comm/AgentSocketComm.h"
#include "localisation/KalmanLocalizer.h"
#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "model/Cerebellum.h"
#include "model/Joint.h"
#include "model/Types.h"
#include "model/WorldModel.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class PlayerBodyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    using namespace dovu;
    Singleton<Conf>::install(std::make_unique<Conf>(testpaths::source("conf/krasp3d.xml")));
    Singleton<AgentSocketComm>::initialize();
    Singleton<Cochlea>::initialize();
    Singleton<WorldModel>::initialize();
    AgentModel &body = Singleton<AgentModel>::initialize();
    body.setUnum(5);
    body.initBody();
    Singleton<Cerebellum>::initialize();
    Singleton<Clock>::initialize<RC3DClock>();
    Singleton<Localizer>::initialize<KalmanLocalizer>();
    KRASPAgentModel::resetFilteredAcceleration();
    std::fill(jointVelocityCommand, jointVelocityCommand + 22, 0.0);
    std::fill(lastJointVelocity, lastJointVelocity + 22, 0.0);
  }

  dovu::AgentModel &body() { return dovu::Singleton<dovu::AgentModel>::getInstance(); }
  dovu::Cochlea &cochlea() { return dovu::Singleton<dovu::Cochlea>::getInstance(); }
  dovu::Cerebellum &cerebellum() { return dovu::Singleton<dovu::Cerebellum>::getInstance(); }

  /// Sets a joint's angle (rad) in the body model's own sign.
  void setBodyAngle(int joint, double angle)
  {
    body().getJoint(static_cast<dovu::Types::Joint>(joint))->setAngle(angle, 1.0);
  }

  /// Stores a sensor value as a message would, then runs the body model's update.
  void perceive(int infoId, Eigen::Vector3d const &value)
  {
    static double time = 0;
    time += 0.02;
    cochlea().setInfo(static_cast<dovu::Cochlea::InfoID>(infoId),
                      Eigen::Vector4d(value.x(), value.y(), value.z(), 0), time);
    body().update();
  }

  /// The joints the player layers see with the opposite sign, by id.
  static bool flipped(int joint)
  {
    int const ids[] = {1, 2, 4, 5, 6, 10, 11, 12, 14, 18};
    return std::find(std::begin(ids), std::end(ids), joint) != std::end(ids);
  }
};
