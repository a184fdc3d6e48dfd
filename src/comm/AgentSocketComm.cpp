#include "comm/AgentSocketComm.h"

#include "model/WorldModel.h"
#include "runtime/DovuException.h"
#include "runtime/Singleton.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <stdexcept>

namespace dovu {

namespace {

/// The server closed the connection: raised at once and never swallowed by
/// the receiver's drop-and-retry handling.
class ConnectionDied : public std::runtime_error
{
public:
  ConnectionDied() : std::runtime_error("connection died") {}
};

uint32_t bigEndian32(char const *bytes)
{
  unsigned char const *b = reinterpret_cast<unsigned char const *>(bytes);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

bool isTransient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

/// Waits (at most the given time) until the descriptor is ready, so that a
/// non-blocking socket is not polled in a tight loop.
void waitFor(int descriptor, short events, int milliseconds)
{
  pollfd p;
  p.fd = descriptor;
  p.events = events;
  p.revents = 0;
  ::poll(&p, 1, milliseconds);
}

} // namespace

AgentSocketComm::AgentSocketComm()
{
  d_parser.reset();
  gettimeofday(&d_timeOfLastData, nullptr);
  d_timeOfLatestCheck = d_timeOfLastData;
  initParserTable();
  d_teamSide = [] { return static_cast<int>(Singleton<WorldModel>::getInstance().getTeamSide()); };
}

AgentSocketComm::~AgentSocketComm() = default;

void AgentSocketComm::update()
{
  queueSynMessage();
  send();
  receive();
}

void AgentSocketComm::connect()
{
  d_socket.connect(d_address);
  d_socket.reapplyStatusFlags();
}

void AgentSocketComm::queueMessage(rf<Predicate> const &message) { d_queue.push_back(message); }

rf<Predicate> AgentSocketComm::getMessageRoot() const { return d_parser.getTop(); }

std::string AgentSocketComm::getQueueText() const
{
  std::string text;
  for (rf<Predicate> const &message : d_queue)
    text += message->toString();
  return text;
}

void AgentSocketComm::send()
{
  std::string text;
  while (!d_queue.empty())
  {
    text += d_queue.front()->toString();
    d_queue.pop_front();
  }
  if (!text.empty())
    sendMessage(text);
}

void AgentSocketComm::sendMessage(std::string const &text)
{
  uint32_t length = static_cast<uint32_t>(text.size());
  std::string frame;
  frame.reserve(text.size() + 4);
  frame += static_cast<char>((length >> 24) & 0xff);
  frame += static_cast<char>((length >> 16) & 0xff);
  frame += static_cast<char>((length >> 8) & 0xff);
  frame += static_cast<char>(length & 0xff);
  frame += text;

  std::size_t sent = 0;
  while (sent < frame.size())
  {
    int n = d_socket.write(frame.data() + sent, static_cast<unsigned>(frame.size() - sent));
    if (n == -1)
    {
      int error = errno;
      if (!isTransient(error))
        throw std::runtime_error(std::strerror(error));
      waitFor(d_socket.getFD(), POLLOUT, 100);
      continue;
    }
    sent += static_cast<std::size_t>(n);
  }
}

void AgentSocketComm::checkSilence()
{
  gettimeofday(&d_timeOfLatestCheck, nullptr);
  float silence = static_cast<float>(d_timeOfLatestCheck.tv_sec - d_timeOfLastData.tv_sec) +
                  static_cast<float>(d_timeOfLatestCheck.tv_usec - d_timeOfLastData.tv_usec) / 1e6f;
  if (silence > silenceLimit)
    throw std::runtime_error("Server seems to have given up");
}

int AgentSocketComm::readSome(char *into, unsigned count)
{
  int n = d_socket.read(into, count);
  if (n > 0)
  {
    gettimeofday(&d_timeOfLastData, nullptr);
    return n;
  }
  if (n == 0)
    throw ConnectionDied(); // end of stream: the server has closed the connection
  int error = errno;
  if (!isTransient(error))
    throw std::runtime_error(std::strerror(error));
  // Nothing there yet (a non-blocking socket or a receive time-out).
  waitFor(d_socket.getFD(), POLLIN, 100);
  checkSilence();
  return 0;
}

unsigned AgentSocketComm::chooseFrame(unsigned from, unsigned end, bool sideKnown) const
{
  unsigned frame = from;
  unsigned p = from;
  while (p < end)
  {
    if (d_buffer[p] != 0)
    {
      ++p;
      continue;
    }
    frame = p;
    // Until the side is known the first message of a read is taken.
    if (!sideKnown || end - p < 4)
      break;
    uint64_t target = uint64_t(p) + bigEndian32(d_buffer + p);
    if (target >= end)
      break;
    p = d_buffer[target] == 0 ? static_cast<unsigned>(target) + 1 : p + 4;
  }
  return frame;
}

void AgentSocketComm::receive()
{
  // Asked once, before any byte is taken: a missing world model fails here.
  bool sideKnown = d_teamSide() != 2;

  unsigned start = 0;
  unsigned held = 0;
  for (;;)
  {
    // A prefix cut by the end of a full buffer: make room for its rest.
    if (start + held == bufferSize)
    {
      std::memmove(d_buffer, d_buffer + start, held);
      start = 0;
    }
    int n = readSome(d_buffer + start + held, bufferSize - start - held);

    unsigned end = start + held + static_cast<unsigned>(n);
    start = chooseFrame(start, end, sideKnown);
    held = end - start;
    if (held < 4)
      continue;

    uint32_t length = bigEndian32(d_buffer + start);
    if (length > maxPayload)
    {
      start = 0;
      held = 0;
      continue;
    }

    d_parser.reset();
    try
    {
      feedFrame(start, held, length);
      return;
    }
    catch (ConnectionDied const &)
    {
      throw;
    }
    catch (std::runtime_error const &)
    {
      // A read failure or silence while the payload's tail was awaited:
      // drop everything and start over.
      start = 0;
      held = 0;
    }
  }
}

void AgentSocketComm::feedFrame(unsigned start, unsigned held, unsigned length)
{
  char const *chunk = d_buffer + start + 4;
  unsigned available = held - 4;
  unsigned remaining = length;
  bool complete = false;
  for (;;)
  {
    unsigned size = std::min(available, remaining);
    unsigned i = 0;
    try
    {
      // Once the message is complete the rest of the payload is skipped:
      // a finished parser takes no more characters.
      for (; i < size && !complete; ++i)
      {
        if (chunk[i] == 0)
        {
          std::cerr << "There is a zero here on column " << i << " (len = " << size << ")" << std::endl;
          throw new DovuException("Found a zero in the parser buffer (this usually means that something "
                                  "went wrong with the agent<->server communication).");
        }
        complete = d_parser.feed(chunk[i]);
      }
    }
    catch (DovuException *caught)
    {
      std::unique_ptr<DovuException> owned(caught);
      std::ostringstream message;
      message << "parser error, " << caught->what() << " at character #" << i << " with context: (len=" << size
              << ") ";
      message.write(chunk, size);
      message << "\n";
      throw new DovuException(message.str());
    }

    remaining -= size;
    if (remaining == 0)
    {
      if (!complete)
        d_parser.feed('\n');
      return;
    }

    // Read only what the frame still lacks, so nothing of the next one is taken.
    int n = 0;
    while (n == 0)
      n = readSome(d_buffer, std::min(remaining, bufferSize));
    chunk = d_buffer;
    available = static_cast<unsigned>(n);
  }
}

} // namespace dovu
