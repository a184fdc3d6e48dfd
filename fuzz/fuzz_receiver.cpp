// Arbitrary byte streams from the "server" through the receiver, over a
// socketpair: the first byte picks the playing side (known or not), the rest
// is the stream, which ends with the server closing the connection. Every
// receive must return, throw a parser error or "connection died"; nothing
// may crash, leak or hang.
#include "comm/AgentSocketComm.h"
#include "runtime/DovuException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What a socketpair buffers without a reader; the stream is written whole
// before the receiver runs.
constexpr std::size_t maxStream = 150000;

bool writeAll(int fd, uint8_t const *data, std::size_t size)
{
  while (size > 0)
  {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, std::size_t size)
{
  if (size < 1 || size > maxStream)
    return 0;
  int side = data[0] % 3; // 0 left, 1 right, 2 not yet known

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
    return 0;
  int buffer = 1 << 20;
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  bool written = writeAll(fds[1], data + 1, size - 1);
  ::close(fds[1]);
  if (!written)
  {
    ::close(fds[0]);
    return 0;
  }

  std::unique_ptr<dovu::AgentSocketComm> comm(new dovu::AgentSocketComm());
  comm->setSocket(nuxo::Socket::adopt(fds[0]));
  comm->setTeamSideSource([side] { return side; });

  // Each successful receive takes at least one byte, so the stream ends.
  for (std::size_t calls = 0; calls <= size; ++calls)
  {
    try
    {
      comm->receive();
      dovu::rf<dovu::Predicate> root = comm->getMessageRoot();
      if (root)
        root->toString();
    }
    catch (dovu::DovuException *e)
    {
      delete e;
    }
    catch (std::runtime_error const &e)
    {
      if (std::string(e.what()) == "connection died")
        return 0;
      __builtin_trap(); // no other error can come from a local stream
    }
  }
  __builtin_trap(); // the receiver kept returning without taking the stream's end
}
