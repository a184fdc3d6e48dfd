// Aim points of the recognition layer: where a shot goes, and which way to
// escape from close opponents. Computed afresh from the localiser on each call.

#include "recognition/Recognition.h"

#include <cmath>
#include <vector>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::PlayerInfo;
using dovu::Types;
using dovu::rf;

namespace {

/// From this field x on, shots aim inside the goal rather than across the field.
double const nearGoalX = 5.5;
/// A player's feet across the shot move the aim this far to the left, m.
double const blockedShift = 0.5;
/// Height of the aim point on the goal line, m.
double const aimHeight = 0.8;
/// Opponents nearer than this (m) count for the escape.
double const escapeRadius = 3.0;
/// Side offset of the escape target before it is pushed far out, m.
double const escapeSide = 2.0;
/// The escape test point must lie within these field bounds, m.
double const escapeBoundX = 10.0;
double const escapeBoundY = 7.0;
/// Pushes the escape point far to its side: it stands for a direction.
double const escapeFar = 9999.0;

} // namespace

Eigen::Vector3d Recognition::getShootTarget(Eigen::Vector3d const &from) const
{
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const ball = getGlobalPosition(Types::BALL);
  double const length = getFieldLength();

  // Far from the goal any point of the field's width will do; near it, the
  // goal mouth less a margin.
  double const band = me.x() < nearGoalX ? getFieldWidth() - 1.0 : getGoalWidth() - 0.4;
  double const half = band / 2;

  // Where the line from the agent through the ball meets the goal line (the
  // y of the 3-D unit vector, not a slope).
  Eigen::Vector3d const u = unitDirection(me, ball);
  double const yLine = me.y() + (length / 2 - me.x()) * u.y();
  double const candidate = (std::fabs(yLine) <= half && me.x() >= nearGoalX) ? yLine : me.y();

  double y = candidate;
  if (me.y() > half)
    y = -half;
  else if (me.y() < -half)
    y = half;
  Eigen::Vector3d target(length / 2, y, aimHeight);

  for (int id = Types::TEAMMATE1; id <= Types::OPPONENT11; ++id)
  {
    if (target.y() > half)
      target.y() = -half;
    rf<PlayerInfo> p = findPlayer(id);
    // findPlayer answers teammate 1 for an id without a record (a short
    // team): that record was tested under its own id already.
    if (!p || static_cast<int>(p->id) != id)
      continue;
    // The localiser keeps each foot as an offset from the player's measured
    // position in field axes. An unseen foot has offset zero: both ends at
    // the player, a segment of no length, which never crosses.
    Eigen::Vector3d const at = makeGlobalPositionDistribution(p)->getMean();
    Eigen::Vector3d const left = at + p->limbGlobal[PlayerInfo::LEFT_FOOT];
    Eigen::Vector3d const right = at + p->limbGlobal[PlayerInfo::RIGHT_FOOT];
    if (segmentsCross(from, target, left, right))
      target.y() += blockedShift;
  }
  return target;
}

Eigen::Vector3d Recognition::getEscapeTarget() const
{
  double minX = 1.0;
  int best = -1;
  std::vector<int> near;
  for (int id = Types::OPPONENT1; id <= Types::OPPONENT11; ++id)
  {
    if (!isObjectSeen(id))
      continue;
    Eigen::Vector3d const r = getRelativePosition(id);
    if (!(r.norm() < escapeRadius))
      continue;
    near.push_back(id);
    if (r.x() < minX)
    {
      minX = r.x();
      best = id;
    }
  }

  // Away from the nearest opponent that is not well ahead; else away from
  // the mean side of the close ones; with none close, to the right.
  double side;
  if (best != -1)
  {
    side = getRelativePosition(best).y() > 0 ? -escapeSide : escapeSide;
  }
  else
  {
    double mean = 0;
    for (int id : near)
      mean += getRelativePosition(id).y();
    if (!near.empty() && mean / near.size() > 0)
      side = -escapeSide;
    else
      side = near.empty() ? -escapeSide : escapeSide;
  }

  Eigen::Vector3d const t = relativeToGlobal(Eigen::Vector3d(0.05, side, 0));
  if (t.y() > escapeBoundY || t.y() < -escapeBoundY || t.x() > escapeBoundX || t.x() < -escapeBoundX)
    side = -side;
  side += side > 0 ? escapeFar : -escapeFar;
  return relativeToGlobal(Eigen::Vector3d(0.05, side, 0));
}
