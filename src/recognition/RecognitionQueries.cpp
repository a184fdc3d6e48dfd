// World queries of the recognition layer: positions, velocities and states of
// field objects from the localiser, and the world model's game values. Every
// call reads the singletons afresh; nothing is cached between cycles.

#include "recognition/Recognition.h"

#include <cmath>

#include "model/Types.h"
#include "model/WorldModel.h"
#include "runtime/Singleton.h"

using dovu::Localizer;
using dovu::NormalDistribution;
using dovu::ObjectInfo;
using dovu::PlayerInfo;
using dovu::Singleton;
using dovu::Types;
using dovu::WorldModel;
using dovu::rf;

namespace {

Localizer &localizer() { return Singleton<Localizer>::getInstance(); }
WorldModel &worldModel() { return Singleton<WorldModel>::getInstance(); }

/// Local-frame vector (library axes) in player axes.
Eigen::Vector3d toPlayerAxes(Eigen::Vector3d const &v) { return Eigen::Vector3d(v[1], -v[0], v[2]); }

// Builds a new 3-D normal from the first three entries of the state's mean and the top-left 3×3
// block of its covariance. The state must therefore begin with position and have at least three
// dimensions.
rf<NormalDistribution> positionMarginal(rf<dovu::Distribution> const &state)
{
  Eigen::VectorXd mean = state->getMean();
  Eigen::MatrixXd cov = state->getCovariance();
  rf<NormalDistribution> d(new NormalDistribution(3));
  d->init(mean.head<3>(), cov.topLeftCorner<3, 3>());
  return d;
}

// Reads velocity from the last three entries of the mean, so the state must end with velocity.
// dropZ zeroes only the vertical part; the horizontal parts are kept.
Eigen::Vector3d velocityOf(rf<dovu::Distribution> const &state, bool dropZ)
{
  Eigen::VectorXd mean = state->getMean();
  Eigen::Vector3d v = mean.tail<3>();
  if (dropZ)
    v[2] = 0.0;
  return v;
}

} // namespace

// Uses the field-frame state. The relative twin below uses the agent-frame state, whose axes are
// the library's until toPlayerAxes turns them.
rf<NormalDistribution> makeGlobalPositionDistribution(rf<ObjectInfo> const &record)
{
  return positionMarginal(record->globalState);
}

rf<NormalDistribution> makeRelativePositionDistribution(rf<ObjectInfo> const &record)
{
  return positionMarginal(record->localState);
}

Eigen::Vector3d computeObjectGlobalVelocity(rf<ObjectInfo> const &record, bool dropZ)
{
  return velocityOf(record->globalState, dropZ);
}

Eigen::Vector3d computeObjectRelativeVelocity(rf<ObjectInfo> const &record, bool dropZ)
{
  return velocityOf(record->localState, dropZ);
}

// The return type is a value, so callers iterate over their own copy of the player list.
Localizer::PlayerList copyLocalizerPlayers() { return localizer().getPlayers(); }

// Maps a query id to its localiser record: -1 is the agent itself, then the ball, then the
// players, then the flags and goals. Any other id gives an empty handle, which the getters below
// turn into noObjectGlobal or noObjectRelative.
rf<ObjectInfo> Recognition::recordFor(int id) const
{
  Localizer &loc = localizer();
  if (id == -1)
    return loc.getMe();
  if (id == Types::BALL)
    return loc.getBall();
  if (id >= Types::TEAMMATE1 && id <= Types::OPPONENT11)
  {
    // Search by object id rather than index: with fewer than eleven players
    // a team's list is shorter, and an index would land on another player.
    for (rf<PlayerInfo> const &p : loc.getPlayers())
      if (p && static_cast<int>(p->id) == id)
        return p;
    return rf<ObjectInfo>();
  }
  if (id >= Types::FLAG1US && id <= Types::GOAL2THEM)
    return loc.getObject(static_cast<Types::Object>(id));
  return rf<ObjectInfo>();
}

Eigen::Vector3d Recognition::getGlobalPosition(int id) const
{
  rf<ObjectInfo> r = recordFor(id);
  if (!r)
    return noObjectGlobal();
  return makeGlobalPositionDistribution(r)->getMean();
}

Eigen::Vector3d Recognition::getRelativePosition(int id) const
{
  rf<ObjectInfo> r = recordFor(id);
  if (!r)
    return noObjectRelative();
  // In player axes the library's y comes first and its x is negated; a library vector (1, 0, 0)
  // becomes (0, -1, 0).
  Eigen::Vector3d m = makeRelativePositionDistribution(r)->getMean();
  return toPlayerAxes(m);
}

Eigen::Vector3d Recognition::getGlobalVelocity(int id) const
{
  rf<ObjectInfo> r = recordFor(id);
  if (!r)
    return noObjectGlobal();
  return computeObjectGlobalVelocity(r, false);
}

Eigen::Vector3d Recognition::getRelativeVelocity(int id) const
{
  rf<ObjectInfo> r = recordFor(id);
  if (!r)
    return noObjectRelative();
  return toPlayerAxes(computeObjectRelativeVelocity(r, false));
}

// Accepts any player id, opponents included. An id with no record counts as invalid.
bool Recognition::isTeammateValid(int id) const
{
  for (rf<PlayerInfo> const &p : copyLocalizerPlayers())
    if (p && static_cast<int>(p->id) == id)
      return p->positionValid;
  return false;
}

bool Recognition::isObjectSeen(int id) const
{
  for (rf<ObjectInfo> const &o : localizer().getObjects())
    if (o && static_cast<int>(o->id) == id)
      return o->visible;
  return false;
}

// Unseen objects count as standing. A seen one lies only when its global height is below 0.23 m; a
// NaN height fails that test and so counts as standing.
bool Recognition::isStanding(int id) const
{
  if (!isObjectSeen(id))
    return true;
  return !(getGlobalPosition(id)[2] < 0.23);
}

rf<PlayerInfo> Recognition::findPlayer(int id) const
{
  Localizer::PlayerList players = copyLocalizerPlayers();
  for (rf<PlayerInfo> const &p : players)
    if (p && static_cast<int>(p->id) == id)
      return p;
  // A missing id yields the first player in the list rather than an empty handle, so callers must
  // compare the returned id themselves. Only an empty list gives an empty handle.
  return players.empty() ? rf<PlayerInfo>() : players.front();
}

// best and bestId seed the search, and a player replaces them only when strictly nearer. On a tie
// the earlier id or the seed wins.
int Recognition::closestToBall(int firstId, int lastId, double best, int bestId) const
{
  Eigen::Vector3d ball = getRelativePosition(Types::BALL);
  for (int id = firstId; id <= lastId; ++id)
  {
    double d = (getRelativePosition(id) - ball).norm();
    // A player not validly tracked and seen lying counts only right at the
    // ball. A NaN distance fails both comparisons and is never chosen.
    if (!isTeammateValid(id) && !isStanding(id) && d > 0.1)
      continue;
    if (d < best)
    {
      best = d;
      bestId = id;
    }
  }
  return bestId;
}

int Recognition::getClosestTeammateToBall() const
{
  // Seeding with the agent's own distance keeps playerNumber unless a teammate is strictly nearer.
  // With the ball 2 m away, a teammate at 1.9 m wins and one at 2 m does not.
  double own = getRelativePosition(Types::BALL).norm();
  return closestToBall(Types::TEAMMATE1, Types::TEAMMATE11, own, playerNumber);
}

int Recognition::getClosestOpponentToBall() const
{
  // Returns -1 when every opponent is skipped, farther than 999 m, or at a NaN distance.
  return closestToBall(Types::OPPONENT1, Types::OPPONENT11, 999.0, -1);
}

double Recognition::getFieldLength() const { return worldModel().getFieldLength(); }
double Recognition::getFieldWidth() const { return worldModel().getFieldWidth(); }
double Recognition::getGoalWidth() const { return worldModel().getGoalWidth(); }
double Recognition::getGoalHeight() const { return worldModel().getGoalHeight(); }
double Recognition::getPenaltyXLength() const { return worldModel().getPenaltyXLength(); }
double Recognition::getPenaltyYLength() const { return worldModel().getPenaltyYLength(); }
double Recognition::getGameTime() const { return worldModel().getGameTime(); }
// The world model's time is narrowed to float here, so very large times lose precision.
float Recognition::getTime() const { return static_cast<float>(worldModel().getTime()); }
int Recognition::getPlayMode() const { return worldModel().getPlayMode(); }
int Recognition::getGoalsUs() const { return worldModel().getGoalsUs(); }
int Recognition::getGoalsThem() const { return worldModel().getGoalsThem(); }
