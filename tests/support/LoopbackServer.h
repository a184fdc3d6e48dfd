#pragma once
// A stand-in for the simulation server in tests: listens on 127.0.0.1 (a free
// port the system picks), accepts one connection, and exchanges frames with
// the agent in lockstep (4-byte big-endian length, then text), as the server
// does in its synchronous mode. It plays a script of perception messages and
// records every frame the agent sends. Every blocking step has a time-out, so
// a test never hangs on it.
//
//   testsupport::LoopbackServer server({"(time (now 0.02))", "(time (now 0.04))"});
//   server.start();                        // background thread
//   launchAgent("127.0.0.1", server.port());
//   ASSERT_TRUE(server.waitDone(10000));   // script played (or failed)
//   EXPECT_EQ(server.error(), "");
//   std::vector<std::string> sent = server.frames(); // the agent's payloads
//
// Lockstep: for each step the server first reads one frame from the agent
// (the agent sends its queue before it blocks), then sends the step. After the
// last step it reads one more frame (the agent's answer) and closes the
// connection. Bad input for robustness tests goes out with Step::raw (bytes
// sent as they are: bad prefixes, truncated frames, zero bytes).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

/// One step of a LoopbackServer script.
struct LoopbackStep
{
  enum class Kind
  {
    Message, ///< bytes sent as one frame (the prefix is added)
    Raw,     ///< bytes sent exactly as given
    Close    ///< the connection is closed; the script ends here
  };
  Kind kind = Kind::Message;
  std::string bytes;
  /// Read one frame from the agent before acting (the lockstep).
  bool awaitFrame = true;
  /// Pause before acting, in milliseconds.
  int delayMs = 0;

  static LoopbackStep message(std::string text, bool awaitFrame = true);
  static LoopbackStep raw(std::string bytes, bool awaitFrame = true);
  static LoopbackStep close(bool awaitFrame = true);
};

struct LoopbackOptions
{
  /// How long to wait for the agent to connect.
  int acceptTimeoutMs = 10000;
  /// How long to wait for each frame of the agent.
  int stepTimeoutMs = 5000;
  /// After the last step, wait for the agent's answer frame.
  bool awaitFinalFrame = true;
  /// Close the connection after this many steps, dropping the rest
  /// (-1: play the whole script).
  int closeAfter = -1;
  /// Close the connection when the script is over; otherwise keep it open
  /// (recording what arrives) until stop() or destruction.
  bool closeAtEnd = true;
};

class LoopbackServer
{
public:
  using Step = LoopbackStep;
  using Options = LoopbackOptions;

  /// A script of perception messages, each sent as one frame.
  explicit LoopbackServer(std::vector<std::string> const &messages, Options options = Options());
  explicit LoopbackServer(std::vector<Step> steps, Options options = Options());
  /// Stops the thread and closes everything.
  ~LoopbackServer();

  LoopbackServer(LoopbackServer const &) = delete;
  LoopbackServer &operator=(LoopbackServer const &) = delete;

  /// The listening port (known from construction on).
  int port() const { return d_port; }

  /// Starts playing the script in a background thread.
  void start();

  /// Waits until the script is over (or failed); false on time-out.
  bool waitDone(int timeoutMs);

  /// Ends the script and the connection at once.
  void stop();

  /// The payloads of the frames the agent sent, in order.
  std::vector<std::string> frames() const;

  /// Empty while everything went to plan; otherwise what went wrong first
  /// ("no connection", "timed out waiting for frame 3", ...).
  std::string error() const;

  /// Whether the agent connected, and whether it closed its end.
  bool connected() const { return d_connected; }
  bool peerClosed() const { return d_peerClosed; }

  /// A frame: the payload's length as 4 bytes, most significant first, then it.
  static std::string frame(std::string const &payload);
  /// Just the 4-byte prefix for a length (for malformed frames).
  static std::string prefix(std::uint32_t length);

private:
  void run();
  bool readFrame(int timeoutMs, std::string &payload);
  bool readExact(char *into, std::size_t count, int timeoutMs);
  bool writeAll(std::string const &bytes, int timeoutMs);
  bool pause(int milliseconds);
  void fail(std::string const &what);
  void record(std::string const &payload);

  std::vector<Step> d_steps;
  Options d_options;
  int d_listen = -1;
  int d_conn = -1;
  int d_port = 0;
  std::thread d_thread;
  std::atomic<bool> d_stop{false};
  std::atomic<bool> d_connected{false};
  std::atomic<bool> d_peerClosed{false};
  mutable std::mutex d_mutex;
  std::condition_variable d_doneChanged;
  bool d_done = false;
  std::vector<std::string> d_frames;
  std::string d_error;
};

} // namespace testsupport
