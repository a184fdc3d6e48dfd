// Arbitrary bytes as the server's messages to a whole player: parser,
// perception, clock, world model, body model, localiser, then the agent's
// think with its roles, skills and motions, one input a cycle. The agent's
// state carries from one input to the next, as in a game. Nothing may crash,
// and no number that is not finite may reach the commands: a joint velocity,
// the step commands, or a beam or say handed to the wire (whose builder
// would report it on standard error).

#include "comm/AgentSocketComm.h"
#include "localisation/Localizer.h"
#include "model/AgentModel.h"
#include "model/Cerebellum.h"
#include "model/WorldModel.h"
#include "FuzzMessage.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/DovuException.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "skills/KraspAgent.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace dovu;

namespace {

void check(bool ok, char const *what)
{
  if (!ok)
  {
    std::fprintf(stderr, "not finite: %s\n", what);
    std::abort();
  }
}

KraspAgent *makeAgent()
{
  // A field player: its roles reach the most skills. The goalkeeper's path
  // is taken too when the input's player number or the dispatch picks it.
  std::cout.setstate(std::ios::failbit); // the layers' progress lines
  KraspAgent *agent = new KraspAgent("Krasp", "", "localhost", 3100, 5);
  std::cout.clear();
  Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf(std::string(KRASP_SOURCE_DIR) + "/conf/krasp3d.xml")));
  Singleton<AgentSocketComm>::initialize();
  Singleton<Cochlea>::initialize().setTeamName("Krasp");
  Singleton<WorldModel>::initialize().setTeamName("Krasp");
  AgentModel &body = Singleton<AgentModel>::initialize();
  Singleton<Cerebellum>::initialize();
  body.setUnum(5);
  Singleton<Clock>::initialize<RC3DClock>();
  body.initBody();
  agent->init();
  Singleton<Localizer>::getInstance().init();
  body.update();
  Singleton<Localizer>::getInstance().update();
  initParserTable();
  return agent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
  static KraspAgent *const agent = makeAgent();

  rf<Predicate> root = parseLikeReceiver(reinterpret_cast<char const *>(data), size);

  // The loop's pass: the updates, then think, whose failures the loop
  // reports and survives.
  Singleton<Cochlea>::getInstance().update(root);
  Singleton<Clock>::getInstance().update();
  Singleton<WorldModel>::getInstance().update();
  AgentModel &body = Singleton<AgentModel>::getInstance();
  body.update();
  Singleton<Localizer>::getInstance().update();
  body.updatePostureExtrapolated();

  std::ostringstream errors;
  std::streambuf *const saved = std::cerr.rdbuf(errors.rdbuf());
  try
  {
    agent->think();
  }
  catch (std::exception const &)
  {
  }
  std::cerr.rdbuf(saved);
  check(errors.str().find("not a finite number") == std::string::npos, "a number handed to the wire");

  for (int j = 0; j < 22; ++j)
    check(std::isfinite(lastJointVelocity[j]), "joint velocity");
  for (double w : agent->walkCommand)
    check(std::isfinite(w), "step command");

  // The frame would leave now; the next input starts a fresh queue.
  Singleton<AgentSocketComm>::initialize();
  return 0;
}
