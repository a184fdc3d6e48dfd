#pragma once
// Singletons the body model needs, a localiser double and helpers shared by
// the body model's tests.
#include <memory>
#include <string>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "support/MessageText.h"
#include "support/TestPaths.h"

namespace bodytest {

using namespace dovu;

// A localiser whose global transform the test sets.
class FakeLocalizer : public Localizer
{
public:
  Transform global = Transform::Identity();

  void init() override {}
  void update() override {}
  Transform getLocalTransform() const override { return Transform::Identity(); }
  Transform getGlobalTransform() const override { return global; }
  Eigen::Vector3d getForwardDirectionLocal() const override { return Eigen::Vector3d::UnitX(); }
  Eigen::Vector3d getGoalLineDirectionLocal() const override { return Eigen::Vector3d::UnitY(); }
  Eigen::Vector3d getTheirGoalLocal() const override { return Eigen::Vector3d::Zero(); }
  Eigen::Vector3d getOurGoalLocal() const override { return Eigen::Vector3d::Zero(); }
  Eigen::Vector3d getTheirGoalGlobal() const override { return Eigen::Vector3d::Zero(); }
  Eigen::Vector3d getOurGoalGlobal() const override { return Eigen::Vector3d::Zero(); }
};

class BodyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Singleton<Cochlea>::initialize();
    Singleton<Clock>::initialize<RC3DClock>();
    localizer = new FakeLocalizer();
    Singleton<Localizer>::install(std::unique_ptr<Localizer>(localizer));
  }

  void TearDown() override
  {
    Singleton<AgentModel>::destroy();
    Singleton<Localizer>::destroy();
    Singleton<Clock>::destroy();
    Singleton<Cochlea>::destroy();
    Singleton<Conf>::destroy();
  }

  // Loads a configuration (tests/data/<name>) and builds the body from it.
  AgentModel &build(std::string const &file)
  {
    loadConf(file);
    AgentModel &body = Singleton<AgentModel>::initialize();
    body.initBody();
    return body;
  }

  static void loadConf(std::string const &path)
  {
    Singleton<Conf>::initialize(path.find('/') == std::string::npos ? testpaths::data(path) : path);
  }

  static Cochlea &cochlea() { return Singleton<Cochlea>::getInstance(); }

  // Stores a value as a message would (the previous values stay).
  static void setInfo(Cochlea::InfoID id, double x, double y = 0, double z = 0)
  {
    cochlea().setInfo(id, Eigen::Vector4d(x, y, z, 0), 1.0);
  }

  // Feeds one server message through the parser into the Cochlea.
  static void perceive(std::string const &message)
  {
    std::string error;
    rf<Predicate> root = testsupport::parseMessage(message, &error);
    ASSERT_TRUE(root) << message << ": " << error;
    cochlea().update(root);
  }

  static Eigen::Vector3d position(rf<BodyPart> const &part) { return part->getTransform().col(3).head<3>(); }

  FakeLocalizer *localizer = nullptr;
};

} // namespace bodytest
