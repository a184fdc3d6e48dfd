// The agent object as a whole: the chain of layers on the player layers'
// base, its initial data, the two hooks through the virtual slots, and a
// think that fails on the way.

#include "AgentControlFixture.h"

#include "skills/KraspAgent.h"
#include "support/ErrorText.h"

#include <stdexcept>
#include <string>

namespace {

KraspAgent &agent()
{
  static KraspAgent a("KRASP", "", "localhost", 3100, 7);
  return a;
}

}  // namespace

class KraspAgentTest : public PlayerBodyTest
{
protected:
  void SetUp() override
  {
    PlayerBodyTest::SetUp();
    agent();
  }
};

TEST_F(KraspAgentTest, ConstructionGivesEveryLayerItsStart)
{
  testing::internal::CaptureStdout();
  KraspAgent a("KRASP", "", "localhost", 3100, 4);
  EXPECT_EQ("setting KraspAgentModelDone.setting AgentControls.\nDone.\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(4, a.playerNumber);
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(9999.0, a.ballCosts[i]);
    EXPECT_EQ(0.0, a.heardTimes[i]);
    EXPECT_EQ(0, a.roles[i]);
    EXPECT_EQ(Eigen::Vector3d::Zero(), a.heardPositions[i]);
  }
  for (auto const &t : a.formationTargets)
    EXPECT_EQ(Eigen::Vector3d::Zero(), t);
  for (double w : a.walkCommand)
    EXPECT_EQ(0.0, w);
  EXPECT_FALSE(a.obstacleDetour);
  EXPECT_FALSE(a.ballDetour);
  EXPECT_TRUE(a.fallReactionEnabled);
  EXPECT_EQ(11, KraspAgent("KRASP", "", "localhost", 3100, 11).playerNumber);
}

TEST_F(KraspAgentTest, InitThroughAnyLayerInstallsTheLocalizer)
{
  dovu::HumanoidAgent *asBase = &agent();
  AgentControl *asControl = &agent();

  dovu::Singleton<dovu::Localizer>::destroy();
  agent().AgentControl::init();  // a lower layer's own hook does nothing
  EXPECT_FALSE(dovu::Singleton<dovu::Localizer>::exists());

  asBase->init();
  ASSERT_TRUE(dovu::Singleton<dovu::Localizer>::exists());
  dovu::Localizer *first = &dovu::Singleton<dovu::Localizer>::getInstance();
  EXPECT_NE(nullptr, dynamic_cast<dovu::KalmanLocalizer *>(first));

  asControl->init();  // replaces the earlier one
  EXPECT_NE(nullptr, dynamic_cast<dovu::KalmanLocalizer *>(&dovu::Singleton<dovu::Localizer>::getInstance()));
}

TEST_F(KraspAgentTest, ThinkFiltersAndSendsTheCycleCommands)
{
  cochlea().setInfo(static_cast<dovu::Cochlea::InfoID>(187), Eigen::Vector4d(0, 0, 10, 0), 0.02);
  body().update();
  jointVelocityCommand[dovu::Types::HEAD1] = 1.0;
  dovu::HumanoidAgent *asBase = &agent();
  asBase->think();
  EXPECT_NEAR(1.0, agent().getFilteredAcceleration().z(), 1e-12);
  EXPECT_EQ(0.0, jointVelocityCommand[dovu::Types::HEAD1]);
  EXPECT_EQ(1.0, lastJointVelocity[dovu::Types::HEAD1]);
  EXPECT_DOUBLE_EQ(0.017508444303607696, cerebellum().getLastHingeSpeed(dovu::Types::HEAD1));
  EXPECT_GT(dovu::Singleton<dovu::AgentSocketComm>::getInstance().queueSize(), 0u);

  // A lower layer's own think does nothing.
  jointVelocityCommand[dovu::Types::HEAD1] = 1.0;
  agent().Role::think();
  EXPECT_EQ(1.0, jointVelocityCommand[dovu::Types::HEAD1]);
}

TEST_F(KraspAgentTest, AThinkThatFailsLeavesNoCommandsForTheNextCycle)
{
  lastJointVelocity[dovu::Types::LARM1] = 0.25;
  jointVelocityCommand[dovu::Types::LARM1] = 2.0;
  jointVelocityCommand[dovu::Types::RLEG3] = -1.0;
  dovu::Singleton<dovu::AgentSocketComm>::destroy();
  std::string const error = testsupport::errorText([] { agent().think(); });
  EXPECT_NE(std::string::npos, error.find("PN4dovu15AgentSocketCommE")) << error;
  for (int j = 0; j < 22; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
  // Nothing was sent, so the previous cycle's record stays.
  EXPECT_EQ(0.25, lastJointVelocity[dovu::Types::LARM1]);
}
