/*
 * Wraps one socket descriptor in a shared handle: copies share a heap counter, and giveUp lowers
 * it, shutting down and closing the descriptor and freeing the counter when it reaches zero.
 * connect, read and write are thin system calls; connect throws the system's text, while read and
 * write return the raw result for the caller to check.
 */
#include "comm/Socket.h"
#include "comm/SocketAddress.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nuxo {

// Even an empty socket owns a counter, so copying and destroying it follow the same path.
Socket::Socket() : socket_handle(-1), d_shareCount(new int(1)) {}

// The descriptor first: a failure then leaves nothing behind.
Socket::Socket(int family, int type, int protocol) : socket_handle(::socket(family, type, protocol)), d_shareCount(nullptr)
{
  if (socket_handle == -1)
    throw std::runtime_error("error creating the socket");
  d_shareCount = new int(1);
  std::cerr << "Socket: " << socket_handle << std::endl;
}

// The bool only tells this private constructor apart from the others; its value is unused.
Socket::Socket(int descriptor, bool) : socket_handle(descriptor), d_shareCount(new int(1)) {}

Socket Socket::adopt(int descriptor) { return Socket(descriptor, true); }

Socket::Socket(Socket const &other) : socket_handle(other.socket_handle), d_shareCount(other.d_shareCount)
{
  ++*d_shareCount;
}

Socket &Socket::operator=(Socket const &other)
{
  // Same counter means same descriptor, self-assignment included: nothing changes.
  if (d_shareCount == other.d_shareCount)
    return *this;
  // Take a share of the new descriptor before releasing the old one.
  ++*other.d_shareCount;
  giveUp();
  socket_handle = other.socket_handle;
  d_shareCount = other.d_shareCount;
  return *this;
}

Socket::~Socket() { giveUp(); }

void Socket::giveUp()
{
  // Other copies still hold the descriptor: a count of 3 drops to 2 and the call returns.
  if (--*d_shareCount > 0)
    return;
  // A socket without a descriptor (-1) closes nothing; descriptor 0 is closed like any other.
  if (socket_handle != -1)
  {
    ::shutdown(socket_handle, SHUT_RDWR);
    ::close(socket_handle);
  }
  delete d_shareCount;
  d_shareCount = nullptr;
}

void Socket::connect(SocketAddress const &address)
{
  // The length passed is that of sockaddr_in, so only IPv4 addresses fit.
  if (::connect(socket_handle, address.getSockAddr(), sizeof(sockaddr_in)) == -1)
    throw std::runtime_error(std::strerror(errno));
}

int Socket::read(char *buffer, unsigned count)
{
  // Returns 0 at end of stream and -1 with errno on error, as read(2) does.
  return static_cast<int>(::read(socket_handle, buffer, count));
}

int Socket::write(char const *data, unsigned count)
{
  // MSG_NOSIGNAL: a peer that has gone away must give EPIPE, not kill the process.
  return static_cast<int>(::send(socket_handle, data, count, MSG_NOSIGNAL));
}

void Socket::reapplyStatusFlags()
{
  // When F_GETFL fails it gives -1 and the write-back is skipped.
  int flags = ::fcntl(socket_handle, F_GETFL);
  if (flags != -1)
    ::fcntl(socket_handle, F_SETFL, flags);
}

} // namespace nuxo
