/*
 * Holds one sockaddr_in built from a family, a port turned to network order and either a numeric
 * address or a host name resolved through gethostbyname. Every constructor starts from the zeroed
 * default, and operator<< prints the address back as dotted text and a host-order port.
 */
#include "comm/SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <ostream>
#include <stdexcept>

namespace nuxo {

SocketAddress::SocketAddress()
{
  // Zeroing also clears the sin_zero padding.
  std::memset(&d_address, 0, sizeof d_address);
  d_address.sin_family = AF_INET;
}

SocketAddress::SocketAddress(int family, int port, std::string const &host) : SocketAddress()
{
  d_address.sin_family = static_cast<sa_family_t>(family);
  // htons stores the port big-endian; the cast keeps only its low 16 bits.
  d_address.sin_port = htons(static_cast<uint16_t>(port));
  setHost(host);
}

SocketAddress::SocketAddress(int family, int port, in_addr_t address) : SocketAddress()
{
  d_address.sin_family = static_cast<sa_family_t>(family);
  d_address.sin_port = htons(static_cast<uint16_t>(port));
  // Stored as given, already in network order.
  d_address.sin_addr.s_addr = address;
}

SocketAddress::SocketAddress(int port, in_addr_t address) : SocketAddress(AF_INET, port, address) {}

SocketAddress::SocketAddress(int port, std::string const &host) : SocketAddress(AF_INET, port, host) {}

SocketAddress &SocketAddress::operator=(SocketAddress const &other)
{
  if (this != &other)
    d_address = other.d_address;
  return *this;
}

void SocketAddress::setHost(std::string const &host)
{
  hostent *entry = ::gethostbyname(host.c_str());
  // Throws when resolution fails, the address size is not IPv4's or no address came back; a result
  // without a usable address reports NO_ADDRESS.
  if (!entry || entry->h_length != static_cast<int>(sizeof(in_addr)) || !entry->h_addr_list[0])
    throw std::runtime_error(::hstrerror(entry ? NO_ADDRESS : h_errno));
  // Only the first address of the list is kept.
  std::memcpy(&d_address.sin_addr, entry->h_addr_list[0], sizeof(in_addr));
}

std::ostream &operator<<(std::ostream &out, SocketAddress const &address)
{
  in_addr a;
  a.s_addr = address.getAddress();
  // inet_ntoa fills a static buffer, which is written out at once.
  return out << ::inet_ntoa(a) << ":" << address.getPort();
}

} // namespace nuxo
