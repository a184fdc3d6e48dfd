// One full pass of the agent's loop on recorded server messages: receive and
// parse a frame, perception, clock, world model, body model, localiser,
// posture, think (which queues the joint commands that the next pass sends).
// The stream is replayed through a local socket pair, so the receive path is
// the real one. Reported: the median time of a pass, over all messages and
// over the messages with vision, in CPU time of the agent's thread, and the
// median of each stage. The play benchmarks replay the same messages with
// the play mode set to play on, so that think runs a player's role: the
// goalkeeper (1) and a field player (5).

#include "comm/AgentSocketComm.h"
#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "model/Cerebellum.h"
#include "model/WorldModel.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "skills/KraspAgent.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace dovu;

namespace {

std::vector<std::string> loadMessages()
{
  std::vector<std::string> messages;
  std::ifstream in(std::string(KRASP_TEST_DATA) + "/server-messages.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      messages.push_back(line);
  return messages;
}

/// The message with the value after `key` (up to its closing parenthesis)
/// replaced by `value`.
std::string withValue(std::string message, std::string const &key, std::string const &value)
{
  std::size_t const start = message.find(key);
  if (start == std::string::npos)
    return message;
  std::size_t const end = message.find(')', start);
  return message.replace(start + key.size(), end - start - key.size(), value);
}

/// The message with its play mode replaced by PlayOn.
std::string inPlay(std::string const &message) { return withValue(message, "(pm ", "PlayOn"); }

/// The message with its clock time replaced by `now`. The replay picks
/// messages (those with vision, or all of them over and over), so their own
/// times jump; a clock that moves one server cycle per pass is what a
/// player sees in play, and the clock then has no missed cycles to report.
std::string at(std::string const &message, double now)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", now);
  return withValue(message, "(now ", text);
}

std::string frame(std::string const &payload)
{
  std::string f(4, '\0');
  uint32_t const n = static_cast<uint32_t>(payload.size());
  f[0] = static_cast<char>(n >> 24);
  f[1] = static_cast<char>(n >> 16);
  f[2] = static_cast<char>(n >> 8);
  f[3] = static_cast<char>(n);
  return f + payload;
}

// The services and the agent as start-up leaves them, on a socket pair
// instead of a server connection.
struct Player
{
  int server = -1;
  std::unique_ptr<KraspAgent> agent;

  explicit Player(int unum)
  {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
      throw std::runtime_error("socketpair");
    server = fds[1];
    ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);

    std::cout.setstate(std::ios::failbit);  // the layers' progress lines
    agent.reset(new KraspAgent("KRASP", "", "localhost", 3100, unum));
    std::cout.clear();

    Singleton<Conf>::install(std::make_unique<Conf>(std::string(KRASP_SOURCE_DIR) + "/conf/krasp3d.xml"));
    AgentSocketComm &comm = Singleton<AgentSocketComm>::initialize();
    Singleton<Cochlea>::initialize().setTeamName("KRASP");
    Singleton<WorldModel>::initialize().setTeamName("KRASP");
    comm.setSocket(nuxo::Socket::adopt(fds[0]));
    AgentModel &body = Singleton<AgentModel>::initialize();
    Singleton<Cerebellum>::initialize();
    body.setUnum(unum);
    Singleton<Clock>::initialize<RC3DClock>();
    body.initBody();
    agent->init();
    Singleton<Localizer>::getInstance().init();
    body.update();
    Singleton<Localizer>::getInstance().update();
  }

  ~Player() { ::close(server); }

  void drain()
  {
    char sink[65536];
    while (::read(server, sink, sizeof sink) > 0)
    {
    }
  }

  // Stages of a pass, for the stopwatch view.
  enum Stage { RECEIVE, PERCEPTION, WORLD, BODY, LOCALISER, POSTURE, THINK, STAGES };

  // One loop pass, as the main loop runs it; each stage's time (us) is
  // added to `stages`.
  void pass(std::string const &framed, double *stages)
  {
    if (::write(server, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size()))
      throw std::runtime_error("write");
    // CPU time of this thread: the machine's other load does not count.
    auto now = []() {
      timespec t;
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    };
    double mark = now();
    auto lap = [&mark, &now, stages](Stage stage) {
      double const t = now();
      stages[stage] = t - mark;
      mark = t;
    };
    Singleton<AgentSocketComm>::getInstance().update();
    lap(RECEIVE);
    Singleton<Cochlea>::getInstance().update();
    lap(PERCEPTION);
    Singleton<dovu::Clock>::getInstance().update();
    Singleton<WorldModel>::getInstance().update();
    lap(WORLD);
    AgentModel &body = Singleton<AgentModel>::getInstance();
    body.update();
    lap(BODY);
    Singleton<Localizer>::getInstance().update();
    lap(LOCALISER);
    body.updatePostureExtrapolated();
    lap(POSTURE);
    agent->think();
    lap(THINK);
    drain();
  }
};

double median(std::vector<double> values)
{
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void runPasses(benchmark::State &state, bool visionOnly, bool play = false, int unum = 1)
{
  std::vector<std::string> messages;
  for (auto const &m : loadMessages())
    if (!visionOnly || m.find("(See ") != std::string::npos)
      messages.push_back(play ? inPlay(m) : m);
  if (messages.empty())
  {
    state.SkipWithError("no recorded messages");
    return;
  }
  Player player(unum);
  char const *names[Player::STAGES] = {"receive_us", "perception_us", "world_us", "body_us",
                                       "localiser_us", "posture_us", "think_us"};
  std::vector<double> total;
  std::vector<double> perStage[Player::STAGES];
  std::size_t next = 0;
  // The player's clock starts at 0; one server cycle per pass.
  double now = 0.0;
  for (auto _ : state)
  {
    double stages[Player::STAGES];
    now += 0.02;
    player.pass(frame(at(messages[next], now)), stages);
    double sum = 0;
    for (int i = 0; i < Player::STAGES; ++i)
    {
      perStage[i].push_back(stages[i]);
      sum += stages[i];
    }
    total.push_back(sum);
    next = (next + 1) % messages.size();
  }
  state.counters["median_us"] = median(total);
  for (int i = 0; i < Player::STAGES; ++i)
    state.counters[names[i]] = median(perStage[i]);
}

void BM_PassAllMessages(benchmark::State &state) { runPasses(state, false); }
void BM_PassWithVision(benchmark::State &state) { runPasses(state, true); }
void BM_PassWithVisionInPlayGoalkeeper(benchmark::State &state) { runPasses(state, true, true, 1); }
void BM_PassWithVisionInPlayFieldPlayer(benchmark::State &state) { runPasses(state, true, true, 5); }

} // namespace

BENCHMARK(BM_PassAllMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithVision)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithVisionInPlayGoalkeeper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithVisionInPlayFieldPlayer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
