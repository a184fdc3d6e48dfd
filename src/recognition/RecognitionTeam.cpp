// The team message (format, reading what teammates said) and the choice of
// the ball chaser from the costs the messages carry.
//
// Texts come from other processes over the server: a text is taken only
// when every field is well formed, and no field can index outside the
// eleven-entry tables. The sayer keeps every field within its width, so the
// server never drops a message for its length.

#include "recognition/Recognition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/Types.h"
#include "perception/Cochlea.h"
#include "runtime/Singleton.h"

using dovu::Types;

namespace {

/// floor(v) limited to [lo, hi]. The limit is applied before the
/// conversion, so a huge (even infinite) v never converts out of range.
int clampedFloor(double v, double lo, double hi)
{
  double f = std::floor(v);
  if (f > hi)
    f = hi;
  else if (f < lo)
    f = lo;
  return static_cast<int>(f);
}

int clampInt(int v, int lo, int hi) { return v > hi ? hi : (v < lo ? lo : v); }

/// The unsigned decimal number in text[pos, pos + count), digits only.
bool readDigits(std::string const &text, std::size_t pos, std::size_t count, int &out)
{
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i)
  {
    char c = text[i];
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

/// A sign character followed by three digits.
bool readSignedField(std::string const &text, std::size_t pos, int &out)
{
  char sign = text[pos];
  if (sign != '+' && sign != '-')
    return false;
  int magnitude = 0;
  if (!readDigits(text, pos + 1, 3, magnitude))
    return false;
  out = sign == '-' ? -magnitude : magnitude;
  return true;
}

} // namespace

bool Recognition::makeTeamMessage(double gameTime, int player, double cost, double x, double y,
                                  TeamMessage &out)
{
  if (player < 1 || player > 11)
    return false;
  if (!std::isfinite(gameTime) || !std::isfinite(cost) || !std::isfinite(x) || !std::isfinite(y))
    return false;
  out.timeTenths = clampedFloor(10.0 * gameTime, 0, 9999);
  out.player = player;
  out.costHundredths = clampedFloor(100.0 * cost, 0, 9999);
  // floor(10 x) is negative exactly when x is, so the sign follows the
  // unrounded coordinate: -0.05 gives "-001", 0.05 and -0.0 give "+000".
  out.xTenths = clampedFloor(10.0 * x, -999, 999);
  out.yTenths = clampedFloor(10.0 * y, -999, 999);
  return true;
}

std::string Recognition::formatTeamMessage(TeamMessage const &message)
{
  int x = clampInt(message.xTenths, -999, 999);
  int y = clampInt(message.yTenths, -999, 999);
  char text[32];
  std::snprintf(text, sizeof text, "%s%04d%02d%04d%c%03d%c%03d", teamMessageHeader,
                clampInt(message.timeTenths, 0, 9999), clampInt(message.player, 0, 99),
                clampInt(message.costHundredths, 0, 9999), x < 0 ? '-' : '+', std::abs(x),
                y < 0 ? '-' : '+', std::abs(y));
  return text;
}

bool Recognition::readTeamMessage(std::string const &text, TeamMessage &out)
{
  if (text.size() != teamMessageLength || text.compare(0, 2, teamMessageHeader) != 0)
    return false;
  TeamMessage m;
  if (!readDigits(text, 2, 4, m.timeTenths) || !readDigits(text, 6, 2, m.player) ||
      !readDigits(text, 8, 4, m.costHundredths) || !readSignedField(text, 12, m.xTenths) ||
      !readSignedField(text, 16, m.yTenths))
    return false;
  if (m.player < 1 || m.player > 11)
    return false;
  out = m;
  return true;
}

void Recognition::hearTeamMessages()
{
  std::vector<std::string> texts;
  for (dovu::HeardMessage const &heard : dovu::Singleton<dovu::Cochlea>::getInstance().getHeardMessages())
    texts.push_back(heard.text);
  hearTeamMessageTexts(texts, getGameTime());
}

void Recognition::hearTeamMessageTexts(std::vector<std::string> const &texts, double gameTime)
{
  for (std::string const &text : texts)
  {
    TeamMessage m;
    if (!readTeamMessage(text, m))
      continue;
    double said = m.time();
    // A time of saying ahead of the game time passes; NaN fails.
    if (!(gameTime - said < teamMessageMaxAge))
      continue;
    // The own entries are the sayer's: a text under our number is not ours.
    if (m.player == playerNumber)
      continue;
    int i = m.player - 1;
    ballCosts[i] = m.cost();
    heardPositions[i].x() = m.x();
    heardPositions[i].y() = m.y();
    // A time of saying ahead of the game time (a teammate's clock, or a
    // forged text) would never age: it counts as said now. A game time
    // below 0 (a broken game state) leaves no time a message can carry.
    heardTimes[i] = std::max(0.0, std::min(said, gameTime));
  }
}

void Recognition::assignRoles()
{
  RoleAssignmentState &s = roleAssignment;
  int const mode = getPlayMode();
  double const now = getGameTime();

  if (!s.started)
  {
    s.started = true;
    s.previousPlayMode = mode;
  }
  // The player that took our kick-off may not touch the ball again at once.
  if (s.previousPlayMode == Types::KICKOFF_US && mode == Types::PLAY_ON)
  {
    s.previousPlayMode = Types::PLAY_ON;
    s.excluded = s.chaser;
  }
  if (now > 20.0)
    s.excluded = 0;
  if (mode != s.previousPlayMode)
    s.previousPlayMode = mode;

  int const own = playerNumber - 1;
  double best = 99999;
  int candidate = s.chaser;
  for (int i = 0; i < 11; ++i)
  {
    double cost = ballCosts[i];
    // A teammate not heard lately does not keep the ball to itself; the own
    // entry is renewed by saying. A game time that is not a number vouches
    // for nobody.
    if (i != own && !(now - heardTimes[i] <= teammateSilenceLimit))
      cost = 9999.0;
    // >= : of equal costs the higher number chases, the same on every player.
    if (best >= cost && i != s.excluded)
    {
      best = cost;
      candidate = i;
    }
  }
  s.chaser = candidate;

  int const defaults[10] = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 10; ++i)
    roles[i] = defaults[i];
  roles[10] = roles[s.chaser];
  roles[s.chaser] = 1;

  updateFormation();
}
