/*
 * Runs an agent from start-up to the end of its loop: startUp creates the singletons and connects,
 * handshake waits for the scene and a player number, and run then repeats one pass per server
 * message. Each pass feeds the received message through perception, clock, world model, body model
 * and localiser in that order, so each stage reads what the one before it updated. Only the
 * receive and think steps are guarded; a lost connection is rethrown and ends the agent.
 */
#include "runtime/HumanoidAgent.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "comm/AgentSocketComm.h"
#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "model/Cerebellum.h"
#include "model/WorldModel.h"
#include "parser/PortableParser.h"
#include "parser/Predicate.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/DovuException.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"

namespace dovu {

namespace {

// Shared by every agent in the process through runStopFlag; the loop tests it once per pass.
bool stopFlag = false;

// A guarded step failed because the server is gone: the agent cannot play on.
bool isConnectionLoss(std::runtime_error const &e)
{
  std::string const text = e.what();
  // A failure counts as connection loss when its text is "connection died" or the system message
  // for EPIPE or ECONNRESET; any other text is taken as a passing fault.
  return text == "connection died" || text == std::strerror(EPIPE) || text == std::strerror(ECONNRESET);
}

// Runs one of the loop's two guarded steps: a failure is reported and the
// pass goes on, except a lost connection, which ends the agent.
template <class Step>
void guarded(char const *what, Step step)
{
  try
  {
    step();
  }
  catch (std::runtime_error const &e)
  {
    // Rethrown with one text, so run's caller sees the same error whatever the underlying cause.
    if (isConnectionLoss(e))
      throw std::runtime_error("connection died");
    std::cerr << "(HumanoidAgent::run) Error caught from " << what << ": " << e.what() << std::endl;
  }
  catch (DovuException *e)
  {
    std::unique_ptr<DovuException> owned(e);
    std::cerr << "(HumanoidAgent::run) Error caught from " << what << "!" << std::endl;
  }
  catch (...)
  {
    std::cerr << "(HumanoidAgent::run) Error caught from " << what << "!" << std::endl;
  }
}

// The message carries a player number in its game state, whatever its
// value: the server has answered the init command. A refused robot is
// answered with 0, which the perception store cannot tell from no answer.
bool answersPlayerNumber(Cochlea const &cochlea, rf<Predicate> const &root)
{
  if (!root)
    return false;
  // Looks at every top-level list named as game state and at each of its items; one item named as
  // the player number is enough, whatever its value.
  for (unsigned i = 0; i < root->size(); ++i)
  {
    rf<Predicate> list = root->getPredicateChecked(i);
    if (!list || cochlea.getInfoId(list->getName()) != Cochlea::iGameState)
      continue;
    for (unsigned j = 0; j < list->size(); ++j)
    {
      rf<Predicate> item = list->getPredicateChecked(j);
      if (item && cochlea.getInfoId(item->getName()) == Cochlea::iUnum)
        return true;
    }
  }
  return false;
}

}  // namespace

sigc::signal<void> &HumanoidAgent::cycleSignalFirst()
{
  // A function-local static, so the signal exists at its first use whatever the order of static
  // initialisation.
  static sigc::signal<void> signal;
  return signal;
}

sigc::signal<void> &HumanoidAgent::cycleSignalSecond()
{
  static sigc::signal<void> signal;
  return signal;
}

bool &HumanoidAgent::runStopFlag()
{
  return stopFlag;
}

HumanoidAgent::HumanoidAgent(std::string const &teamName, std::string const &confFile,
                             std::string const &host, int port, int unum)
  : d_teamName(teamName), d_confFile(confFile), d_host(host), d_port(port), d_unum(unum),
    d_minThinkTime(5000)
{
}

HumanoidAgent::~HumanoidAgent() = default;

void HumanoidAgent::startUp()
{
  // The default file, whose absence is ignored; a --conf file replaces it.
  Conf &conf = Singleton<Conf>::initialize();
  if (!d_confFile.empty())
    conf.load(d_confFile);

  // An absent key gives 0, which means no pacing; a value above a second stops start-up.
  d_minThinkTime = conf.getParameter<unsigned>("/minthinktime", 0u);
  if (d_minThinkTime > maxMinThinkTime)
    throw std::runtime_error("(HumanoidAgent::startUp) minthinktime of " + std::to_string(d_minThinkTime) +
                             " microseconds is above one second");

  AgentSocketComm &comm = Singleton<AgentSocketComm>::initialize();
  Cochlea &cochlea = Singleton<Cochlea>::initialize();
  WorldModel &world = Singleton<WorldModel>::initialize();

  comm.setSocket(nuxo::Socket(AF_INET, SOCK_STREAM, 0));
  comm.setAddress(nuxo::SocketAddress(AF_INET, d_port, d_host));

  world.setTeamName(d_teamName);
  cochlea.setTeamName(d_teamName);

  AgentModel &body = Singleton<AgentModel>::initialize();
  Singleton<Cerebellum>::initialize();
  initParserTable();
  body.setUnum(d_unum);

  comm.connect();

  rf<Predicate> scene = new Predicate(AST::Node::LIST, "scene");
  scene->addChild(new Predicate(AST::Node::LEAF, "rsg/agent/" + body.getScenePath()));
  comm.queueMessage(scene);

  Singleton<Clock>::initialize<RC3DClock>();
}

void HumanoidAgent::handshake()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  WorldModel &world = Singleton<WorldModel>::getInstance();
  AgentSocketComm &comm = Singleton<AgentSocketComm>::getInstance();
  AgentModel &body = Singleton<AgentModel>::getInstance();
  Clock &clock = Singleton<Clock>::getInstance();

  // One wait step, in the loop's order of receive, perception, clock and world model, without the
  // body model and localiser, which are not built yet.
  auto waitStep = [&]() {
    comm.update();
    cochlea.update();
    clock.update();
    world.update();
  };

  // Scene wait: two server cycles, or give up waiting after maxWaitSteps.
  waitStep();
  // The first step is taken unconditionally; the loop then runs while the world has counted at
  // most one cycle, so at least two cycles have passed on leaving, unless 200 steps ran out first.
  for (int steps = 1; world.getCycleCount() <= 1 && steps < maxWaitSteps; ++steps)
    waitStep();

  comm.queueInitMessage(d_unum, d_teamName);

  // Player-number wait: until the server reports one or ten cycles have
  // passed; bounded by steps as well, for a server whose time stands still.
  auto reported = [&]() { return cochlea.getInfo(Cochlea::iUnum)(0); };
  bool answered = false;
  for (int steps = 0; world.getCycleCount() <= 9 && reported() == 0 && steps < maxWaitSteps; ++steps)
  {
    waitStep();
    // Remembered across steps, since a refusal reports 0 and only the message's shape tells it
    // apart from no answer.
    answered = answered || answersPlayerNumber(cochlea, comm.getMessageRoot());
  }

  // Checked as a float, so NaN fails and any value outside 0..11 is rejected; 0 keeps the number
  // from the options.
  float const f = static_cast<float>(reported());
  if (std::isnan(f) || f < 0 || f > 11)
    throw std::runtime_error("(HumanoidAgent::run) the server reported an invalid player number: " +
                             std::to_string(f));
  if (f > 0)
    body.setUnum(static_cast<int>(f));
  std::cout << "unum: " << static_cast<double>(f) << std::endl;

  // Playing on would leave a player that is not on the field.
  if (f == 0 && answered)
    throw std::runtime_error("(HumanoidAgent::run) the server refused team " + d_teamName +
                             "'s player asking for " +
                             (d_unum > 0 ? "number " + std::to_string(d_unum) : std::string("any number (0)")) +
                             ": it reported player number 0 (the team is full, or its robot type's limit is reached)");
  // Reached with 0 only when the server never answered and the options asked for 0.
  if (body.getUnum() == 0)
    throw std::runtime_error("(HumanoidAgent::run) no player number: neither the server nor the options gave one");
}

void HumanoidAgent::run()
{
  startUp();

  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  WorldModel &world = Singleton<WorldModel>::getInstance();
  AgentSocketComm &comm = Singleton<AgentSocketComm>::getInstance();
  AgentModel &body = Singleton<AgentModel>::getInstance();
  Clock &clock = Singleton<Clock>::getInstance();

  handshake();

  // The body model is built only now, once the player number is final.
  body.initBody();
  init();
  Localizer &localizer = Singleton<Localizer>::getInstance();

  // Example: thinkDelay 50 means passes 1 to 50 only count down, and think first runs on pass 51.
  int thinkCountdown = thinkDelay;
  localizer.init();
  body.update();
  localizer.update();

  using SteadyClock = std::chrono::steady_clock;
  while (!stopFlag)
  {
    guarded("comm update", [&comm]() { comm.update(); });

    // The receive step runs before the timed span starts, so waiting for the server's message does
    // not count against the pacing floor.
    SteadyClock::time_point const start = SteadyClock::now();
    cochlea.update();
    clock.update();
    world.update();
    body.update();
    localizer.update();
    body.updatePostureExtrapolated();

    // Listeners of both signals run on every pass, also during the delay before think starts.
    cycleSignalFirst()();
    if (thinkCountdown == 0)
      guarded("think", [this]() { think(); });
    else
      --thinkCountdown;
    cycleSignalSecond()();

    if (d_minThinkTime != 0)
    {
      auto const elapsed =
          std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
      // Example: minthinktime 5000 and a pass of 1200 microseconds sleeps 3800; a pass already
      // past the floor, or a negative count, does not sleep.
      if (elapsed >= 0 && static_cast<unsigned long long>(elapsed) < d_minThinkTime)
        std::this_thread::sleep_for(std::chrono::microseconds(d_minThinkTime - elapsed));
    }
  }
}

}  // namespace dovu
