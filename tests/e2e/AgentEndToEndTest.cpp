// The real executables against the loopback test server: handshake, the
// quiet passes before the first think, the joint commands, recovery from bad
// frames, and the end when the server goes away.

#include "AgentProcess.h"

#include "support/LoopbackServer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::LoopbackServer;
using Step = testsupport::LoopbackServer::Step;

namespace {

// Lengths of the stages, as the agent's start-up counts them.
constexpr int quietPasses = 50;  // loop passes before the first think

std::string timeMessage(int cycle)
{
  char text[64];
  std::snprintf(text, sizeof text, "(time (now %.2f))", 0.02 * cycle);
  return text;
}

std::string playMessage(int cycle)
{
  return timeMessage(cycle) + "(GS (t 0.00) (pm BeforeKickOff))(ACC (n torso) (a 0.00 0.00 9.81))";
}

std::string unumMessage(int cycle, int unum)
{
  return timeMessage(cycle) + "(GS (unum " + std::to_string(unum) +
         ") (team left) (t 0.00) (pm BeforeKickOff))";
}

// The server's side of a normal start: two plain cycles (scene wait), one that
// reports the player number, then `passes` plain cycles of play.
std::vector<Step> startScript(int reportedUnum, int passes)
{
  std::vector<Step> steps;
  int cycle = 1;
  steps.push_back(Step::message(playMessage(cycle++)));
  steps.push_back(Step::message(playMessage(cycle++)));
  steps.push_back(Step::message(unumMessage(cycle++, reportedUnum)));
  for (int i = 0; i < passes; ++i)
    steps.push_back(Step::message(playMessage(cycle++)));
  return steps;
}

std::string conf() { return testpaths::source("conf/krasp3d.xml"); }

// The effector names of the 22 joints in the project's body description.
std::set<std::string> effectorNames()
{
  std::ifstream in(conf());
  std::stringstream all;
  all << in.rdbuf();
  std::string const text = all.str();
  std::set<std::string> names;
  std::string const key = "effector=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
  {
    std::size_t const from = at + key.size();
    std::size_t const to = text.find('"', from);
    if (to == std::string::npos)
      break;
    names.insert(text.substr(from, to - from));
  }
  return names;
}

std::vector<std::string> agentArgs(int port, std::string const &team, int unum)
{
  return {"--host=127.0.0.1", "--port=" + std::to_string(port), "--team=" + team,
          "--unum=" + std::to_string(unum), "--conf=" + conf()};
}

LoopbackServer::Options quickOptions()
{
  LoopbackServer::Options o;
  o.acceptTimeoutMs = 5000;
  o.stepTimeoutMs = 3000;
  o.awaitFinalFrame = true;
  return o;
}

int countOf(std::string const &text, std::string const &needle)
{
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

class AgentEndToEnd : public ::testing::TestWithParam<char const *>
{
protected:
  std::string exe() const { return GetParam(); }
};

} // namespace

TEST_P(AgentEndToEnd, HandshakeQuietPassesAndFirstJointCommands)
{
  // Frames: scene, (syn) of the scene wait, init, 50 quiet passes + the pass
  // that thinks (its commands leave with the next frame), then that frame.
  int const passes = quietPasses + 3;
  LoopbackServer server(startScript(7, passes), quickOptions());
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 11), 15000);
  ASSERT_TRUE(server.waitDone(5000));
  EXPECT_EQ("", server.error());

  std::vector<std::string> const frames = server.frames();
  ASSERT_GE(frames.size(), 3u + quietPasses + 2);
  EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)(syn)", frames[0]);
  EXPECT_EQ("(syn)", frames[1]);
  // The option's number goes out; the server's 7 is obeyed afterwards.
  EXPECT_EQ("(init (unum 11) (teamname KRASP))(syn)", frames[2]);
  EXPECT_TRUE(e2e::contains(run.out, "unum: 7\n")) << run.out;

  // The 50 passes before the first think and the thinking pass itself
  // exchange a frame holding only the synchronisation command.
  for (int i = 3; i < 3 + quietPasses + 1; ++i)
    EXPECT_EQ("(syn)", frames[i]) << "frame " << i;

  std::string const first = frames[3 + quietPasses + 1];
  std::set<std::string> const effectors = effectorNames();
  EXPECT_EQ(22u, effectors.size());
  for (auto const &e : effectors)
    EXPECT_EQ(1, countOf(first, "(" + e + " ")) << e << " in " << first;
  EXPECT_EQ(first.size() - 5, first.rfind("(syn)")) << first;

  // Construction lines come first, in layer order.
  EXPECT_EQ(0u, run.out.find("localhost\nsetting KraspAgentModelDone.setting AgentControls.\nDone.\n")) << run.out;

  // The server closed the connection: the agent ends at once, with the reason.
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited);
  EXPECT_NE(0, run.status);
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
}

TEST_P(AgentEndToEnd, ServerWithoutPlayerNumberKeepsTheOptionsNumber)
{
  std::vector<Step> steps;
  for (int cycle = 1; cycle <= 12; ++cycle)
    steps.push_back(Step::message(playMessage(cycle)));
  LoopbackServer server(steps, quickOptions());
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 4), 10000);
  ASSERT_TRUE(server.waitDone(5000));
  EXPECT_EQ("", server.error());
  EXPECT_TRUE(e2e::contains(run.out, "unum: 0\n")) << run.out;
  std::vector<std::string> const frames = server.frames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ("(init (unum 4) (teamname KRASP))(syn)", frames[2]);
  EXPECT_NE(0, run.status);
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
}

TEST_P(AgentEndToEnd, RefusedPlayerEndsWithItsTeamAndNumber)
{
  // A server whose robot-type rules admit no more players answers the init
  // with player number 0: the agent must not play on off the field.
  LoopbackServer::Options o = quickOptions();
  o.stepTimeoutMs = 1000;
  LoopbackServer server(startScript(0, 12), o);
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 8), 10000);
  server.stop();
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(e2e::contains(run.out, "unum: 0\n")) << run.out;
  EXPECT_TRUE(e2e::contains(run.err, "the server refused team KRASP's player asking for number 8: it reported "
                                     "player number 0"))
      << run.err;
  EXPECT_FALSE(e2e::contains(run.err, "connection died")) << run.err;
  // It ended when the player-number wait did (its tenth cycle), before the
  // script's end: no pass of play.
  EXPECT_EQ(10u, server.frames().size());
}

TEST_P(AgentEndToEnd, AnyNumberAskedTakesTheServersNumber)
{
  LoopbackServer server(startScript(6, 3), quickOptions());
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 0), 10000);
  ASSERT_TRUE(server.waitDone(5000));
  EXPECT_EQ("", server.error());
  std::vector<std::string> const frames = server.frames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ("(init (unum 0) (teamname KRASP))(syn)", frames[2]);
  EXPECT_TRUE(e2e::contains(run.out, "unum: 6\n")) << run.out;
  // It played until the server closed the connection.
  EXPECT_EQ(7u, frames.size());
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
}

TEST_P(AgentEndToEnd, ServerTimeStandingStillDoesNotHoldTheHandshake)
{
  // Every message carries the same time: the world model never counts a
  // second cycle, so both waits end by their step bounds (200 each).
  std::vector<Step> steps;
  for (int i = 0; i < 420; ++i)
    steps.push_back(Step::message(playMessage(1)));
  LoopbackServer server(steps, quickOptions());
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 6), 15000);
  ASSERT_TRUE(server.waitDone(5000));
  EXPECT_EQ("", server.error());
  std::vector<std::string> const frames = server.frames();
  ASSERT_EQ(421u, frames.size());
  EXPECT_EQ("(scene rsg/agent/nao/nao.rsg)(syn)", frames[0]);
  for (int i = 1; i < 200; ++i)
    EXPECT_EQ("(syn)", frames[i]) << i;
  EXPECT_EQ("(init (unum 6) (teamname KRASP))(syn)", frames[200]);
  EXPECT_TRUE(e2e::contains(run.out, "unum: 0\n")) << run.out;
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
}

TEST_P(AgentEndToEnd, NoPlayerNumberAnywhereEndsBeforePlaying)
{
  std::vector<Step> steps;
  for (int cycle = 1; cycle <= 14; ++cycle)
    steps.push_back(Step::message(playMessage(cycle)));
  LoopbackServer::Options o = quickOptions();
  o.stepTimeoutMs = 1000;
  LoopbackServer server(steps, o);
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 0), 10000);
  server.stop();
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(e2e::contains(run.out, "unum: 0\n")) << run.out;
  EXPECT_TRUE(e2e::contains(run.err, "no player number")) << run.err;
}

TEST_P(AgentEndToEnd, MalformedFrameInPlayIsReportedAndPlayGoesOn)
{
  std::vector<Step> steps = startScript(3, 5);
  steps.push_back(Step::message("(time (now 0.5)(GS (t 0"));  // never closed
  steps.push_back(Step::message("(time (now 0.52)) junk)))"));
  for (int cycle = 27; cycle < 27 + quietPasses; ++cycle)
    steps.push_back(Step::message(playMessage(cycle)));
  LoopbackServer server(steps, quickOptions());
  server.start();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 3), 15000);
  ASSERT_TRUE(server.waitDone(5000));
  EXPECT_EQ("", server.error());
  EXPECT_TRUE(e2e::contains(run.err, "(HumanoidAgent::run) Error caught from comm update")) << run.err;
  // Every step was answered, and the agent got as far as thinking: the
  // frames of its last cycles carry commands (before kick-off, a beam each).
  std::vector<std::string> const frames = server.frames();
  EXPECT_EQ(steps.size() + 1, frames.size());
  int withCommands = 0;
  for (std::size_t i = 3; i < frames.size(); ++i)
    withCommands += frames[i] != "(syn)";
  EXPECT_GE(withCommands, 1);
  EXPECT_NE("(syn)", frames.back());
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
  EXPECT_NE(0, run.status);
}

TEST_P(AgentEndToEnd, BadInputNeverCrashesAndClosingEndsAtOnce)
{
  std::vector<Step> steps = startScript(2, 2);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> byte(1, 255);  // no zero bytes: those mark frame starts
  // Payloads of at least 4 bytes: the receiver takes a frame start by the
  // zero bytes of the prefixes, and a shorter payload reads as one.
  std::uniform_int_distribution<int> length(4, 400);
  for (int i = 0; i < 20; ++i)
  {
    std::string payload(static_cast<std::size_t>(length(random)), ' ');
    for (auto &c : payload)
      c = static_cast<char>(byte(random));
    steps.push_back(Step::message(payload));
  }
  std::string const brackets[] = {"(   ", ")   ", "((((", "))))", "(a (b (c", "(See (pol 1 2", "()  ", ")(  "};
  for (auto const &b : brackets)
    steps.push_back(Step::message(b));
  // A frame too long for the receiver, followed at once by a good one.
  steps.push_back(Step::raw(LoopbackServer::prefix(70000) + std::string(70000, 'a')));
  steps.push_back(Step::message(playMessage(40), false));
  steps.push_back(Step::message(playMessage(41)));
  // A truncated frame, and the server goes away in the middle of it.
  steps.push_back(Step::raw(LoopbackServer::prefix(300) + "(time (now 0.9"));
  steps.push_back(Step::close(false));

  LoopbackServer::Options o = quickOptions();
  o.awaitFinalFrame = false;
  LoopbackServer server(steps, o);
  server.start();
  auto const started = std::chrono::steady_clock::now();
  e2e::AgentRun run = e2e::runAgent(exe(), agentArgs(server.port(), "KRASP", 2), 15000);
  auto const took = std::chrono::steady_clock::now() - started;
  server.waitDone(5000);
  EXPECT_EQ("", server.error()) << run.err;

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(0, run.signal) << run.err;
  EXPECT_TRUE(run.exited);
  EXPECT_NE(0, run.status);
  EXPECT_TRUE(e2e::contains(run.err, "(HumanoidAgent::run) Error caught from comm update")) << run.err;
  EXPECT_TRUE(e2e::contains(run.err, "connection died")) << run.err;
  EXPECT_FALSE(e2e::contains(run.err, "Sanitizer")) << run.err;
  // "At once": well inside the receiver's five seconds of patience.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 4500);
  // Only one line about the lost connection: no spinning on a dead socket.
  EXPECT_EQ(1, countOf(run.err, "connection died")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, AgentEndToEnd, ::testing::Values(KRASP_EXE, KRASP_EXE_ALT), e2e::buildName);

// --- the command line and start-up failures, without a server ---

TEST(AgentCommandLine, HelpAndMalformedOptions)
{
  struct Case
  {
    std::vector<std::string> args;
    int status;
    std::string err;
  } const cases[] = {
      // The whole table is the option scan's unit test; here the exit codes
      // and the streams the texts go to.
      {{"--help"}, 0, ""},
      {{"--port=70000"}, 2, "--port=70000: the port must lie in 1..65535\n"},
      {{"--unum=12"}, 2, "--unum=12: the player number must lie in 0..11\n"},
      {{"--unum"}, 2, "--unum: the option needs a value after its name and a separator\n"},
  };
  for (char const *exe : {KRASP_EXE, KRASP_EXE_ALT})
    for (auto const &c : cases)
    {
      SCOPED_TRACE(std::string(exe) + " " + c.args.front());
      e2e::AgentRun run = e2e::runAgent(exe, c.args, 5000);
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(c.status, run.status);
      EXPECT_EQ(0u, run.out.find("\nusage: krasp3d [options]\n")) << run.out;
      EXPECT_EQ(c.err, run.err);
    }
}

TEST(AgentCommandLine, ParserFailureDuringTheHandshakeEndsWithItsText)
{
  // Outside the loop's guarded steps nothing catches: the parser's own
  // exception leaves the agent with its text and status 1, not an abort.
  LoopbackServer::Options o = quickOptions();
  o.stepTimeoutMs = 1000;
  LoopbackServer server(std::vector<Step>{Step::message("(time (now 0.02)")}, o);
  server.start();
  e2e::AgentRun run = e2e::runAgent(KRASP_EXE, agentArgs(server.port(), "KRASP", 1), 5000);
  server.stop();
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(e2e::contains(run.err, "parse error, predicate is not closed\n")) << run.err;
}

TEST(AgentCommandLine, StartUpFailuresEndWithTheirTextAndStatusOne)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string text;
  } const cases[] = {
      {{"--conf=/nonexistent/krasp.xml"}, "error opening config file: /nonexistent/krasp.xml not found"},
      // Port 1 on the loopback: nothing listens there.
      {{"--host=127.0.0.1", "--port=1", "--conf=" + conf()}, "Connection refused"},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.text);
    e2e::AgentRun run = e2e::runAgent(KRASP_EXE, c.args, 5000);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(e2e::contains(run.err, c.text)) << run.err;
  }
}
