#ifndef NUXO_COMM_SOCKET_H
#define NUXO_COMM_SOCKET_H

namespace nuxo {

class SocketAddress;

/// A shared handle on one socket descriptor.
///
/// Copies share the descriptor; the last copy to go shuts it down for reading
/// and writing and closes it. A default-constructed socket holds no descriptor
/// (-1); descriptor 0 is a valid socket like any other.
///
///   nuxo::Socket sock(AF_INET, SOCK_STREAM, 0);
///   sock.connect(address);          // throws the system's text on failure
///   int n = sock.write(data, size); // -1 and errno as the system call gives them
class Socket
{
public:
  /// Holds no descriptor.
  Socket();

  /// Creates a socket with socket(family, type, protocol); throws
  /// std::runtime_error "error creating the socket" when that fails.
  Socket(int family, int type, int protocol);

  /// Takes ownership of a descriptor opened elsewhere (a socketpair end, an
  /// accepted connection); it is closed when the last copy goes.
  static Socket adopt(int descriptor);

  Socket(Socket const &other);
  Socket &operator=(Socket const &other);
  ~Socket();

  /// Connects to the address; throws std::runtime_error with the system's
  /// text when the connection fails. No retry, no time-out of its own.
  void connect(SocketAddress const &address);

  /// One read(2) of at most count bytes; the result as the call gave it.
  int read(char *buffer, unsigned count);

  /// One send of at most count bytes, without SIGPIPE on a closed
  /// connection (the call then fails with EPIPE instead).
  int write(char const *data, unsigned count);

  /// Reads the descriptor's status flags and writes them back unchanged
  /// (the socket stays blocking).
  void reapplyStatusFlags();

  /// The descriptor, -1 when there is none.
  int getFD() const { return socket_handle; }

  /// Number of Socket objects sharing the descriptor.
  int getShareCount() const { return *d_shareCount; }

private:
  explicit Socket(int descriptor, bool);
  void giveUp();

  int socket_handle;
  int *d_shareCount;
};

} // namespace nuxo

#endif
