// The agent base's life against the loopback test server, in process: the
// think delay, the guarded think, the init hook's duty, the minimum think
// time, and the end when the server goes away.

#include "runtime/HumanoidAgent.h"

#include "localisation/KalmanLocalizer.h"
#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "runtime/DovuException.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/LoopbackServer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using dovu::HumanoidAgent;
using testsupport::LoopbackServer;

namespace {

// Builds one cycle's message whose clock advances 0.02 s per cycle, so cycle 4 reads "(now 0.08)".
// The game state always reports time 0 and BeforeKickOff.
std::string playMessage(int cycle)
{
  // 96 bytes holds the fixed text and the formatted time. snprintf cuts off rather than overrun if
  // it ever did not.
  char text[96];
  std::snprintf(text, sizeof text, "(time (now %.2f))(GS (t 0.00) (pm BeforeKickOff))", 0.02 * cycle);
  return text;
}

// Two cycles for the scene wait, one whose game state starts with `answer`
// (by default the server's player number 5), then play.
std::vector<std::string> script(int playCycles, std::string const &answer = "(unum 5) (team left) ")
{
  std::vector<std::string> messages;
  messages.push_back(playMessage(1));
  messages.push_back(playMessage(2));
  messages.push_back("(time (now 0.06))(GS " + answer + "(t 0.00) (pm BeforeKickOff))");
  // Play cycles are numbered from 4 so the clock keeps rising after the answer cycle at 0.06:
  // three play cycles read 0.08, 0.10 and 0.12.
  for (int i = 0; i < playCycles; ++i)
    messages.push_back(playMessage(4 + i));
  return messages;
}

// The project's configuration with another minimum think time.
std::string confWithMinThinkTime(std::string const &value)
{
  // Returns "" when the file cannot be read or lacks the exact text
  // "<minthinktime>0</minthinktime>". Callers assert against that empty path.
  std::ifstream in(testpaths::source("conf/krasp3d.xml"));
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::string const key = "<minthinktime>0</minthinktime>";
  std::size_t const at = text.find(key);
  if (at == std::string::npos)
    return "";
  text.replace(at, key.size(), "<minthinktime>" + value + "</minthinktime>");
  // The process id keeps parallel test runs from sharing one file. Each caller deletes it with
  // std::remove when done.
  std::string const path =
      "/tmp/krasp-humanoid-conf-" + value + "-" + std::to_string(::getpid()) + ".xml";
  std::ofstream(path) << text;
  return path;
}

LoopbackServer::Options quick()
{
  LoopbackServer::Options o;
  o.acceptTimeoutMs = 3000;
  o.stepTimeoutMs = 2000;
  return o;
}

// Counts think calls and passes each count, starting at 1, to an optional hook. Its init installs
// the Kalman localizer unless told not to.
class ProbeAgent : public HumanoidAgent
{
public:
  // The default number asked is 9, while the default script answers 5. The first test's "unum: 5"
  // therefore shows that the server's answer replaced the asked number.
  ProbeAgent(std::string const &conf, int port, bool installLocalizer = true, int unum = 9)
    : HumanoidAgent("PROBE", conf, "127.0.0.1", port, unum), d_installLocalizer(installLocalizer)
  {
  }

  void init() override
  {
    // The base run needs a Localizer singleton after init. Skipping this is what
    // AnInitHookWithoutLocalizerEndsTheRun relies on.
    if (d_installLocalizer)
      dovu::Singleton<dovu::Localizer>::initialize<dovu::KalmanLocalizer>();
  }

  void think() override
  {
    // The count rises before the hook runs, so a think that throws still counts. The first test's
    // 8 includes the six that threw.
    ++thinks;
    if (onThink)
      onThink(thinks);
  }

  int thinks = 0;
  std::function<void(int)> onThink;

private:
  bool d_installLocalizer;
};

// Stops the loop after `passes` passes (counted by the second cycle signal).
struct PassCounter
{
  // Clears the shared stop flag first, so a flag left set elsewhere cannot end the run before its
  // first pass.
  explicit PassCounter(int passes)
  {
    HumanoidAgent::runStopFlag() = false;
    connection = HumanoidAgent::cycleSignalSecond().connect([this, passes]() {
      // Passes are counted at the second cycle signal. With passes = 58, the 58th signal sets the
      // flag and the run returns, leaving count at 58.
      if (++count >= passes)
        HumanoidAgent::runStopFlag() = true;
    });
  }
  // Disconnects before the lambda's captured this dies, so the lambda can no longer fire. It then
  // clears the flag for the next test.
  ~PassCounter()
  {
    connection.disconnect();
    HumanoidAgent::runStopFlag() = false;
  }
  int count = 0;
  sigc::connection connection;
};

} // namespace

TEST(HumanoidAgent, ThinkStartsInThe51stPassAndItsErrorsAreCaught)
{
  LoopbackServer server(script(60), quick());
  server.start();
  ProbeAgent agent(testpaths::source("conf/krasp3d.xml"), server.port());
  // Every kind of failure a think may raise; the loop reports and goes on.
  agent.onThink = [](int n) {
    // With n counted from 1, thinks 1 and 5 throw std::runtime_error, 2 and 6 throw a
    // DovuException pointer, 3 and 7 throw an int, and 4 and 8 return normally.
    switch (n % 4)
    {
    case 1: throw std::runtime_error("boom");
    case 2: throw new dovu::DovuException("parser trouble");
    case 3: throw 42;
    default: return;
    }
  };
  PassCounter passes(58);
  // Both streams are captured: the loop reports caught errors on stderr and the player number on
  // stdout.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  agent.run();  // returns once the stop flag is set
  std::string const out = testing::internal::GetCapturedStdout();
  std::string const err = testing::internal::GetCapturedStderr();
  server.stop();

  EXPECT_EQ(58, passes.count);
  EXPECT_EQ(8, agent.thinks);  // passes 51 to 58
  EXPECT_NE(std::string::npos, out.find("unum: 5\n")) << out;
  std::string const caught = "(HumanoidAgent::run) Error caught from think";
  int lines = 0;
  // Counts every report by restarting the search one character past each match.
  for (std::size_t at = err.find(caught); at != std::string::npos; at = err.find(caught, at + 1))
    ++lines;
  EXPECT_EQ(6, lines) << err;  // thinks 1, 2, 3, 5, 6, 7
  EXPECT_NE(std::string::npos, err.find(caught + ": boom\n")) << err;
  // A thrown value that is not an exception is reported with a bare "!", whereas a std::exception
  // adds ": " and its text.
  EXPECT_NE(std::string::npos, err.find(caught + "!\n")) << err;
}

TEST(HumanoidAgent, PlayerNumberAnswersOfTheServer)
{
  // A number of 0 in the server's answer means the robot was not admitted;
  // no answer at all leaves the options' number in force.
  struct Case
  {
    char const *name;
    int asked;
    std::string answer;
    std::string error;  // empty: the agent plays, with number `plays`
    int plays;
  } const cases[] = {
      {"refused", 8, "(unum 0) (team left) ",
       "(HumanoidAgent::run) the server refused team PROBE's player asking for number 8: it reported "
       "player number 0 (the team is full, or its robot type's limit is reached)", 0},
      {"refused, any number asked", 0, "(unum 0) (team none) ",
       "(HumanoidAgent::run) the server refused team PROBE's player asking for any number (0): it "
       "reported player number 0 (the team is full, or its robot type's limit is reached)", 0},
      {"any number asked, one given", 0, "(unum 4) (team right) ", "", 4},
      {"no answer keeps the asked number", 8, "", "", 8},
  };
  // Each case gets its own server and agent, so one answer cannot leak into the next.
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.name);
    LoopbackServer server(script(12, c.answer), quick());
    server.start();
    ProbeAgent agent(testpaths::source("conf/krasp3d.xml"), server.port(), true, c.asked);
    // Stopping after one pass ends an admitted player quickly. A refused player must never reach
    // that pass.
    PassCounter passes(1);
    testing::internal::CaptureStdout();
    // errorText yields the text of what run threw, and "" when run returned normally. The cases'
    // empty error relies on that.
    std::string const error = testsupport::errorText([&] { agent.run(); });
    std::string const out = testing::internal::GetCapturedStdout();
    server.stop();
    EXPECT_EQ(c.error, error);
    if (c.error.empty())
    {
      EXPECT_EQ(1, passes.count);
      // The AgentModel singleton still holds the number in play after run has returned.
      EXPECT_EQ(c.plays, dovu::Singleton<dovu::AgentModel>::getInstance().getUnum());
    }
    else
    {
      // The refusal is raised before the first play pass, yet the number 0 from the answer has
      // already been printed.
      EXPECT_EQ(0, passes.count);  // not a single pass of play
      EXPECT_NE(std::string::npos, out.find("unum: 0\n")) << out;
    }
  }
}

TEST(HumanoidAgent, AnInitHookWithoutLocalizerEndsTheRun)
{
  // Another test in this process may have installed a Localizer. Destroying it keeps this result
  // independent of test order.
  dovu::Singleton<dovu::Localizer>::destroy();
  LoopbackServer server(script(5), quick());
  server.start();
  ProbeAgent agent(testpaths::source("conf/krasp3d.xml"), server.port(), false);
  testing::internal::CaptureStdout();
  // The message names the singleton by the platform's typeid spelling of a pointer to Localizer.
  EXPECT_EQ("A Singleton<PN4dovu9LocalizerE> must be initialized before use. Call initialize first.",
            testsupport::errorText([&] { agent.run(); }));
  testing::internal::GetCapturedStdout();
  server.stop();
}

TEST(HumanoidAgent, AClosedConnectionEndsTheRunAtOnce)
{
  LoopbackServer server(script(3), quick());
  server.start();
  ProbeAgent agent(testpaths::source("conf/krasp3d.xml"), server.port());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto const start = std::chrono::steady_clock::now();
  // After its three play cycles the server closes the connection. run must end with "connection
  // died" instead of reporting the failure through the comm update handler.
  EXPECT_EQ("connection died", testsupport::errorText([&] { agent.run(); }));
  auto const took = std::chrono::steady_clock::now() - start;
  testing::internal::GetCapturedStdout();
  std::string const err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, err.find("Error caught from comm update")) << err;
  // 2000 ms is the server's step timeout from quick(), so ending by that timeout instead of at the
  // close fails this check.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
  // The server must also have finished its script without an error of its own.
  EXPECT_TRUE(server.waitDone(2000));
  EXPECT_EQ("", server.error());
}

TEST(HumanoidAgent, MinimumThinkTimeIsReadAndBounded)
{
  struct Case
  {
    std::string value;
    bool accepted;
    unsigned expected;
  } const cases[] = {
      {"0", true, 0}, {"5000", true, 5000}, {"1000000", true, 1000000},
      {"1000001", false, 0}, {"4294967295", false, 0},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.value);
    std::string const conf = confWithMinThinkTime(c.value);
    ASSERT_NE("", conf);
    LoopbackServer server(script(0), quick());
    server.start();
    ProbeAgent agent(conf, server.port());
    // The constructor sets 5000 whatever the file says. Only startUp reads the configured value.
    EXPECT_EQ(5000u, agent.getMinThinkTime());  // until start-up reads it
    if (c.accepted)
    {
      agent.startUp();
      EXPECT_EQ(c.expected, agent.getMinThinkTime());
    }
    else
    {
      // A value out of range makes startUp throw rather than clamp.
      std::string const error = testsupport::errorText([&] { agent.startUp(); });
      EXPECT_NE(std::string::npos, error.find("above one second")) << error;
    }
    server.stop();
    std::remove(conf.c_str());
  }
}

TEST(HumanoidAgent, PassesArePacedByTheMinimumThinkTime)
{
  // 20000 microseconds means each pass takes at least 20 ms.
  std::string const conf = confWithMinThinkTime("20000");
  ASSERT_NE("", conf);
  LoopbackServer server(script(20), quick());
  server.start();
  ProbeAgent agent(conf, server.port());
  PassCounter passes(15);
  testing::internal::CaptureStdout();
  // A default-constructed time point marks "not yet set", so the first-signal lambda records only
  // the start of the first pass.
  auto start = std::chrono::steady_clock::time_point();
  sigc::connection first = HumanoidAgent::cycleSignalFirst().connect([&start]() {
    if (start == std::chrono::steady_clock::time_point())
      start = std::chrono::steady_clock::now();
  });
  agent.run();
  // Measured from the first pass to the return of run. The 15 passes leave 14 gaps between them.
  auto const took = std::chrono::steady_clock::now() - start;
  first.disconnect();
  testing::internal::GetCapturedStdout();
  server.stop();
  std::remove(conf.c_str());
  // 14 paced pauses of at least 20 ms lie between the first pass and the end.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 14 * 20);
}
