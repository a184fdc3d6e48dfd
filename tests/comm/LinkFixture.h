#pragma once
// An AgentSocketComm wired to one end of a socketpair; the test plays the
// server on the other end.
#include "comm/AgentSocketComm.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace commtest {

/// The frame for a payload, and a bare length prefix.
inline std::string frame(std::string const &payload) { return testsupport::LoopbackServer::frame(payload); }
inline std::string prefix(uint32_t length) { return testsupport::LoopbackServer::prefix(length); }

/// The parsed message as wire text (each top-level list after one blank),
/// "<none>" when the parser's stack is empty.
inline std::string parsed(dovu::AgentSocketComm const &comm)
{
  dovu::rf<dovu::Predicate> root = comm.getMessageRoot();
  return root ? root->toString() : "<none>";
}

class Link : public ::testing::Test
{
protected:
  void SetUp() override
  {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    agentFd = fds[0];
    serverFd = fds[1];
    // A safety net: a receive that waits in vain fails after the silence
    // limit instead of hanging the test.
    timeval timeout{1, 0};
    ::setsockopt(agentFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    comm.reset(new dovu::AgentSocketComm());
    comm->setSocket(nuxo::Socket::adopt(agentFd));
    comm->setTeamSideSource([this] { return side; });
  }

  void TearDown() override
  {
    if (writer.joinable())
      writer.join();
    comm.reset();
    closeServer();
  }

  void closeServer()
  {
    if (serverFd != -1)
      ::close(serverFd);
    serverFd = -1;
  }

  void serverWrite(std::string const &bytes)
  {
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
      ssize_t n = ::send(serverFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0) << std::strerror(errno);
      sent += static_cast<std::size_t>(n);
    }
  }

  /// Writes the first chunk now and each further one, from a thread, once
  /// the receiver has read everything before it, so it meets the chunks in
  /// separate reads.
  void serverWriteChunks(std::vector<std::string> const &chunks)
  {
    if (chunks.empty())
      return;
    serverWrite(chunks[0]);
    std::vector<std::string> rest(chunks.begin() + 1, chunks.end());
    int fd = serverFd;
    int reader = agentFd;
    writer = std::thread([rest, fd, reader] {
      for (std::string const &c : rest)
      {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int pending = 1;
        while (std::chrono::steady_clock::now() < deadline && ::ioctl(reader, FIONREAD, &pending) == 0 &&
               pending > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Read, but perhaps not yet asked for more: a moment for the next read.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::send(fd, c.data(), c.size(), MSG_NOSIGNAL);
      }
    });
  }

  void joinWriter()
  {
    if (writer.joinable())
      writer.join();
  }

  /// Everything the agent has written so far (waits briefly for it).
  std::string serverReadAll(int waitMs = 200)
  {
    std::string got;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;)
    {
      ssize_t n = ::recv(serverFd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0)
      {
        got.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (!got.empty() || std::chrono::steady_clock::now() > deadline)
        return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  int agentFd = -1;
  int serverFd = -1;
  int side = 2;
  std::unique_ptr<dovu::AgentSocketComm> comm;
  std::thread writer;
};

} // namespace commtest
