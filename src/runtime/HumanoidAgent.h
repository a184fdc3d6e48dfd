#ifndef DOVU_RUNTIME_HUMANOIDAGENT_H
#define DOVU_RUNTIME_HUMANOIDAGENT_H

#include <string>

#include <sigc++/signal.h>

namespace dovu {

/// The agent library's base of an agent: it owns the agent's life after
/// construction. `run` creates the services and connects (`startUp`), does
/// the handshake with the server (scene, init, player number), builds the
/// body model, calls the `init` hook, and then loops once per server message:
/// receive, perception, clock, world model, body model, localiser, `think`.
///
/// An agent derives from it and overrides `init` (which must install the
/// Localizer singleton) and `think` (called from the 51st pass on).
class HumanoidAgent
{
public:
  HumanoidAgent(std::string const &teamName, std::string const &confFile, std::string const &host,
                int port, int unum);

  // The virtual operations in the order every layer of an agent shares:
  // init, think, then the destructor.

  /// One-time hook, after the body model is built and before the localiser
  /// starts. Empty here.
  virtual void init() {}

  /// Per-pass decision hook. Empty here.
  virtual void think() {}

  virtual ~HumanoidAgent();

  /// The agent's life. Returns only when the stop flag is set (nothing sets
  /// it); every failure outside the loop's two guarded steps, and a server
  /// that closed the connection, leaves it as an exception. A server that
  /// answers the init with player number 0 has refused the robot: the
  /// handshake ends with an error naming the team and the number asked for.
  void run();

  /// Creates the library's services, connects and queues the scene command.
  void startUp();

  /// The pacing floor of a loop pass, in microseconds (0: none).
  unsigned getMinThinkTime() const { return d_minThinkTime; }

  /// Largest accepted minimum think time: a pass is 20 ms of server time, so
  /// anything above a second is a configuration mistake.
  static constexpr unsigned maxMinThinkTime = 1000000;

  /// Wait steps allowed for each of the two handshake waits.
  static constexpr int maxWaitSteps = 200;

  /// Passes before the first `think`.
  static constexpr int thinkDelay = 50;

  /// Emitted once per pass just before and just after `think`.
  static sigc::signal<void> &cycleSignalFirst();
  static sigc::signal<void> &cycleSignalSecond();

  /// The loop runs while this is false.
  static bool &runStopFlag();

protected:
  std::string d_teamName;
  std::string d_confFile;
  std::string d_host;
  int d_port;
  int d_unum;
  unsigned d_minThinkTime;

private:
  void handshake();
  void loop();
};

} // namespace dovu

#endif
