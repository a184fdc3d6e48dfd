#pragma once
// A stand-in for the simulation server that plays several agents at once, in
// lockstep, and relays what each one says to the others as the server does:
// a said text reaches every other agent of the team in its next message as
// (hear TEAM TIME DIRECTION TEXT), with the speaker's team name first. The
// speaker itself gets nothing back.
//
//   testsupport::RelayServer server(3, 400, [](int unum, int step) { return message(unum, step); });
//   server.start();
//   ... start three agents against server.port() ...
//   ASSERT_TRUE(server.waitDone(60000));
//   auto frames = server.frames(7);   // what player 7 sent, one payload a step
//
// An agent is known by the player number of its init command; until that
// arrives the script is asked with number 0. A step reads one frame from
// every agent (the frame it sends before it blocks), then sends each agent
// its message of the step with the relayed texts of that round. Agents whose
// connection ends drop out; the rest play on. Every blocking step has a
// time-out, so a test never hangs.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RelayServer
{
public:
  /// The message for the agent with this player number (0 while unknown)
  /// at this step; the relayed hear perceptions are appended to it.
  using Script = std::function<std::string(int unum, int step)>;

  struct Options
  {
    int acceptTimeoutMs = 10000;
    int stepTimeoutMs = 5000;
    /// Team name put in front of every relayed text.
    std::string team = "krasp3d";
    /// Game time written into a hear perception, for a step.
    std::function<double(int step)> hearTime = [](int step) { return 0.02 * step; };
    /// Called with every frame an agent sends, before the script is asked
    /// for that agent's next message (a simulated body takes its commands).
    std::function<void(int unum, int step, std::string const &payload)> onFrame;
  };

  RelayServer(int agents, int steps, Script script);
  RelayServer(int agents, int steps, Script script, Options options);
  ~RelayServer();

  RelayServer(RelayServer const &) = delete;
  RelayServer &operator=(RelayServer const &) = delete;

  int port() const { return d_port; }
  void start();
  bool waitDone(int timeoutMs);
  void stop();

  /// Stops relaying what the agent with this player number says, from the
  /// next step on (as if its messages were lost); it keeps playing.
  void mute(int unum);

  /// The payloads the agent with this player number sent, one per step.
  std::vector<std::string> frames(int unum) const;
  /// Empty while everything went to plan; otherwise what went wrong first.
  std::string error() const;

  /// The texts of every (say TEXT) command in a payload, in order.
  static std::vector<std::string> saidTexts(std::string const &payload);

private:
  struct Peer
  {
    int fd = -1;
    int unum = 0;
    bool alive = true;
    std::vector<std::string> frames;
  };

  void run();
  bool readFrame(Peer &peer, int timeoutMs, std::string &payload);
  bool writeFrame(Peer &peer, std::string const &payload);
  void fail(std::string const &what);

  int d_agents;
  int d_steps;
  Script d_script;
  Options d_options;
  int d_listen = -1;
  int d_port = 0;
  std::vector<Peer> d_peers;
  std::thread d_thread;
  std::atomic<bool> d_stop{false};
  mutable std::mutex d_mutex;
  std::condition_variable d_doneChanged;
  bool d_done = false;
  std::set<int> d_muted;
  std::string d_error;
};

} // namespace testsupport
