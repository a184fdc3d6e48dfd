/*
 * Creates a TCP socket bound to the loopback address on a port the system chooses, starts
 * listening and reads the chosen port back. A failure after the socket exists closes it before
 * throwing, so the caller holds a descriptor only when the call returns.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

int listenOnLoopback(int backlog, int &port, char const *owner)
{
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd == -1)
    throw std::runtime_error(std::string(owner) + ": socket: " + std::strerror(errno));
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0; // the system picks a free port
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == -1 ||
      ::listen(fd, backlog) == -1 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == -1)
  {
    // errno is saved first because close() may overwrite it before the message is built.
    int error = errno;
    ::close(fd);
    throw std::runtime_error(std::string(owner) + ": " + std::strerror(error));
  }
  // getsockname() refilled `address` with the port actually bound, in network byte order.
  port = ntohs(address.sin_port);
  return fd;
}

} // namespace testsupport
