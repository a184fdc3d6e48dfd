// Arbitrary bytes as one server message: parser, perception store, clock
// and world model. Nothing may crash, and nothing that is not a finite
// number may reach the store or the world model.

#include "model/WorldModel.h"
#include "FuzzMessage.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/DovuException.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

bool finite3(Eigen::Vector3d const &v)
{
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Every InfoID from 0 up to iInfoCount is checked: its value, timestamp and dt must be finite.
// Then every visible line, line end point and heard message is checked, along with the own
// position and the world model's times. The team side must lie in 0 to 2 and the play mode in 0 to
// 27.
void checkStore(Cochlea const &c, WorldModel const &wm)
{
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
  {
    Cochlea::InfoID id = static_cast<Cochlea::InfoID>(i);
    check(c.getInfo(id).allFinite(), "value");
    check(std::isfinite(c.getTimestamp(id)) && std::isfinite(c.getDt(id)), "stamp");
  }
  for (VisibleLine const &l : c.getVisibleLines())
    check(finite3(l.polarStart) && finite3(l.polarEnd) && finite3(l.cartesianStart) &&
              finite3(l.cartesianEnd) && std::isfinite(l.length),
          "line");
  for (Eigen::Vector3d const &e : c.getLineEndpoints())
    check(finite3(e), "line end point");
  for (HeardMessage const &m : c.getHeardMessages())
    check(std::isfinite(m.time) && std::isfinite(m.direction), "heard message");
  check(c.getMyPos().allFinite(), "mypos");
  check(std::isfinite(wm.getTime()) && std::isfinite(wm.getGameTime()), "world model time");
  check(wm.getTeamSide() >= 0 && wm.getTeamSide() <= 2, "side");
  check(wm.getPlayMode() >= 0 && wm.getPlayMode() <= 27, "play mode");
}

// A missing configuration file is accepted through IgnoreFailure, so every parameter keeps its
// default. The store gets its team name and two aliases before the clock and world model are
// created, and the parser table is built last.
bool initialise()
{
  // No configuration file: every field parameter takes its default.
  Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf("/nonexistent/krasp-fuzz.xml", Conf::IgnoreFailure())));
  Singleton<Cochlea>::initialize();
  Singleton<Cochlea>::getInstance().setTeamName("Krasp");
  Singleton<Cochlea>::getInstance().addInfoIdAlias("hj1", "head1");
  Singleton<Cochlea>::getInstance().addInfoIdAlias("laj1", "larm1");
  Singleton<Clock>::initialize<RC3DClock>();
  Singleton<WorldModel>::initialize();
  initParserTable();
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
  // The static runs the set-up once per process, so the singletons' state carries from one input
  // to the next.
  static bool const ready = initialise();
  (void)ready;

  // The root may be partial or empty when the bytes did not form a whole message; it is passed on
  // as is.
  rf<Predicate> root = parseLikeReceiver(reinterpret_cast<char const *>(data), size);

  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  cochlea.update(root);
  Singleton<Clock>::getInstance().update();
  WorldModel &wm = Singleton<WorldModel>::getInstance();
  wm.update();
  // The checks run only after the store, the clock and the world model have all taken in the
  // input.
  checkStore(cochlea, wm);
  return 0;
}
