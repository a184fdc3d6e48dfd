// The per-cycle update takes the tree the receiver has just parsed.

#include "perception/CochleaTestHelpers.h"

#include "comm/AgentSocketComm.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using dovu::AgentSocketComm;
using dovu::Cochlea;
using dovu::Singleton;

namespace {

// Each test wires the comm singleton to one end of a Unix socket pair and keeps the other end to
// write into. The Cochlea singleton is created after the comm.
class CochleaLink : public ::testing::Test
{
protected:
  void SetUp() override
  {
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    serverFd = fds[1];
    // SO_RCVTIMEO of one second: if no message was served, receive() fails after a second.
    timeval timeout{1, 0}; // a receive that waits in vain fails instead of hanging
    ::setsockopt(fds[0], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Singleton<AgentSocketComm>::initialize();
    comm().setSocket(nuxo::Socket::adopt(fds[0]));
    // The side source is fixed at 2 for every test.
    comm().setTeamSideSource([] { return 2; });
    Singleton<Cochlea>::initialize();
    Singleton<Cochlea>::getInstance().setTeamName("Krasp");
  }
  void TearDown() override
  {
    // Singletons are destroyed in the reverse order of SetUp, then the written end is closed.
    Singleton<Cochlea>::destroy();
    Singleton<AgentSocketComm>::destroy();
    ::close(serverFd);
  }

  void serve(std::string const &message)
  {
    // frame() wraps the text the way the comm reads it off the socket. The send must write every
    // byte at once; MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    std::string bytes = testsupport::LoopbackServer::frame(message);
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(serverFd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
  }

  AgentSocketComm &comm() { return Singleton<AgentSocketComm>::getInstance(); }
  Cochlea &cochlea() { return Singleton<Cochlea>::getInstance(); }
  int serverFd = -1;
};

// update() without a tree reads whatever the comm last received, so each receive()/update() pair
// advances one recorded message.
TEST_F(CochleaLink, ReadsEachReceivedMessage)
{
  auto lines = cochleatest::realMessages();
  serve(lines[2]);
  comm().receive();
  cochlea().update();
  EXPECT_EQ(0.28, cochlea().getInfo(Cochlea::iNow).x());
  EXPECT_EQ(1.0, cochlea().getInfo(Cochlea::iUnum).x());
  EXPECT_EQ(0.0, cochlea().getInfo(Cochlea::iTeam).x());

  serve(lines[3]);
  comm().receive();
  cochlea().update();
  EXPECT_EQ(0.30, cochlea().getInfo(Cochlea::iNow).x());
  EXPECT_EQ(16.93, cochlea().getInfo(Cochlea::iBall).x());
  EXPECT_EQ(0.0, cochlea().getInfo(Cochlea::iUnum).x());
  EXPECT_EQ(2.0, cochlea().getInfo(Cochlea::iTeam).x());

  // Nothing new was received: the same tree is read again.
  cochlea().update();
  EXPECT_EQ(16.93, cochlea().getInfo(Cochlea::iBall).x());
}

// With the comm gone, update() throws the Singleton error. Its text names the type as the runtime
// spells it.
TEST_F(CochleaLink, NeedsTheServerLink)
{
  Singleton<AgentSocketComm>::destroy();
  EXPECT_EQ("A Singleton<PN4dovu15AgentSocketCommE> must be initialized before use. Call initialize first.",
            testsupport::errorText([&] { cochlea().update(); }));
}

} // namespace
