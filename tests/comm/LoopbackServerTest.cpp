// The loopback test server against the real connection code: lockstep
// exchange over TCP on 127.0.0.1, raw bytes, an early close, time-outs.
#include "comm/AgentSocketComm.h"
#include "runtime/DovuException.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <stdexcept>

using testsupport::LoopbackServer;

namespace {

// An agent connection to the loopback server, connected in the constructor so that every call to
// update runs one exchange.
class Client
{
public:
  explicit Client(int port)
  {
    ::testing::internal::CaptureStderr(); // the socket's descriptor line
    comm.setSocket(nuxo::Socket(AF_INET, SOCK_STREAM, 0));
    ::testing::internal::GetCapturedStderr();
    comm.setAddress(nuxo::SocketAddress(AF_INET, port, "127.0.0.1"));
    // Side 2 means the side is not known yet, so the receiver parses the first frame of each read.
    comm.setTeamSideSource([] { return 2; });
    comm.connect();
  }

  /// One exchange; the parsed message, or the error's text.
  std::string update()
  {
    // Failures come in two forms: a DovuException thrown by pointer, which is deleted here through
    // unique_ptr, and a std::exception thrown by value, such as "connection died".
    try
    {
      comm.update();
      dovu::rf<dovu::Predicate> root = comm.getMessageRoot();
      // The parsed text puts one blank before each top-level list, which is why every expected
      // message starts with a space.
      return root ? root->toString() : "<none>";
    }
    catch (dovu::DovuException *e)
    {
      std::unique_ptr<dovu::DovuException> owned(e);
      return e->what();
    }
    catch (std::exception const &e)
    {
      return e.what();
    }
  }

  dovu::AgentSocketComm comm;
};

} // namespace

// Each update sends the queued messages plus "(syn)" as one frame and reads one frame back. After
// the three scripted steps, a fourth update still sends a bare "(syn)" and then meets the closed
// connection, so four frames are recorded for three steps.
TEST(LoopbackServer, ExchangesFramesInLockstepAndRecordsThem)
{
  LoopbackServer server({"(time (now 0.02))", "(time (now 0.04))", "(time (now 0.06))"});
  server.start();
  Client agent(server.port());
  agent.comm.queueSayMessage("hello");
  EXPECT_EQ(agent.update(), " (time (now 0.02))");
  agent.comm.queueInitMessage(7, "t");
  EXPECT_EQ(agent.update(), " (time (now 0.04))");
  EXPECT_EQ(agent.update(), " (time (now 0.06))");
  EXPECT_EQ(agent.update(), "connection died"); // the final frame is read, then the server closes
  ASSERT_TRUE(server.waitDone(2000));
  EXPECT_EQ(server.error(), "");
  EXPECT_TRUE(server.connected());
  std::vector<std::string> expected = {"(say hello)(syn)", "(init (unum 7) (teamname t))(syn)", "(syn)", "(syn)"};
  EXPECT_EQ(server.frames(), expected);
}

TEST(LoopbackServer, SendsRawBytesAsGiven)
{
  // The first step's prefix announces 0xffffffff and is dropped. The 20 ms delay on step 1 makes
  // "(ok)" arrive in a later read. The last frame's four-byte payload holds a zero byte, which the
  // parser rejects.
  std::vector<LoopbackServer::Step> steps = {
    // No zero byte: wherever the read ends, the scan finds the next frame.
    LoopbackServer::Step::raw(LoopbackServer::prefix(0xffffffffu) + "(junk)"),
    LoopbackServer::Step::message("(ok)", false),
    LoopbackServer::Step::raw(LoopbackServer::prefix(4) + std::string("(a\0)", 4)),
  };
  steps[1].delayMs = 20;
  LoopbackServer server(steps);
  server.start();
  Client agent(server.port());
  EXPECT_EQ(agent.update(), " (ok)");
  ::testing::internal::CaptureStderr();
  std::string zero = agent.update();
  ::testing::internal::GetCapturedStderr();
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(zero.rfind("parser error, Found a zero", 0), 0u) << zero;
  EXPECT_EQ(agent.update(), "connection died");
  ASSERT_TRUE(server.waitDone(2000));
  EXPECT_EQ(server.error(), "");
}

TEST(LoopbackServer, ClosesAfterNSteps)
{
  LoopbackServer::Options options;
  // The server closes after the first step, so the second update fails and only one frame is
  // recorded.
  options.closeAfter = 1;
  LoopbackServer server({"(a)", "(b)", "(c)"}, options);
  server.start();
  Client agent(server.port());
  EXPECT_EQ(agent.update(), " (a)");
  EXPECT_EQ(agent.update(), "connection died");
  ASSERT_TRUE(server.waitDone(2000));
  EXPECT_EQ(server.frames().size(), 1u);
}

TEST(LoopbackServer, KeepsTheConnectionOpenWhenAsked)
{
  LoopbackServer::Options options;
  options.closeAtEnd = false;
  LoopbackServer server({"(a)"}, options);
  server.start();
  Client agent(server.port());
  EXPECT_EQ(agent.update(), " (a)");
  // send without update writes the queue as a frame without "(syn)", as the expected list shows.
  agent.comm.queueSayMessage("late");
  agent.comm.send();
  ASSERT_TRUE(server.waitDone(2000));
  // The script is over, the connection still open: later frames are recorded.
  agent.comm.queueSayMessage("later");
  agent.comm.send();
  // The server records frames on its own thread; this polls for up to 100 × 10 ms for the third
  // one.
  for (int i = 0; i < 100 && server.frames().size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server.stop();
  std::vector<std::string> expected = {"(syn)", "(say late)", "(say later)"};
  EXPECT_EQ(server.frames(), expected);
  EXPECT_EQ(server.error(), "");
  // The agent still holds its end open, so the server has not seen a close.
  EXPECT_FALSE(server.peerClosed());
}

TEST(LoopbackServer, TimesOutInsteadOfHanging)
{
  struct
  {
    char const *name;
    bool connect;
    std::string error;
  } cases[] = {{"nobody connects", false, "no connection"},
               {"the agent never sends", true, "no frame from the agent before step 0"}};
  for (auto const &c : cases)
  {
    LoopbackServer::Options options;
    options.acceptTimeoutMs = 100;
    options.stepTimeoutMs = 100;
    LoopbackServer server({"(a)"}, options);
    server.start();
    // The client lives until the end of the iteration, so the connection stays up while the server
    // is waiting.
    std::unique_ptr<Client> agent;
    if (c.connect)
      agent.reset(new Client(server.port()));
    ASSERT_TRUE(server.waitDone(2000)) << c.name;
    EXPECT_EQ(server.error(), c.error) << c.name;
  }
}

TEST(LoopbackServer, StopEndsAWaitingScriptAtOnce)
{
  LoopbackServer server({"(a)"});
  server.start();
  // stop is called while the server is still waiting for a connection, and waitDone must then
  // return within the second.
  server.stop();
  EXPECT_TRUE(server.waitDone(1000));
}
