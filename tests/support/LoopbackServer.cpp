/*
 * Plays the script: start() runs run() on one thread, which accepts a single connection, then for
 * each step may read the agent's frame, pause, and send bytes or end. Reads, writes and pauses
 * wait in 20 ms slices, so setting d_stop ends them promptly. Recorded frames, the first error and
 * the done flag are shared with the test thread under d_mutex, and waitDone() sleeps on
 * d_doneChanged until run() sets d_done.
 */
#include "support/LoopbackServer.h"

#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Blocking waits are cut into slices so that stop() is noticed quickly.
constexpr int sliceMs = 20;

// Largest frame accepted from the agent; anything above is a broken stream.
constexpr std::uint32_t maxFrame = 16u << 20;

int remainingMs(Clock::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at 0 so that a passed deadline means no time left: a negative time-out would make
  // poll() wait forever.
  return left < 0 ? 0 : static_cast<int>(left);
}

LoopbackStep makeStep(LoopbackStep::Kind kind, std::string bytes, bool awaitFrame)
{
  LoopbackStep s;
  s.kind = kind;
  s.bytes = std::move(bytes);
  s.awaitFrame = awaitFrame;
  return s;
}

} // namespace

LoopbackStep LoopbackStep::message(std::string text, bool awaitFrame)
{
  return makeStep(Kind::Message, std::move(text), awaitFrame);
}

LoopbackStep LoopbackStep::raw(std::string bytes, bool awaitFrame)
{
  return makeStep(Kind::Raw, std::move(bytes), awaitFrame);
}

LoopbackStep LoopbackStep::close(bool awaitFrame)
{
  return makeStep(Kind::Close, std::string(), awaitFrame);
}

// Each message becomes a Message step with the default awaitFrame, so every send waits for one
// frame from the agent.
static std::vector<LoopbackServer::Step> messageSteps(std::vector<std::string> const &messages)
{
  std::vector<LoopbackServer::Step> steps;
  for (std::string const &m : messages)
    steps.push_back(LoopbackServer::Step::message(m));
  return steps;
}

LoopbackServer::LoopbackServer(std::vector<std::string> const &messages, Options options)
  : LoopbackServer(messageSteps(messages), options)
{
}

LoopbackServer::LoopbackServer(std::vector<Step> steps, Options options)
  : d_steps(std::move(steps)), d_options(options)
{
  // A backlog of 1 is enough because run() accepts one connection; the port is set here, before
  // start().
  d_listen = listenOnLoopback(1, d_port, "LoopbackServer");
}

LoopbackServer::~LoopbackServer()
{
  // Setting d_stop before join() lets run() leave its current slice; otherwise join() could wait
  // until every remaining time-out expires.
  stop();
  if (d_thread.joinable())
    d_thread.join();
  if (d_conn != -1)
    ::close(d_conn);
  if (d_listen != -1)
    ::close(d_listen);
}

void LoopbackServer::start()
{
  if (!d_thread.joinable())
    d_thread = std::thread(&LoopbackServer::run, this);
}

bool LoopbackServer::waitDone(int timeoutMs)
{
  std::unique_lock<std::mutex> lock(d_mutex);
  // The predicate covers spurious wake-ups and a d_done already set before the wait; the result is
  // false only when d_done is still unset at the time-out.
  return d_doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return d_done; });
}

void LoopbackServer::stop() { d_stop = true; }

std::vector<std::string> LoopbackServer::frames() const
{
  std::lock_guard<std::mutex> lock(d_mutex);
  return d_frames;
}

std::string LoopbackServer::error() const
{
  std::lock_guard<std::mutex> lock(d_mutex);
  return d_error;
}

std::string LoopbackServer::prefix(std::uint32_t length)
{
  // For example, a length of 258 gives the bytes 0, 0, 1, 2.
  std::string p(4, '\0');
  p[0] = static_cast<char>((length >> 24) & 0xff);
  p[1] = static_cast<char>((length >> 16) & 0xff);
  p[2] = static_cast<char>((length >> 8) & 0xff);
  p[3] = static_cast<char>(length & 0xff);
  return p;
}

std::string LoopbackServer::frame(std::string const &payload)
{
  return prefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

void LoopbackServer::fail(std::string const &what)
{
  std::lock_guard<std::mutex> lock(d_mutex);
  // Only the first failure is kept, since later ones usually follow from it.
  if (d_error.empty())
    d_error = what;
}

void LoopbackServer::record(std::string const &payload)
{
  std::lock_guard<std::mutex> lock(d_mutex);
  d_frames.push_back(payload);
}

bool LoopbackServer::pause(int milliseconds)
{
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!d_stop && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(sliceMs, remainingMs(deadline) + 1)));
  return !d_stop;
}

bool LoopbackServer::readExact(char *into, std::size_t count, int timeoutMs)
{
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t got = 0;
  while (got < count)
  {
    if (d_stop)
      return false;
    int left = remainingMs(deadline);
    if (left == 0)
      return false;
    pollfd p{d_conn, POLLIN, 0};
    int ready = ::poll(&p, 1, std::min(left, sliceMs));
    // A poll() time-out or error just loops, so d_stop and the deadline are checked again.
    if (ready <= 0)
      continue;
    ssize_t n = ::recv(d_conn, into + got, count - got, 0);
    // recv() returning 0 means the agent closed its end; other errors, except EINTR and EAGAIN,
    // are treated the same way.
    if (n == 0)
    {
      d_peerClosed = true;
      return false;
    }
    if (n < 0)
    {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      d_peerClosed = true;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool LoopbackServer::readFrame(int timeoutMs, std::string &payload)
{
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  unsigned char head[4];
  // The header and the body share one deadline. The body gets whatever time remains, but at least
  // 1 ms.
  if (!readExact(reinterpret_cast<char *>(head), 4, timeoutMs))
    return false;
  std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                         (std::uint32_t(head[2]) << 8) | std::uint32_t(head[3]);
  // This limit rejects a garbled prefix before a huge buffer is allocated.
  if (length > maxFrame)
  {
    fail("frame of the agent too long: " + std::to_string(length));
    return false;
  }
  payload.assign(length, '\0');
  // A zero-length frame is valid and leaves the payload empty without reading.
  return length == 0 || readExact(&payload[0], length, std::max(remainingMs(deadline), 1));
}

bool LoopbackServer::writeAll(std::string const &bytes, int timeoutMs)
{
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t sent = 0;
  while (sent < bytes.size())
  {
    if (d_stop || remainingMs(deadline) == 0)
      return false;
    pollfd p{d_conn, POLLOUT, 0};
    if (::poll(&p, 1, std::min(remainingMs(deadline), sliceMs)) <= 0)
      continue;
    // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE that would
    // end the test process.
    ssize_t n = ::send(d_conn, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0)
    {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void LoopbackServer::run()
{
  // Accept the agent's connection.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(d_options.acceptTimeoutMs);
  while (d_conn == -1 && !d_stop && remainingMs(deadline) > 0)
  {
    pollfd p{d_listen, POLLIN, 0};
    if (::poll(&p, 1, std::min(remainingMs(deadline), sliceMs)) > 0)
      d_conn = ::accept(d_listen, nullptr, nullptr);
  }
  if (d_conn == -1)
    fail("no connection");
  else
  {
    d_connected = true;
    bool closed = false;
    bool ok = true;
    for (std::size_t i = 0; i < d_steps.size() && ok && !closed; ++i)
    {
      // closeAfter counts steps: with 2, steps 0 and 1 are played and the loop stops before step
      // 2; with 0, none are played.
      if (d_options.closeAfter >= 0 && i == static_cast<std::size_t>(d_options.closeAfter))
        break;
      Step const &step = d_steps[i];
      std::string payload;
      if (step.awaitFrame)
      {
        if (!readFrame(d_options.stepTimeoutMs, payload))
        {
          fail("no frame from the agent before step " + std::to_string(i));
          ok = false;
          break;
        }
        record(payload);
      }
      // pause() fails only after stop(), so no error is recorded here.
      if (step.delayMs > 0 && !pause(step.delayMs))
      {
        ok = false;
        break;
      }
      switch (step.kind)
      {
      case Step::Kind::Message:
        ok = writeAll(frame(step.bytes), d_options.stepTimeoutMs);
        break;
      case Step::Kind::Raw:
        ok = writeAll(step.bytes, d_options.stepTimeoutMs);
        break;
      case Step::Kind::Close:
        closed = true;
        break;
      }
      if (!ok)
        fail("could not send step " + std::to_string(i));
    }
    // Any closeAfter of 0 or more counts as cut short, even one beyond the script's length, so no
    // final frame is read.
    bool completed = ok && !closed && d_options.closeAfter < 0;
    if (completed && d_options.awaitFinalFrame)
    {
      std::string payload;
      if (readFrame(d_options.stepTimeoutMs, payload))
        record(payload);
      else
        fail("no frame from the agent after the last step");
    }
    // This branch is also taken after a failure. It signals done early, so waitDone() returns
    // while this thread keeps reading.
    if (!closed && !d_options.closeAtEnd)
    {
      // Keep the connection open, recording what still arrives.
      {
        std::lock_guard<std::mutex> lock(d_mutex);
        d_done = true;
      }
      d_doneChanged.notify_all();
      std::string payload;
      // Each read waits 100 ms, so stop() or the peer's close is noticed between reads.
      while (!d_stop && !d_peerClosed)
        if (readFrame(sliceMs * 5, payload))
          record(payload);
    }
    ::shutdown(d_conn, SHUT_RDWR);
  }
  {
    // Reached on every path; on the keep-open path d_done is already true, and notifying again is
    // harmless.
    std::lock_guard<std::mutex> lock(d_mutex);
    d_done = true;
  }
  d_doneChanged.notify_all();
}

} // namespace testsupport
