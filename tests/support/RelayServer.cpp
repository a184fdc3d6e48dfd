/*
 * Runs a lockstep relay on a background thread. It accepts the agents on a loopback socket, then
 * each step reads one length-prefixed frame from every live peer and writes back the script's
 * message plus hear texts relayed from the others. d_mutex guards the state that test threads read
 * (peers' numbers and frames, the mute set, the error, the done flag). waitDone returns once run
 * sets d_done at the end. The destructor stops and joins the thread before closing any socket.
 */
#include "support/RelayServer.h"

#include "support/LoopbackListener.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound of 16 MiB on a frame's length; a longer prefix is treated as a failed read.
constexpr std::uint32_t maxFrame = 16u << 20;

// Milliseconds left until the deadline, clamped to 0 once it has passed, so poll never gets a
// negative (infinite) timeout.
int remainingMs(Clock::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Retries poll when a signal interrupts it; true only when the descriptor became readable within
// the timeout.
bool waitReadable(int fd, int timeoutMs)
{
  pollfd p{fd, POLLIN, 0};
  int r;
  do
    r = ::poll(&p, 1, timeoutMs);
  while (r == -1 && errno == EINTR);
  return r == 1;
}

// Every wait uses the time left to one shared deadline, so a trickle of partial reads cannot
// stretch the total. End of stream or a read error returns false.
bool readExact(int fd, char *into, std::size_t count, Clock::time_point deadline)
{
  std::size_t got = 0;
  while (got < count)
  {
    if (!waitReadable(fd, remainingMs(deadline)))
      return false;
    ssize_t n = ::read(fd, into + got, count - got);
    if (n == -1 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (n <= 0)
      return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Number right after "(init (unum "; for example "(init (unum 7)(teamname x))" gives 7. Returns 0
// when the text is absent, which leaves the peer unknown.
int unumOfInit(std::string const &payload)
{
  std::size_t at = payload.find("(init (unum ");
  if (at == std::string::npos)
    return 0;
  return std::atoi(payload.c_str() + at + std::strlen("(init (unum "));
}

} // namespace

RelayServer::RelayServer(int agents, int steps, Script script)
  : RelayServer(agents, steps, std::move(script), Options())
{
}

RelayServer::RelayServer(int agents, int steps, Script script, Options options)
  : d_agents(agents), d_steps(steps), d_script(std::move(script)), d_options(std::move(options))
{
  d_listen = listenOnLoopback(agents, d_port, "RelayServer");
}

// Stop first so run's loops end, and join before closing the descriptors that run still uses.
RelayServer::~RelayServer()
{
  stop();
  if (d_thread.joinable())
    d_thread.join();
  for (Peer &p : d_peers)
    if (p.fd != -1)
      ::close(p.fd);
  if (d_listen != -1)
    ::close(d_listen);
}

void RelayServer::start()
{
  // A second call while the thread exists does nothing.
  if (!d_thread.joinable())
    d_thread = std::thread(&RelayServer::run, this);
}

bool RelayServer::waitDone(int timeoutMs)
{
  std::unique_lock<std::mutex> lock(d_mutex);
  // True as soon as run has set d_done; false when the timeout passes first.
  return d_doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return d_done; });
}

void RelayServer::stop() { d_stop = true; }

void RelayServer::mute(int unum)
{
  std::lock_guard<std::mutex> lock(d_mutex);
  d_muted.insert(unum);
}

std::vector<std::string> RelayServer::frames(int unum) const
{
  std::lock_guard<std::mutex> lock(d_mutex);
  for (Peer const &p : d_peers)
    if (p.unum == unum)
      return p.frames;
  return {};
}

std::string RelayServer::error() const
{
  std::lock_guard<std::mutex> lock(d_mutex);
  return d_error;
}

std::vector<std::string> RelayServer::saidTexts(std::string const &payload)
{
  std::vector<std::string> texts;
  std::string const key = "(say ";
  // Each text runs to the first ')' after "(say ", so "(say hi)(say yo)" gives hi and yo. A text
  // with its own parentheses is cut at the first ')'. The search restarts one past each match.
  for (std::size_t at = payload.find(key); at != std::string::npos; at = payload.find(key, at + 1))
  {
    std::size_t from = at + key.size();
    std::size_t to = payload.find(')', from);
    if (to == std::string::npos)
      break;
    texts.push_back(payload.substr(from, to - from));
  }
  return texts;
}

void RelayServer::fail(std::string const &what)
{
  std::lock_guard<std::mutex> lock(d_mutex);
  // Only the first failure is kept.
  if (d_error.empty())
    d_error = what;
}

bool RelayServer::readFrame(Peer &peer, int timeoutMs, std::string &payload)
{
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  unsigned char prefix[4];
  if (!readExact(peer.fd, reinterpret_cast<char *>(prefix), 4, deadline))
    return false;
  // The prefix is a big-endian 32-bit length: bytes 00 00 01 02 give 258.
  std::uint32_t length = (std::uint32_t(prefix[0]) << 24) | (std::uint32_t(prefix[1]) << 16) |
                         (std::uint32_t(prefix[2]) << 8) | std::uint32_t(prefix[3]);
  if (length > maxFrame)
    return false;
  payload.assign(length, '\0');
  // The body shares the prefix's deadline; a zero length needs no read.
  return length == 0 || readExact(peer.fd, &payload[0], length, deadline);
}

bool RelayServer::writeFrame(Peer &peer, std::string const &payload)
{
  std::uint32_t n = static_cast<std::uint32_t>(payload.size());
  std::string bytes;
  bytes.push_back(static_cast<char>(n >> 24));
  bytes.push_back(static_cast<char>(n >> 16));
  bytes.push_back(static_cast<char>(n >> 8));
  bytes.push_back(static_cast<char>(n));
  bytes += payload;
  std::size_t sent = 0;
  while (sent < bytes.size())
  {
    // MSG_NOSIGNAL turns writing to a closed peer into an error return instead of SIGPIPE.
    ssize_t w = ::send(peer.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (w == -1 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    sent += static_cast<std::size_t>(w);
  }
  return true;
}

void RelayServer::run()
{
  Clock::time_point acceptDeadline = Clock::now() + std::chrono::milliseconds(d_options.acceptTimeoutMs);
  std::vector<Peer> peers;
  while (static_cast<int>(peers.size()) < d_agents && !d_stop)
  {
    // Waits in slices of at most 50 ms so that stop is noticed during the accept phase.
    if (!waitReadable(d_listen, std::min(50, remainingMs(acceptDeadline))))
    {
      if (remainingMs(acceptDeadline) == 0)
        break;
      continue;
    }
    int fd = ::accept(d_listen, nullptr, nullptr);
    if (fd != -1)
    {
      Peer p;
      p.fd = fd;
      peers.push_back(p);
    }
  }
  {
    std::lock_guard<std::mutex> lock(d_mutex);
    // Published under the lock so that frames() can see the peers; later changes to numbers and
    // frames also take the lock.
    d_peers = peers;
  }
  // Too few connections is recorded as an error, but the game still runs with those that came.
  if (static_cast<int>(peers.size()) < d_agents)
    fail("only " + std::to_string(peers.size()) + " of " + std::to_string(d_agents) + " agents connected");

  for (int step = 0; step < d_steps && !d_stop; ++step)
  {
    // Read what every agent sent before it blocked; collect its texts.
    std::vector<std::pair<int, std::string>> said;
    // Snapshot taken at the start of each step; a mute arriving later takes effect on the next
    // step.
    std::set<int> muted;
    {
      std::lock_guard<std::mutex> lock(d_mutex);
      muted = d_muted;
    }
    bool anyAlive = false;
    for (std::size_t i = 0; i < d_peers.size(); ++i)
    {
      Peer &p = d_peers[i];
      if (!p.alive)
        continue;
      std::string payload;
      // A peer that sends no frame within the step time-out, or whose connection ended, is dropped
      // for good.
      if (!readFrame(p, d_options.stepTimeoutMs, payload))
      {
        p.alive = false;
        continue;
      }
      anyAlive = true;
      {
        std::lock_guard<std::mutex> lock(d_mutex);
        if (p.unum == 0)
          p.unum = unumOfInit(payload);
        p.frames.push_back(payload);
      }
      if (d_options.onFrame)
        d_options.onFrame(p.unum, step, payload);
      // Texts from a peer whose number is still unknown, or muted, are not relayed.
      if (p.unum != 0 && !muted.count(p.unum))
        for (std::string const &text : saidTexts(payload))
          said.push_back({static_cast<int>(i), text});
    }
    if (!anyAlive)
      break;
    char time[32];
    // Two decimals of hearTime; with the default, step 5 gives "0.10".
    std::snprintf(time, sizeof time, "%.2f", d_options.hearTime(step));
    for (std::size_t i = 0; i < d_peers.size(); ++i)
    {
      Peer &p = d_peers[i];
      if (!p.alive)
        continue;
      std::string message = d_script(p.unum, step);
      for (auto const &s : said)
        if (s.first != static_cast<int>(i))
          message += "(hear " + d_options.team + " " + time + " 0.00 " + s.second + ")";
      if (!writeFrame(p, message))
        p.alive = false;
    }
  }
  // Shutdown, not close, so agents see the end while the destructor still owns the descriptors.
  for (Peer &p : d_peers)
    if (p.fd != -1)
    {
      ::shutdown(p.fd, SHUT_RDWR);
    }
  std::lock_guard<std::mutex> lock(d_mutex);
  // Set under the lock and notified, so waitDone's predicate sees it.
  d_done = true;
  d_doneChanged.notify_all();
}

} // namespace testsupport
