#ifndef NUXO_COMM_SOCKETADDRESS_H
#define NUXO_COMM_SOCKETADDRESS_H

#include <iosfwd>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace nuxo {

/// One IPv4 socket address (family, port and address in network order).
///
///   nuxo::SocketAddress server(AF_INET, 3100, "localhost"); // resolves the host
class SocketAddress
{
public:
  /// AF_INET, port 0, address 0.
  SocketAddress();
  /// The host is resolved at once (setHost).
  SocketAddress(int family, int port, std::string const &host);
  /// The address is a number in network order, stored unchanged.
  SocketAddress(int family, int port, in_addr_t address);
  SocketAddress(int port, in_addr_t address);
  SocketAddress(int port, std::string const &host);

  SocketAddress(SocketAddress const &other) = default;
  SocketAddress &operator=(SocketAddress const &other);

  /// Resolves host with gethostbyname and keeps its first address; throws
  /// std::runtime_error with the resolver's text when that fails.
  void setHost(std::string const &host);

  int getFamily() const { return d_address.sin_family; }
  /// The port in host order.
  int getPort() const { return ntohs(d_address.sin_port); }
  /// The address in network order.
  in_addr_t getAddress() const { return d_address.sin_addr.s_addr; }

  sockaddr const *getSockAddr() const { return reinterpret_cast<sockaddr const *>(&d_address); }

private:
  sockaddr_in d_address;
};

/// Dotted address, ":", port in host order.
std::ostream &operator<<(std::ostream &out, SocketAddress const &address);

} // namespace nuxo

#endif
