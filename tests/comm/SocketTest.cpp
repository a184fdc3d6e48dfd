// The socket handle's sharing and the system errors it reports.
#include "comm/Socket.h"
#include "comm/SocketAddress.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// F_GETFD returns -1 once a descriptor is closed.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

using testsupport::errorText;

} // namespace

TEST(Socket, CopiesShareTheDescriptorAndTheLastOneClosesIt)
{
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ::close(fds[1]);
  {
    // adopt takes over an existing descriptor as its only holder.
    nuxo::Socket a = nuxo::Socket::adopt(fds[0]);
    EXPECT_EQ(a.getShareCount(), 1);
    {
      nuxo::Socket b(a);
      nuxo::Socket c;
      c = b;
      EXPECT_EQ(c.getFD(), fds[0]);
      EXPECT_EQ(a.getShareCount(), 3);
      c = c; // self-assignment changes nothing
      EXPECT_EQ(a.getShareCount(), 3);
    }
    // b and c are gone, so the count drops back to 1 and the descriptor stays open until a goes
    // too.
    EXPECT_EQ(a.getShareCount(), 1);
    EXPECT_TRUE(isOpen(fds[0]));
  }
  EXPECT_FALSE(isOpen(fds[0]));
}

TEST(Socket, AssigningOverTheLastCopyClosesTheOldDescriptor)
{
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  nuxo::Socket a = nuxo::Socket::adopt(fds[0]);
  nuxo::Socket b = nuxo::Socket::adopt(fds[1]);
  // a was the last holder of fds[0], so assigning over it closes that descriptor; fds[1] is now
  // held by both a and b.
  a = b;
  EXPECT_FALSE(isOpen(fds[0]));
  EXPECT_TRUE(isOpen(fds[1]));
  EXPECT_EQ(b.getShareCount(), 2);
}

TEST(Socket, NoSocketIsMinusOne)
{
  nuxo::Socket none;
  EXPECT_EQ(none.getFD(), -1);
  char c;
  // An empty socket holds -1, so read and write fail with -1 and errno set to EBADF.
  EXPECT_EQ(none.read(&c, 1), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(none.write("x", 1), -1);
}

TEST(Socket, Errors)
{
  ::testing::internal::CaptureStderr();
  // Family -1 makes socket creation fail, and the constructor throws with this text.
  EXPECT_EQ(errorText([] { nuxo::Socket s(-1, SOCK_STREAM, 0); }), "error creating the socket");
  ::testing::internal::GetCapturedStderr();

  // A port nobody listens on: bind one, note it, close it.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Binding port 0 lets the system choose a free port, getsockname reads it back, and closing the
  // probe leaves no listener on it, so the connect below is refused.
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size), 0);
  ::close(probe);
  // The lambda has an empty capture list; a static local can still be named inside it.
  static int port;
  port = ntohs(address.sin_port);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(errorText([] {
              nuxo::Socket s(AF_INET, SOCK_STREAM, 0);
              s.connect(nuxo::SocketAddress(AF_INET, port, "127.0.0.1"));
            }),
            std::strerror(ECONNREFUSED));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The failed connect also writes a line beginning "Socket: " to stderr.
  EXPECT_EQ(err.rfind("Socket: ", 0), 0u) << err;
}

TEST(SocketAddress, HoldsFamilyPortAndAddress)
{
  nuxo::SocketAddress none;
  EXPECT_EQ(none.getFamily(), AF_INET);
  EXPECT_EQ(none.getPort(), 0);

  nuxo::SocketAddress resolved(AF_INET, 3100, "127.0.0.1");
  EXPECT_EQ(resolved.getPort(), 3100);
  // getAddress is in network byte order, hence the comparison with htonl.
  EXPECT_EQ(resolved.getAddress(), htonl(INADDR_LOOPBACK));
  std::ostringstream text;
  text << resolved;
  EXPECT_EQ(text.str(), "127.0.0.1:3100");

  // This constructor takes a port and an address already in network byte order.
  nuxo::SocketAddress number(3200, htonl(0x7f000002));
  std::ostringstream numberText;
  numberText << number;
  EXPECT_EQ(numberText.str(), "127.0.0.2:3200");

  nuxo::SocketAddress copy;
  copy = resolved;
  copy = copy;
  EXPECT_EQ(copy.getPort(), 3100);
  EXPECT_EQ(copy.getAddress(), resolved.getAddress());
}

TEST(SocketAddress, UnresolvableHostGivesTheResolverText)
{
  // The .invalid domain never resolves. Depending on the network, the resolver may answer
  // host-not-found, try-again or no-recovery, and the thrown text is hstrerror's text for that
  // answer.
  std::string text = errorText([] { nuxo::SocketAddress a(AF_INET, 3100, "no-such-host.invalid"); });
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(text == ::hstrerror(HOST_NOT_FOUND) || text == ::hstrerror(TRY_AGAIN) ||
              text == ::hstrerror(NO_RECOVERY))
    << text;
}
