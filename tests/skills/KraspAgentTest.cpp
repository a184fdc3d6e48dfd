// The agent object: the chain of layers and what each layer's constructor
// sets, the progress lines of construction, the two hooks through the
// virtual slots, the localiser that init installs, and a think that fails on
// the way.

#include "recognition/ScriptedWorld.h"

#include "localisation/KalmanLocalizer.h"
#include "skills/KraspAgent.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <new>
#include <stdexcept>
#include <string>

namespace {

char const *const team = "KRASP";

/// Builds a layer object in storage filled with a byte pattern, so that a
/// member its constructors leave alone keeps the pattern instead of reading
/// as a lucky zero.
template <class Layer>
class Patterned
{
public:
  explicit Patterned(int unum)
  {
    std::memset(static_cast<void *>(d_storage), 0xA5, sizeof d_storage);
    d_object = new (d_storage) Layer(team, "", "localhost", 3100, unum);
  }
  ~Patterned() { d_object->~Layer(); }
  Layer &operator*() { return *d_object; }
  Layer *operator->() { return d_object; }

private:
  alignas(Layer) unsigned char d_storage[sizeof(Layer)];
  Layer *d_object;
};

/// The agent with its three strings, port and number open to the tests.
class OpenAgent : public KraspAgent
{
public:
  using KraspAgent::KraspAgent;
  using dovu::HumanoidAgent::d_confFile;
  using dovu::HumanoidAgent::d_host;
  using dovu::HumanoidAgent::d_port;
  using dovu::HumanoidAgent::d_teamName;
  using dovu::HumanoidAgent::d_unum;
};

/// Every value the recognition layer's constructor gives its members.
void expectRecognitionStart(Recognition const &r)
{
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(9999.0, r.ballCosts[i]) << i;
    EXPECT_EQ(0.0, r.heardTimes[i]) << i;
    for (int j = 0; j < 11; ++j)
      EXPECT_EQ(0, r.pairTable[i][j]) << i << "," << j;
  }
  EXPECT_FALSE(r.obstacleDetour);
  EXPECT_FALSE(r.ballDetour);
  EXPECT_TRUE(r.fallReactionEnabled);
}

void expectWalkCommandZero(KRASPAction const &a)
{
  for (double w : a.walkCommand)
    EXPECT_EQ(0.0, w);
}

}  // namespace

// ---- construction -----------------------------------------------------------

template <class Layer>
class LayerConstruction : public ::testing::Test
{
};
using RecognitionAndAbove = ::testing::Types<Recognition, Motion, KRASPAction, Role, KraspAgent>;
TYPED_TEST_SUITE(LayerConstruction, RecognitionAndAbove);

TYPED_TEST(LayerConstruction, EachLayerStartsItsOwnMembersAndPrintsOnlyTheBaseLines)
{
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, 7.0);
  std::fill(lastJointVelocity, lastJointVelocity + 22, 7.0);
  testing::internal::CaptureStdout();
  Patterned<TypeParam> layer(6);
  EXPECT_EQ("setting KraspAgentModelDone.setting AgentControls.\nDone.\n",
            testing::internal::GetCapturedStdout());
  expectRecognitionStart(*layer);
  if constexpr (std::is_base_of<KRASPAction, TypeParam>::value)
    expectWalkCommandZero(*layer);
  // Only the top of the chain takes the number in.
  if constexpr (std::is_same<KraspAgent, TypeParam>::value)
    EXPECT_EQ(6, layer->playerNumber);
  else
    EXPECT_EQ(0, layer->playerNumber);
  for (int j = 0; j < 22; ++j)
  {
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
    EXPECT_EQ(0.0, lastJointVelocity[j]) << j;
  }
}

TEST(KraspAgentConstruction, HandsTheFiveValuesDownUnchanged)
{
  testing::internal::CaptureStdout();
  OpenAgent a("team with spaces", "/tmp/some conf.xml", "192.168.0.7", 3217, 9);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ("team with spaces", a.d_teamName);
  EXPECT_EQ("/tmp/some conf.xml", a.d_confFile);
  EXPECT_EQ("192.168.0.7", a.d_host);
  EXPECT_EQ(3217, a.d_port);
  EXPECT_EQ(9, a.d_unum);
  EXPECT_EQ(5000u, a.getMinThinkTime());
  EXPECT_EQ(9, a.playerNumber);
  EXPECT_EQ(-2, a.walkEngine.state);  // the walking engine is set up: standing
}

TEST(KraspAgentConstruction, StoresAnyUniformNumberUnchanged)
{
  for (int unum : {1, 11, 0, -3, 12, 99})
  {
    testing::internal::CaptureStdout();
    Patterned<KraspAgent> a(unum);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(unum, a->playerNumber);
  }
}

// ---- init and think ---------------------------------------------------------

namespace {

int localizersDestroyed = 0;

/// A localiser that counts its destruction.
class CountedLocalizer : public scripted::ScriptedLocalizer
{
public:
  CountedLocalizer() : ScriptedLocalizer(5, 11, 30, 20, 2.1, 0.8) {}
  ~CountedLocalizer() override { ++localizersDestroyed; }
};

}  // namespace

class KraspAgentHooks : public ::testing::Test
{
protected:
  KraspAgentHooks()
  {
    testing::internal::CaptureStdout();
    agent.reset(new KraspAgent(team, "", "localhost", 3100, 5));
    testing::internal::GetCapturedStdout();
  }

  scripted::ScriptedWorld world{5};
  std::unique_ptr<KraspAgent> agent;
};

TEST_F(KraspAgentHooks, InitThroughAnyLayerReplacesTheLocalizerWithAKalmanLocalizer)
{
  using dovu::Localizer;
  using dovu::Singleton;
  dovu::HumanoidAgent &asBase = *agent;
  Recognition &asRecognition = *agent;
  Role &asRole = *agent;

  // A lower layer's own hook does nothing.
  agent->AgentControl::init();
  EXPECT_NE(nullptr, dynamic_cast<scripted::ScriptedLocalizer *>(&Singleton<Localizer>::getInstance()));

  // An existing localiser is deleted, and a Kalman localiser takes its place.
  Singleton<Localizer>::install(std::unique_ptr<Localizer>(new CountedLocalizer));
  localizersDestroyed = 0;
  asRecognition.init();
  EXPECT_EQ(1, localizersDestroyed);
  ASSERT_TRUE(Singleton<Localizer>::exists());
  EXPECT_NE(nullptr, dynamic_cast<dovu::KalmanLocalizer *>(&Singleton<Localizer>::getInstance()));
  // The new one is built for this agent: its own record is teammate 5.
  EXPECT_EQ(dovu::Types::TEAMMATE5, Singleton<Localizer>::getInstance().getMe()->id);

  // Without one, init only installs it.
  Singleton<Localizer>::destroy();
  asBase.init();
  EXPECT_NE(nullptr, dynamic_cast<dovu::KalmanLocalizer *>(&Singleton<Localizer>::getInstance()));
  asRole.init();
  EXPECT_NE(nullptr, dynamic_cast<dovu::KalmanLocalizer *>(&Singleton<Localizer>::getInstance()));
}

TEST_F(KraspAgentHooks, InitPassesOnAFailureToBuildTheLocalizer)
{
  // The Kalman localiser reads the field from the world model.
  dovu::Singleton<dovu::WorldModel>::destroy();
  std::string const error = testsupport::errorText([this] { agent->init(); });
  EXPECT_NE(std::string::npos, error.find("must be initialized before use")) << error;
  EXPECT_FALSE(dovu::Singleton<dovu::Localizer>::exists());
}

TEST_F(KraspAgentHooks, ThinkThroughAnyLayerFiltersAndSendsTheCycleCommands)
{
  world.cochlea().setInfo(dovu::Cochlea::iAcc, Eigen::Vector4d(0, 0, 10, 0), 0.02);
  world.body().update();
  dovu::HumanoidAgent &asBase = *agent;
  Motion &asMotion = *agent;
  asBase.think();
  EXPECT_NEAR(1.0, agent->getFilteredAcceleration().z(), 1e-12);
  // Every joint's command of the cycle went out and was cleared.
  for (int j = 0; j < AgentControl::numJoints; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
  EXPECT_GT(dovu::Singleton<dovu::AgentSocketComm>::getInstance().queueSize(), 0u);

  asMotion.think();  // a second cycle: the filter goes on from its value
  EXPECT_NEAR(1.9, agent->getFilteredAcceleration().z(), 1e-12);

  // A lower layer's own think does nothing.
  jointVelocityCommand[dovu::Types::HEAD1] = 1.0;
  agent->Role::think();
  EXPECT_EQ(1.0, jointVelocityCommand[dovu::Types::HEAD1]);
  EXPECT_NEAR(1.9, agent->getFilteredAcceleration().z(), 1e-12);
}

TEST_F(KraspAgentHooks, AThinkThatFailsLeavesNoCommandsForTheNextCycle)
{
  lastJointVelocity[dovu::Types::LARM1] = 0.25;
  jointVelocityCommand[dovu::Types::LARM1] = 2.0;
  jointVelocityCommand[dovu::Types::RLEG3] = -1.0;
  dovu::Singleton<dovu::AgentSocketComm>::destroy();
  std::string const error = testsupport::errorText([this] { agent->think(); });
  EXPECT_NE(std::string::npos, error.find("PN4dovu15AgentSocketCommE")) << error;
  for (int j = 0; j < 22; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
  // Nothing was sent, so the previous cycle's record stays.
  EXPECT_EQ(0.25, lastJointVelocity[dovu::Types::LARM1]);
}
