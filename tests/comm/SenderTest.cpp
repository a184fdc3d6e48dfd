// What the agent writes: frames, the outgoing queue, and a connection that
// has gone away.
#include "LinkFixture.h"
#include "support/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>

using namespace commtest;

TEST_F(Link, SendMessageWritesBigEndianLengthThenText)
{
  comm->sendMessage("(syn)");
  EXPECT_EQ(serverReadAll(), std::string("\x00\x00\x00\x05(syn)", 9));
  std::string big(0x012345, 'x');
  comm->sendMessage(big);
  std::string got;
  while (got.size() < big.size() + 4)
    got += serverReadAll();
  EXPECT_EQ(got.substr(0, 4), std::string("\x00\x01\x23\x45", 4));
  EXPECT_EQ(got.substr(4), big);
}

TEST_F(Link, EmptyQueueSendsNothing)
{
  comm->send();
  EXPECT_EQ(serverReadAll(50), "");
}

TEST_F(Link, UpdateSendsTheQueueInOrderAsOneFrameEndingInSyn)
{
  dovu::rf<dovu::Predicate> scene(new dovu::Predicate(dovu::AST::Node::LIST, "scene"));
  scene->addChild(dovu::rf<dovu::Predicate>(new dovu::Predicate(dovu::AST::Node::LEAF, "rsg/agent/nao/nao.rsg")));
  comm->queueMessage(scene);
  comm->queueInitMessage(11, "NONAME");
  comm->queueBeamMessage(Eigen::Vector3d(-3, 0, 0));
  comm->queueSayMessage("a b");
  EXPECT_EQ(comm->queueSize(), 4u);
  serverWrite(frame("(time (now 0.02))"));
  comm->update();
  EXPECT_EQ(comm->queueSize(), 0u);
  EXPECT_EQ(serverReadAll(), frame("(scene rsg/agent/nao/nao.rsg)(init (unum 11) (teamname NONAME))"
                                   "(beam -3 0 0)(say a b)(syn)"));
  EXPECT_EQ(parsed(*comm), " (time (now 0.02))");
}

TEST_F(Link, WritingToAClosedConnectionRaisesInsteadOfSigpipe)
{
  closeServer();
  comm->queueSayMessage("lost");
  EXPECT_EQ(testsupport::errorText([&] { comm->send(); }), std::strerror(EPIPE));
  // The queue was emptied all the same.
  EXPECT_EQ(comm->queueSize(), 0u);
}

// A process started with standard input closed gets descriptor 0 for its
// socket: that is a socket like any other.
TEST_F(Link, DescriptorZeroIsAValidSocket)
{
  int savedStdin = ::dup(0);
  ASSERT_NE(savedStdin, -1);
  ASSERT_EQ(::dup2(agentFd, 0), 0);
  {
    dovu::AgentSocketComm onZero;
    onZero.setTeamSideSource([] { return 2; });
    nuxo::Socket zero = nuxo::Socket::adopt(0);
    EXPECT_EQ(zero.getFD(), 0);
    onZero.setSocket(zero);
    serverWrite(frame("(a)"));
    std::string error;
    try
    {
      onZero.update();
    }
    catch (std::exception const &e)
    {
      error = e.what();
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(parsed(onZero), " (a)");
    EXPECT_EQ(serverReadAll(), frame("(syn)"));
  }
  // The last copy closed descriptor 0; put standard input back.
  ASSERT_EQ(::fcntl(0, F_GETFD), -1);
  ASSERT_EQ(::dup2(savedStdin, 0), 0);
  ::close(savedStdin);
}
