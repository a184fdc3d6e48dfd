// The two walking test routines, called on the agent object as a developer
// calls them: the timing test walks, prints the left foot's point, times a
// fall and resumes after the get-up; the log experiment ramps its forward
// step, writes its twelve files in the working directory and ends the
// process after 999 s of game time.

#include "recognition/ScriptedWorld.h"
#include "recognition/SensedBody.h"

#include "skills/Role.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dovu::Types;

class RoutineTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{4};
  scripted::SensedBody body{world};
  Role agent{"KRASP", "", "localhost", 3100, 4};
  // The two clocks start 49.98 s apart and tick moves both by 0.02 s, so the game time is always
  // the cycle time plus 49.98.
  double now = 0.02;
  double game = 50.0;

  // The agent stands at (-2, 1) facing 0 with the ball at the origin before the walk is reset; the
  // log test later finds this x and y in the position file.
  void SetUp() override
  {
    world.setGame(now, game);
    world.localizer().setPose(-2, 1, 0);
    world.localizer().see(Types::BALL, {0, 0, 0.04});
    agent.resetWalk();
  }

  // The timing test leaves std::cout at four digits (checked below), so the default of six is
  // restored for the tests that follow.
  void TearDown() override { std::cout.precision(6); }

  // One 0.02 s cycle on both clocks; PlayOn unless a test asks for another mode, as the
  // BeforeKickOff test does.
  void tick(std::string const &playMode = "PlayOn")
  {
    now += 0.02;
    game += 0.02;
    world.setGame(now, game, playMode);
  }

  // True as soon as any joint velocity command is nonzero, so false means the routine commanded no
  // joint at all.
  static bool anyCommand()
  {
    for (double v : jointVelocityCommand)
      if (v != 0)
        return true;
    return false;
  }

  /// Numbers of each line of a text.
  static std::vector<std::vector<double>> numbersByLine(std::string const &text)
  {
    // Each line keeps its numbers up to the first field that is not one, so "time = 3.2" gives an
    // empty vector; for example "1\n2\n\n" gives {1}, {2}, {}, because getline adds no line after
    // the last newline.
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
      std::istringstream fields(line);
      std::vector<double> numbers;
      for (double v; fields >> v;)
        numbers.push_back(v);
      lines.push_back(numbers);
    }
    return lines;
  }
};

// ---- the timing test ---------------------------------------------------------------------

TEST_F(RoutineTest, TheTimingTestDoesNothingBeforeKickOff)
{
  tick("BeforeKickOff");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(agent.walkTimingTest());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(anyCommand()) << "not even the head moves";
}

TEST_F(RoutineTest, TheTimingTestWalksAndPrintsTheLeftFootsPoint)
{
  tick();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(agent.walkTimingTest());
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(agent.timingTest.walking);
  EXPECT_NE(0.0, jointVelocityCommand[Types::HEAD1]) << "the head tracks the ball";

  // Three lines of one coordinate, then an empty line.
  ASSERT_GE(out.size(), 2u);
  // The last coordinate line ends in one newline and the empty line after it in a second.
  EXPECT_EQ("\n\n", out.substr(out.size() - 2));
  auto const lines = numbersByLine(out);
  ASSERT_EQ(4u, lines.size()) << out;
  Eigen::Matrix4d const foot = agent.getLimbTransform(Types::LFOOT);
  // The point (0, 1, 0) in homogeneous form, carried through the foot's transform; dividing by the
  // fourth component below gives the expected coordinates.
  Eigen::Vector4d const p = foot * Eigen::Vector4d(0, 1, 0, 1);
  for (int i = 0; i < 3; ++i)
  {
    ASSERT_EQ(1u, lines[i].size()) << out;
    double const expected = p(i) / p(3);
    // Relative tolerance above 1 and absolute below it, matching numbers printed with four digits.
    EXPECT_NEAR(expected, lines[i][0], 5e-4 * std::max(1.0, std::fabs(expected))) << "coordinate " << i;
  }
  EXPECT_TRUE(lines[3].empty());
  EXPECT_EQ(4, std::cout.precision()) << "the stream keeps the four digits";
}

TEST_F(RoutineTest, AFallPrintsTheTimeEachCycleGetsUpAndWalkingResumesTheCycleAfter)
{
  tick();
  // An acceleration mostly along x reads as a fall onto the front; the enabled fall reaction lets
  // the routine start the get-up in this same cycle, which clears the flag.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(9.5, 0, 0.5)); // on its front
  agent.fallReactionEnabled = true;
  for (int c = 0; c < 3; ++c)
  {
    tick();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(agent.walkTimingTest());
    std::string const out = testing::internal::GetCapturedStdout();
    std::ostringstream expected;
    // The expected line uses a fresh stream's default precision for the game time.
    expected << "time = " << agent.getGameTime() << "\n";
    EXPECT_EQ(expected.str(), out) << "cycle " << c;
    EXPECT_FALSE(agent.timingTest.walking);
    EXPECT_FALSE(agent.fallReactionEnabled) << "the get-up runs in the same cycle";
  }

  // Up again: no time is printed, the get-up goes on until it finishes.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 0, 9.81));
  tick();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(agent.walkTimingTest());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(agent.timingTest.walking);

  // Jumping to the last get-up state makes the next call finish it: it returns true, prints
  // nothing and sets walking, so only the cycle after prints the four lines again.
  agent.getUpState.getUp = 5; // its last state
  tick();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(agent.walkTimingTest());
  EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "the cycle of the get-up's end does not walk";
  EXPECT_TRUE(agent.timingTest.walking);

  tick();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(agent.walkTimingTest());
  EXPECT_EQ(4u, numbersByLine(testing::internal::GetCapturedStdout()).size()) << "walking again";
}

// ---- the log experiment ------------------------------------------------------------------

/// Runs in a fresh temporary directory, removed again with its files.
class LogExperimentTest : public RoutineTest
{
protected:
  void SetUp() override
  {
    RoutineTest::SetUp();
    // mkdtemp replaces the six X with unique characters and creates the directory; changing into
    // it makes the routine's relative file names land there.
    char name[] = "/tmp/krasp-walklog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir = name;
    // getcwd returns null if the path does not fit the 4096 bytes, which fails the test before the
    // directory is changed.
    char here[4096];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    previous = here;
    ASSERT_EQ(0, chdir(dir.c_str()));
  }

  // Assigning a fresh WalkLogState closes the streams; the old working directory comes back before
  // rmdir, which fails if anything beyond the twelve files was left.
  void TearDown() override
  {
    // Close the files before they go.
    agent.walkLog = Role::WalkLogState();
    EXPECT_EQ(0, chdir(previous.c_str()));
    for (char const *file : files)
      std::remove((dir + "/" + file).c_str());
    EXPECT_EQ(0, rmdir(dir.c_str())) << "a file was left in " << dir;
    RoutineTest::TearDown();
  }

  // The eight streams are flushed so the text read back includes the rows of the latest call.
  std::string read(char const *file)
  {
    // Everything written so far reaches the file.
    for (std::ofstream *out : {&agent.walkLog.position, &agent.walkLog.joint, &agent.walkLog.jointVelocity,
                               &agent.walkLog.realLeg, &agent.walkLog.realFoot, &agent.walkLog.footForce,
                               &agent.walkLog.gyro, &agent.walkLog.stick})
      out->flush();
    std::ifstream in(dir + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The names exactly as the routine creates them.
  static constexpr char const *files[12] = {"me_positon.log", "joint.log",     "joint_vel.log",  "real_leg.log",
                                            "real_foot.log",  "footforce.log", "gyro.log",       "lstick.log",
                                            "lhipknee.log",   "lkneeankle.log", "lankleheel.log", "lheeltoe.log"};
  std::string dir, previous;
};

// Gives the static array the out-of-class definition that its use in range-for loops needs before
// C++17.
constexpr char const *LogExperimentTest::files[12];

TEST_F(LogExperimentTest, TheForwardStepGrowsWithEachNewStepAndStaysAtItsLimit)
{
  std::vector<double> forward;
  // Each step is run twice with the same count: the first call ramps, the second must leave the
  // value alone; the ramp is 0.01 per step up to 0.13, so step 5 gives 0.05 and steps 13 to 16 all
  // give 0.13.
  for (int step = 1; step <= 16; ++step)
  {
    tick();
    agent.walkEngine.stepCount = step;
    agent.walkLogExperiment();
    forward.push_back(agent.walkLog.experimentForward);
    // A second call in the same step changes nothing.
    tick();
    agent.walkEngine.stepCount = step;
    agent.walkLogExperiment();
    EXPECT_EQ(forward.back(), agent.walkLog.experimentForward);
  }
  for (std::size_t k = 0; k < forward.size(); ++k)
    EXPECT_NEAR(std::min(0.01 * (k + 1), 0.13), forward[k], 1e-12) << "step " << k + 1;
  EXPECT_EQ(0.13, forward.back());
  EXPECT_EQ(0.0, agent.walkLog.experimentSideways);
  EXPECT_EQ(0.0, agent.walkLog.experimentTurn);

  // Commands below zero ease back by 0.005 and 5 degrees per step.
  agent.walkLog.experimentSideways = -0.012;
  agent.walkLog.experimentTurn = -0.1;
  tick();
  agent.walkEngine.stepCount = 17;
  agent.walkLogExperiment();
  EXPECT_NEAR(-0.007, agent.walkLog.experimentSideways, 1e-12);
  EXPECT_NEAR(-0.1 + 0.08726646259971647, agent.walkLog.experimentTurn, 1e-12);
  tick();
  agent.walkEngine.stepCount = 18;
  agent.walkLogExperiment();
  EXPECT_NEAR(-0.002, agent.walkLog.experimentSideways, 1e-12);
  EXPECT_EQ(0.0, agent.walkLog.experimentTurn);
}

TEST_F(LogExperimentTest, WritesTwelveFilesOfThisCyclesMeasurementsAndBeamsBack)
{
  // The angle and gyro are set before the first tick so both calls' rows record them.
  body.setAngle(Types::LLEG4, 0.3);
  body.setGyro(Eigen::Vector3d(0.5, -0.25, 1));
  tick();
  // A step count that differs from the last one seen counts as a new step, and that call issues
  // the beam as its single action.
  agent.walkEngine.stepCount = 1; // a new step
  agent.walkLogExperiment();
  EXPECT_EQ(1, agent.walkLog.experimentStepCount);
  EXPECT_EQ(1u, world.cerebellum().getActions().size()) << "the beam";
  tick();
  agent.walkEngine.stepCount = 1;
  agent.walkLogExperiment();

  for (char const *file : files)
    EXPECT_EQ(0, access((dir + "/" + file).c_str(), F_OK)) << file;

  double const t = agent.getGameTime();
  auto const position = numbersByLine(read("me_positon.log"));
  ASSERT_EQ(2u, position.size());
  EXPECT_EQ(7u, position[0].size()) << "the new step adds both feet";
  EXPECT_EQ(3u, position[1].size());
  EXPECT_NEAR(-2, position[1][1], 1e-5);
  EXPECT_NEAR(1, position[1][2], 1e-5);
  EXPECT_NEAR(t, position[1][0], 1e-4);

  auto const joints = numbersByLine(read("joint.log"));
  auto const speeds = numbersByLine(read("joint_vel.log"));
  ASSERT_EQ(2u, joints.size());
  ASSERT_EQ(2u, speeds.size());
  ASSERT_EQ(13u, joints[0].size());
  ASSERT_EQ(13u, speeds[1].size());
  // Column 0 holds the time, so index 1 + 3 is LLEG4; the first call's speed is 0.3 - 0, the
  // second's 0.3 - 0.3.
  EXPECT_NEAR(0.3, joints[0][1 + 3], 1e-5) << "LLEG4, fourth of the left leg";
  EXPECT_NEAR(0.3, speeds[0][1 + 3], 1e-5) << "the first call's difference is from 0";
  EXPECT_NEAR(0, speeds[1][1 + 3], 1e-5);
  EXPECT_EQ(std::string(" \n"), read("joint.log").substr(read("joint.log").size() - 2)) << "each angle ends with a space";

  for (char const *file : {"real_leg.log", "real_foot.log"})
  {
    auto const lines = numbersByLine(read(file));
    ASSERT_EQ(2u, lines.size()) << file;
    EXPECT_EQ(7u, lines[1].size()) << file;
  }
  Eigen::Vector3d const ankle = agent.getLimbPosition(Types::LANKLE);
  EXPECT_NEAR(ankle.z(), numbersByLine(read("real_leg.log"))[1][3], 1e-5);

  auto const forces = numbersByLine(read("footforce.log"));
  ASSERT_EQ(2u, forces.size());
  ASSERT_EQ(9u, forces[1].size());
  auto const gyro = numbersByLine(read("gyro.log"));
  ASSERT_EQ(2u, gyro.size());
  ASSERT_EQ(4u, gyro[1].size());
  Eigen::Vector3d const g = agent.getGyro();
  EXPECT_NEAR(g.x(), gyro[1][1], 1e-4);
  EXPECT_NEAR(g.z(), gyro[1][3], 1e-4);

  // The stick figure: five points and an empty line per call; each segment
  // file two points per call, the end of one the start of the next.
  auto const stick = numbersByLine(read("lstick.log"));
  ASSERT_EQ(12u, stick.size());
  EXPECT_TRUE(stick[5].empty());
  char const *segments[] = {"lhipknee.log", "lkneeankle.log", "lankleheel.log", "lheeltoe.log"};
  for (int k = 0; k < 4; ++k)
  {
    auto const lines = numbersByLine(read(segments[k]));
    ASSERT_EQ(4u, lines.size()) << segments[k];
    EXPECT_EQ(stick[6 + k], lines[2]) << segments[k];
    EXPECT_EQ(stick[7 + k], lines[3]) << segments[k];
  }
  // Heel and toe lie 0.16 apart along the (untilted) foot.
  Eigen::Vector3d const heel(stick[9][0], stick[9][1], stick[9][2]), toe(stick[10][0], stick[10][1], stick[10][2]);
  EXPECT_NEAR(0.16, (toe - heel).norm(), 1e-5);
}

TEST_F(LogExperimentTest, TheFilesAreTruncatedWhenFirstOpened)
{
  {
    // The inner scope closes the stale file before the routine opens it, so only truncation can
    // remove the two old lines.
    std::ofstream old(dir + "/gyro.log");
    old << "left over\nfrom before\n";
  }
  tick();
  agent.walkLogExperiment();
  auto const lines = numbersByLine(read("gyro.log"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(4u, lines[0].size());
}

TEST_F(LogExperimentTest, EndsTheProcessOnceTheGameTimePasses999Seconds)
{
  // 999 plus one tick gives 999.02, past the limit; EXPECT_EXIT runs the call in a child process
  // and expects exit status 0.
  game = 999;
  tick(); // 999.02
  EXPECT_EXIT(agent.walkLogExperiment(), ::testing::ExitedWithCode(0), "");

  // Just below it goes on and beams.
  game = 998.97;
  tick();
  ASSERT_FALSE(agent.getGameTime() > 999);
  agent.walkLogExperiment();
  EXPECT_EQ(1u, world.cerebellum().getActions().size());
}

} // namespace
