// The Cerebellum's rules and the joint commands' wire text, on a small body
// with a hinge, a torque, a universal pair and a joint of unknown type.
#include "comm/AgentSocketComm.h"
#include "model/AgentModel.h"
#include "model/BeamAction.h"
#include "model/Cerebellum.h"
#include "model/MoveJointAction.h"
#include "model/SayAction.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/Singleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

using namespace dovu;

namespace {

// The body has a hinge (head1), a torque joint (head2), a universal pair (lleg2, lleg3), a joint
// of unknown type "ball" (rleg1) and a joint with no type (larm1). The pair's first effector,
// lle2_3, carries both axes, so the effector "unused" never appears on the wire.
char const *const smallBody = R"(<?xml version="1.0"?>
<conf>
  <agentmodel rsg="nao/nao.rsg">
    <bodypart name="torso" weight="1"/>
    <bodypart name="neck" weight="0.1"/>
    <bodypart name="head" weight="0.2"/>
    <bodypart name="lhip2" weight="0.3"/>
    <bodypart name="rhip1" weight="0.3"/>
    <bodypart name="lupperarm" weight="0.3"/>
    <joint name="head1" part1="torso" part2="neck" perceptor="hj1" effector="he1" type="hinge">
      <anchor index="0"/><anchor index="1"/></joint>
    <joint name="head2" part1="neck" part2="head" perceptor="hj2" effector="he2" type="torque">
      <anchor index="0"/><anchor index="1"/></joint>
    <joint name="lleg2" part1="torso" part2="lleg3" perceptor="llj2" effector="lle2_3" type="universal" ujindex="0">
      <anchor index="0"/><anchor index="1"/></joint>
    <joint name="lleg3" part1="lleg2" part2="lhip2" perceptor="llj3" effector="unused" type="universal" ujindex="1">
      <anchor index="0"/><anchor index="1"/></joint>
    <joint name="rleg1" part1="torso" part2="rhip1" perceptor="rlj1" effector="rle1" type="ball">
      <anchor index="0"/><anchor index="1"/></joint>
    <joint name="larm1" part1="torso" part2="lupperarm" perceptor="laj1" effector="lae1">
      <anchor index="0"/><anchor index="1"/></joint>
  </agentmodel>
</conf>
)";

// Takes the joint id as int, so that out-of-range ids such as -1 can be passed.
rf<Action> move(int joint, double speed) { return rf<Action>(new MoveJointAction(Types::Joint(joint), speed)); }

class CerebellumTest : public ::testing::Test
{
protected:
  // The description is written to a unique temporary file because Conf is loaded from a path. The
  // AgentModel singleton is built from it before any output, since output looks up joints there.
  void SetUp() override
  {
    // mkstemp replaces the trailing XXXXXX in place, so the name must be a writable array.
    char name[] = "/tmp/krasp-cerebellum-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_NE(fd, -1);
    ::close(fd);
    confFile = name;
    // The temporary ofstream flushes and closes at the end of this statement, before Conf reads
    // the file.
    std::ofstream(confFile) << smallBody;
    Singleton<Conf>::initialize<Conf>(confFile);
    Singleton<Cochlea>::initialize();
    Singleton<AgentModel>::initialize().initBody();
  }

  void TearDown() override
  {
    Singleton<AgentModel>::destroy();
    Singleton<Cochlea>::destroy();
    Singleton<Conf>::destroy();
    std::remove(confFile.c_str());
  }

  /// Runs one output and returns the queued text.
  std::string output()
  {
    // A fresh comm each call, so the text holds only this output.
    AgentSocketComm comm;
    cerebellum.outputCommands(comm);
    return comm.getQueueText();
  }

  std::string confFile;
  // The Cerebellum lives for the whole test, keeping the last hinge speeds between outputs.
  Cerebellum cerebellum;
};

} // namespace

TEST_F(CerebellumTest, FirstOutputCommandsEveryHingeEvenAtZero)
{
  // With nothing sent yet, every hinge is sent even at 0. The torque joint keeps unsentSpeed as
  // its last hinge speed because it is not a hinge.
  EXPECT_EQ(output(), " (he1 0) (he2 0) (lle2_3 0 0) (lae1 0)");
  EXPECT_EQ(cerebellum.getLastHingeSpeed(Types::HEAD1), 0.0);
  EXPECT_EQ(cerebellum.getLastHingeSpeed(Types::HEAD2), Cerebellum::unsentSpeed); // a torque joint
}

// Several cycles: a hinge leaves only when its speed changes; the torque
// joint and the universal pair leave every cycle.
TEST_F(CerebellumTest, HingeOnlyOnChangeTorqueAndUniversalEveryCycle)
{
  struct Cycle
  {
    std::vector<std::pair<int, double>> moves;
    std::string wire;
  } cycles[] = {
    {{{0, 0.5}, {1, 0.5}, {3, 1.0}, {4, -1.0}, {14, 0.0}},
     " (he1 28.648) (he2 0.5) (lle2_3 57.296 -57.296) (lae1 0)"},
    {{{0, 0.5}, {1, 0.5}, {3, 1.0}, {4, -1.0}}, " (he2 0.5) (lle2_3 57.296 -57.296)"},
    {{{1, 0.25}}, " (he1 0) (he2 0.25) (lle2_3 0 0)"},
    {{}, " (he2 0) (lle2_3 0 0)"},
    {{{14, -0.0}}, " (he2 0) (lle2_3 0 0)"}, // -0 equals the 0 last sent
    {{{0, 1e-9}}, " (he1 5.7296e-08) (he2 0) (lle2_3 0 0)"},
  };
  // Speeds are in rad/s and written as degrees with five significant digits: 0.5 gives 28.648 and
  // 1e-9 gives 5.7296e-08. In cycle three, head1 has no action, so its speed falls to 0, which
  // differs from the 0.5 last sent.
  for (auto const &cycle : cycles)
  {
    for (auto const &m : cycle.moves)
      cerebellum.addAction(move(m.first, m.second));
    EXPECT_EQ(output(), cycle.wire);
  }
}

TEST_F(CerebellumTest, SpeedsOfOneJointAreSummed)
{
  // A single action's speed is taken as it is: -0 stays -0.
  cerebellum.addAction(move(Types::HEAD1, -0.0));
  // With no other action, the first output sends -0 for head1 as given, and the other hinges at 0.
  EXPECT_EQ(output(), " (he1 -0) (he2 0) (lle2_3 0 0) (lae1 0)");
  cerebellum.addAction(move(Types::HEAD1, 0.25));
  cerebellum.addAction(move(Types::HEAD2, 0.25));
  cerebellum.addAction(move(Types::HEAD1, 0.5));
  cerebellum.addAction(move(Types::HEAD2, 0.5));
  cerebellum.addAction(move(Types::LLEG3, 0.5));
  cerebellum.addAction(move(Types::LLEG3, 0.5));
  // head1 gets 0.25 + 0.5 = 0.75 rad/s, which is 42.972 degrees. The two lleg3 moves give 1 rad/s
  // on the pair's second axis, 57.296.
  EXPECT_EQ(output(), " (he1 42.972) (he2 0.75) (lle2_3 0 57.296)");
  EXPECT_EQ(cerebellum.getLastHingeSpeed(Types::HEAD1), 0.75);
}

TEST_F(CerebellumTest, BeamsFirstThenJointsThenOneSay)
{
  cerebellum.addAction(rf<Action>(new SayAction("ab")));
  cerebellum.addAction(move(Types::HEAD1, 1.0));
  cerebellum.addAction(rf<Action>(new BeamAction(-3, 0, 0)));
  cerebellum.addAction(rf<Action>(new SayAction("")));
  cerebellum.addAction(rf<Action>(new BeamAction(1.23456, -0.1, 90)));
  cerebellum.addAction(rf<Action>(new SayAction("cd")));
  // The beams go first in the order they were added, with 1.23456 cut to five digits. The say
  // texts are joined into one message, and the empty one adds nothing.
  EXPECT_EQ(output(), "(beam -3 0 0)(beam 1.2346 -0.1 90) (he1 57.296) (he2 0) (lle2_3 0 0) (lae1 0)(say abcd)");
}

TEST_F(CerebellumTest, EmptySayTextsGiveNoSayMessage)
{
  // The first output is consumed, so later outputs show only joints sent every cycle or changed.
  output();
  cerebellum.addAction(rf<Action>(new SayAction("")));
  cerebellum.addAction(rf<Action>(new SayAction("")));
  EXPECT_EQ(output(), " (he2 0) (lle2_3 0 0)");
}

TEST_F(CerebellumTest, ListIsClearedAndActionsReleasedAfterOutput)
{
  rf<Action> kept(new SayAction("x"));
  cerebellum.addAction(kept);
  cerebellum.addAction(move(Types::HEAD1, 0.1));
  // The Cerebellum's list holds the second reference until output runs.
  EXPECT_EQ(kept->getRefCount(), 2);
  EXPECT_EQ(cerebellum.getActions().size(), 2u);
  output();
  EXPECT_TRUE(cerebellum.getActions().empty());
  EXPECT_EQ(kept->getRefCount(), 1);
  // Nothing is sent twice: the hinge falls back to 0 once, then rests.
  EXPECT_EQ(output(), " (he1 0) (he2 0) (lle2_3 0 0)");
  EXPECT_EQ(output(), " (he2 0) (lle2_3 0 0)");
}

TEST_F(CerebellumTest, UnknownTypeCodesAndJointIdsAreSkipped)
{
  output();
  // Type code 2 and the ids -1 and NJOINTS match no joint command, so nothing is written for them.
  cerebellum.addAction(rf<Action>(new Action(2)));
  cerebellum.addAction(move(-1, 5.0));
  cerebellum.addAction(move(Types::NJOINTS, 5.0));
  cerebellum.addAction(move(Types::RLEG1, 5.0)); // a joint of unknown type: no command
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(output(), " (he2 0) (lle2_3 0 0)");
  ::testing::internal::GetCapturedStderr();
}

// Whatever speed reaches the Cerebellum, no non-finite number is written.
TEST_F(CerebellumTest, NonFiniteSpeedsNeverReachTheWire)
{
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  // The first output is consumed so that each case shows only what it adds.
  output();
  struct
  {
    int joint;
    double speed;
    std::string wire;
  } cases[] = {
    {Types::HEAD1, nan, " (he1 0) (he2 0) (lle2_3 0 0)"},
    {Types::HEAD2, inf, " (he2 0) (lle2_3 0 0)"},
    {Types::LLEG2, -inf, " (he2 0) (lle2_3 0 0)"},
    {Types::LARM1, 1e308, " (lae1 0) (he2 0) (lle2_3 0 0)"}, // finite, but not in degrees
  };
  for (auto const &c : cases)
  {
    cerebellum.addAction(move(c.joint, c.speed));
    ::testing::internal::CaptureStderr();
    std::string wire = output();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(wire.find("nan"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("inf"), std::string::npos) << wire;
    // Each case must also print a "not a finite number" warning to stderr.
    EXPECT_NE(err.find("not a finite number"), std::string::npos);
  }
  cerebellum.addAction(rf<Action>(new BeamAction(nan, inf, -inf)));
  ::testing::internal::CaptureStderr();
  std::string wire = output();
  ::testing::internal::GetCapturedStderr();
  // Non-finite beam coordinates are written as 0; only the beam prefix is compared.
  EXPECT_EQ(wire.substr(0, 13), "(beam 0 0 0) ");
}

// Every action kind dies through its base handle, its text included (the
// leak checker of the sanitizer build sees a leak otherwise).
TEST(Action, DestroyedThroughTheBase)
{
  std::string longText(1000, 's');
  rf<Action> say(new SayAction(longText));
  rf<Action> beam(new BeamAction(1, 2, 3));
  rf<Action> moveJoint(new MoveJointAction(Types::HEAD1, 0.5));
  EXPECT_EQ(say->getType(), Action::SAY);
  EXPECT_EQ(beam->getType(), Action::BEAM);
  EXPECT_EQ(moveJoint->getType(), Action::MOVEJOINT);
  // A virtual destructor lets deleting through the rf<Action> handle run each derived destructor.
  EXPECT_TRUE(std::has_virtual_destructor<Action>::value);
}

// The static builders return predicate trees whose toString gives the wire text.
TEST_F(CerebellumTest, JointBuildersWriteTheEffectorWithALeadingBlank)
{
  struct
  {
    rf<Predicate> tree;
    std::string wire;
  } cases[] = {
    {AgentSocketComm::makeHingeJointMessage(Types::HEAD1, 0.5), " (he1 28.648)"},
    {AgentSocketComm::makeHingeJointMessage(Types::HEAD1, 0.0), " (he1 0)"},
    {AgentSocketComm::makeHingeJointMessage(Types::HEAD1, -0.0), " (he1 -0)"},
    {AgentSocketComm::makeHingeJointMessage(Types::HEAD1, 6.139544709740452), " (he1 351.77)"},
    {AgentSocketComm::makeTorqueJointMessage(Types::HEAD2, 0.5), " (he2 0.5)"},
    {AgentSocketComm::makeTorqueJointMessage(Types::HEAD2, 123456.7), " (he2 1.2346e+05)"},
    {AgentSocketComm::makeUniversalJointMessage(Types::LLEG2, 1, -1), " (lle2_3 57.296 -57.296)"},
  };
  // Hinge and universal speeds are turned from radians to degrees: 6.139544709740452 gives 351.77.
  // Torque values are written unconverted, with 123456.7 as 1.2346e+05.
  for (auto const &c : cases)
    EXPECT_EQ(c.tree->toString(), c.wire);
}
