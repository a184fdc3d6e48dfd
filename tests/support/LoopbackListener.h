#pragma once
// The listening socket of the test servers: on 127.0.0.1, at a free port the
// system picks.

namespace testsupport {

/// Opens the socket and listens with the given backlog; returns the
/// descriptor and sets `port`. Throws std::runtime_error, its text starting
/// with `owner`, when the system refuses.
int listenOnLoopback(int backlog, int &port, char const *owner);

} // namespace testsupport
