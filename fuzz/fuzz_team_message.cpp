// Arbitrary texts as teammates' messages, heard at arbitrary game times by a
// player with an arbitrary number, once directly and once through a hear
// perception of a server message. Nothing may crash, nothing outside the
// three team tables may change, the own entries stay the sayer's, and every
// stored value is a finite number within what a message can carry.
//
// Input: 8 bytes game time (raw double), 1 byte player number, then texts
// separated by newlines. The same game time also composes a message, which
// must be exactly 20 characters and read back as written.

#include "model/WorldModel.h"
#include "FuzzMessage.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "recognition/Recognition.h"
#include "runtime/Conf.h"
#include "runtime/DovuException.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace dovu;

namespace {

void check(bool ok, char const *what)
{
  if (!ok)
  {
    std::fprintf(stderr, "fuzz_team_message: %s\n", what);
    std::abort();
  }
}

/// Everything of the layer's shared data that hearing must not touch.
struct Untouched
{
  Eigen::Vector3d formationTargets[15];
  int roles[11];
  int pairTable[11][11];
  double z[11];
  bool flags[3];

  explicit Untouched(Recognition const &r)
  {
    std::copy(r.formationTargets, r.formationTargets + 15, formationTargets);
    std::copy(r.roles, r.roles + 11, roles);
    std::memcpy(pairTable, r.pairTable, sizeof pairTable);
    for (int i = 0; i < 11; ++i)
      z[i] = r.heardPositions[i].z();
    flags[0] = r.obstacleDetour;
    flags[1] = r.ballDetour;
    flags[2] = r.fallReactionEnabled;
  }

  bool operator==(Untouched const &o) const
  {
    for (int i = 0; i < 15; ++i)
      if (formationTargets[i] != o.formationTargets[i])
        return false;
    for (int i = 0; i < 11; ++i)
      if (roles[i] != o.roles[i] || z[i] != o.z[i])
        return false;
    return std::memcmp(pairTable, o.pairTable, sizeof pairTable) == 0 && flags[0] == o.flags[0] &&
           flags[1] == o.flags[1] && flags[2] == o.flags[2];
  }
};

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

void checkTables(Recognition const &r, Untouched const &before)
{
  check(Untouched(r) == before, "a member outside the team tables changed");
  for (int i = 0; i < 11; ++i)
  {
    // Initial values (9999, 0) or what a message can carry, computed as the reader does.
    check(r.ballCosts[i] == 9999.0 || within(r.ballCosts[i], 0.0, 9999 * 0.01), "cost");
    check(within(r.heardTimes[i], 0.0, 9999 / 10.0), "time");
    check(within(r.heardPositions[i].x(), -999 * 0.1, 999 * 0.1) &&
              within(r.heardPositions[i].y(), -999 * 0.1, 999 * 0.1),
          "position");
  }
  int own = r.playerNumber - 1;
  if (own >= 0 && own < 11)
    check(r.ballCosts[own] == 9999.0 && r.heardTimes[own] == 0.0, "the own entry was written by a hearer");
}

Recognition &listener()
{
  static Recognition *r = [] {
    Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf("/nonexistent/krasp-fuzz.xml", Conf::IgnoreFailure())));
    Singleton<Cochlea>::initialize();
    Singleton<Clock>::initialize<RC3DClock>();
    Singleton<WorldModel>::initialize();
    initParserTable();
    std::streambuf *out = std::cout.rdbuf(nullptr);  // the layers' start-up lines
    Recognition *made = new Recognition("KRASP", "", "localhost", 3100, 5);
    std::cout.rdbuf(out);
    return made;
  }();
  return *r;
}

void reset(Recognition &r, int player)
{
  r.playerNumber = player;
  for (int i = 0; i < 11; ++i)
  {
    r.ballCosts[i] = 9999.0;
    r.heardTimes[i] = 0.0;
    r.heardPositions[i].setZero();
  }
}

void checkComposed(double gameTime, int player)
{
  Recognition::TeamMessage m;
  if (!Recognition::makeTeamMessage(gameTime, player, gameTime, gameTime, -gameTime, m))
    return;
  std::string text = Recognition::formatTeamMessage(m);
  check(text.size() == Recognition::teamMessageLength, "composed length");
  Recognition::TeamMessage back;
  check(Recognition::readTeamMessage(text, back), "composed text not readable");
  check(back.timeTenths == m.timeTenths && back.player == m.player && back.costHundredths == m.costHundredths &&
            back.xTenths == m.xTenths && back.yTenths == m.yTenths,
        "composed text reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
  Recognition &r = listener();
  if (size < 9)
    return 0;
  double gameTime;
  std::memcpy(&gameTime, data, sizeof gameTime);
  int const player = static_cast<int8_t>(data[8]) % 14;  // -13 to 13: some numbers no player has

  std::vector<std::string> texts(1);
  for (size_t i = 9; i < size; ++i)
  {
    if (data[i] == '\n')
      texts.emplace_back();
    else
      texts.back().push_back(static_cast<char>(data[i]));
  }

  checkComposed(gameTime, player);

  // Directly, at any game time (NaN and infinities included).
  reset(r, player);
  Untouched const before(r);
  r.hearTeamMessageTexts(texts, gameTime);
  checkTables(r, before);

  // Through a server message: what the parser makes of the texts.
  reset(r, player);
  std::string message;
  for (std::string const &t : texts)
    message += "(hear 1.5 -20 " + t + ")";
  dovu::rf<dovu::Predicate> const root = parseLikeReceiver(message.data(), message.size());
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  cochlea.update(root);
  cochlea.setInfo(Cochlea::iGameTime, Eigen::Vector4d(gameTime, 0, 0, 0), 1.0);
  Singleton<WorldModel>::getInstance().updateGameState();
  r.hearTeamMessages();
  checkTables(r, before);
  return 0;
}
