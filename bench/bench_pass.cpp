// One full pass of the agent's loop on recorded server messages: receive and
// parse a frame, perception, clock, world model, body model, localiser,
// posture, think (which queues the joint commands that the next pass sends).
// The stream is replayed through a local socket pair, so the receive path is
// the real one. Reported: the median time of a pass, over all messages and
// over the messages with vision.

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
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

  Player()
  {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
      throw std::runtime_error("socketpair");
    server = fds[1];
    ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);

    std::cout.setstate(std::ios::failbit);  // the layers' progress lines
    agent.reset(new KraspAgent("KRASP", "", "localhost", 3100, 1));
    std::cout.clear();

    Singleton<Conf>::install(std::make_unique<Conf>(std::string(KRASP_SOURCE_DIR) + "/conf/krasp3d.xml"));
    AgentSocketComm &comm = Singleton<AgentSocketComm>::initialize();
    Singleton<Cochlea>::initialize().setTeamName("KRASP");
    Singleton<WorldModel>::initialize().setTeamName("KRASP");
    comm.setSocket(nuxo::Socket::adopt(fds[0]));
    AgentModel &body = Singleton<AgentModel>::initialize();
    Singleton<Cerebellum>::initialize();
    body.setUnum(1);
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

  // One loop pass, as the main loop runs it.
  void pass(std::string const &framed)
  {
    if (::write(server, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size()))
      throw std::runtime_error("write");
    Singleton<AgentSocketComm>::getInstance().update();
    Singleton<Cochlea>::getInstance().update();
    Singleton<Clock>::getInstance().update();
    Singleton<WorldModel>::getInstance().update();
    AgentModel &body = Singleton<AgentModel>::getInstance();
    body.update();
    Singleton<Localizer>::getInstance().update();
    body.updatePostureExtrapolated();
    agent->think();
    drain();
  }
};

void runPasses(benchmark::State &state, bool visionOnly)
{
  std::vector<std::string> framed;
  for (auto const &m : loadMessages())
    if (!visionOnly || m.find("(See ") != std::string::npos)
      framed.push_back(frame(m));
  if (framed.empty())
  {
    state.SkipWithError("no recorded messages");
    return;
  }
  Player player;
  std::vector<double> micros;
  std::size_t next = 0;
  for (auto _ : state)
  {
    auto const start = std::chrono::steady_clock::now();
    player.pass(framed[next]);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    next = (next + 1) % framed.size();
  }
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
}

void BM_PassAllMessages(benchmark::State &state) { runPasses(state, false); }
void BM_PassWithVision(benchmark::State &state) { runPasses(state, true); }

} // namespace

BENCHMARK(BM_PassAllMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassWithVision)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
