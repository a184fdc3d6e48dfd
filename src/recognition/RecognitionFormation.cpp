// The formation: for each role key the place (x, y, facing) its player
// should take, from the zone the ball lies in and an anchor point (the ball,
// or in krasp3d-alt the teammate nearest the ball). The places are a table
// of affine expressions, one row per key and range of zones.

#include "recognition/Recognition.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Types.h"

namespace {

/// What a place coordinate is made of this cycle.
struct FormationInputs
{
  Eigen::Vector3d a;  ///< anchor
  Eigen::Vector3d m;  ///< teammate nearest the ball
  double L;           ///< field length
  double G;           ///< goal width
};

/// c + h L/2 + q L/4 + g G/2 + ax a.x + ay a.y + mx m.x + my m.y, plus rc a.x
/// when a.x > rt.
struct Affine
{
  double c = 0, h = 0, q = 0, g = 0, ax = 0, ay = 0, mx = 0, my = 0, rc = 0, rt = 0;

  constexpr Affine halfLength(double s) const { Affine t = *this; t.h = s; return t; }
  constexpr Affine quarterLength() const { Affine t = *this; t.q = 1; return t; }
  constexpr Affine halfGoal(double s) const { Affine t = *this; t.g = s; return t; }
  constexpr Affine anchorX(double k) const { Affine t = *this; t.ax = k; return t; }
  constexpr Affine anchorY(double k) const { Affine t = *this; t.ay = k; return t; }
  constexpr Affine mateX(double k) const { Affine t = *this; t.mx = k; return t; }
  constexpr Affine mateY(double k) const { Affine t = *this; t.my = k; return t; }
  /// Moves up with the anchor only once it is past the threshold.
  constexpr Affine pastX(double k, double threshold) const { Affine t = *this; t.rc = k; t.rt = threshold; return t; }

  double operator()(FormationInputs const &in) const
  {
    // A zero coefficient contributes nothing, also when its input is not a
    // number (a lost estimate): places that do not follow the ball or a
    // player stay where they are.
    auto term = [](double coefficient, double value) { return coefficient == 0 ? 0.0 : coefficient * value; };
    double v = term(h, in.L / 2) + term(q, in.L / 4) + term(g, in.G / 2) + term(ax, in.a.x()) +
               term(ay, in.a.y()) + term(mx, in.m.x()) + term(my, in.m.y());
    if (in.a.x() > rt)
      v += term(rc, in.a.x());
    return v + c;
  }
};

constexpr Affine k(double c) { Affine t; t.c = c; return t; }
/// Measured from the own goal line: -L/2 + c.
constexpr Affine fromOwnLine(double c) { return k(c).halfLength(-1); }
constexpr Affine ax(double k1, double c) { return k(c).anchorX(k1); }
constexpr Affine ay(double k1, double c) { return k(c).anchorY(k1); }
constexpr Affine mx(double k1, double c) { return k(c).mateX(k1); }
constexpr Affine my(double k1, double c) { return k(c).mateY(k1); }

struct Row
{
  int key;
  int first;  ///< first zone of the row
  int last;   ///< last zone of the row
  Affine x;
  Affine y;
};

Row const formationTable[] = {
  {2, 0, 11, fromOwnLine(0.5), k(0)},

  {3, 0, 0, fromOwnLine(1.5), ay(0.1, -0.3).halfGoal(1)},
  {3, 1, 1, fromOwnLine(2.5), k(0)},
  {3, 2, 2, fromOwnLine(1.5), ay(0.1, 0.3).halfGoal(-1)},
  {3, 3, 5, ax(1, -3.5), ay(1, 0)},
  {3, 6, 8, fromOwnLine(2.5).pastX(0.15, 0), ay(0.7, 0)},
  {3, 9, 11, fromOwnLine(2.5).pastX(0.2, 0), ay(0.7, 0)},

  {4, 0, 0, ax(1, -2), ay(1, 0.5)},
  {4, 1, 1, fromOwnLine(0.3), k(-0.3).halfGoal(1)},
  {4, 2, 2, ax(1, -1.5), ay(0.9, 4.5)},
  {4, 3, 3, ax(1, -1.5), ay(0.8, 2.5)},
  {4, 4, 5, ax(1, -2.5), ay(0.8, 3.5)},
  {4, 6, 8, fromOwnLine(3.5).pastX(0.15, 0), ay(0.7, 2.5)},
  {4, 9, 11, fromOwnLine(3.5).pastX(0.2, 0), ay(0.7, 2.5)},

  {5, 0, 0, ax(1, -1.5), ay(0.7, -4.5)},
  {5, 1, 1, fromOwnLine(0.3), k(0.3).halfGoal(-1)},
  {5, 2, 2, ax(1, -1), ay(1, 0.5)},
  {5, 3, 3, ax(1, -2.5), ay(0.8, -3.5)},
  {5, 4, 4, ax(1, -3.5), ay(0.8, -3.5)},
  {5, 5, 5, ax(1, -2.5), ay(0.8, -2.5)},
  {5, 6, 8, fromOwnLine(3.5).pastX(0.2, 0), ay(0.7, -2.5)},
  {5, 9, 11, fromOwnLine(3.5).pastX(0.3, 0), ay(0.7, -2.5)},

  {7, 0, 0, ax(1, -1), ay(0.5, 1)},
  {7, 1, 1, fromOwnLine(2.5), ay(1, 1.1)},
  {7, 2, 2, ax(1, 1), ay(0.5, 2.5)},
  {7, 3, 4, ax(1, -1), ay(0.5, 2)},
  {7, 5, 5, fromOwnLine(7.5).pastX(0.5, -1), ay(0.5, 0.5)},
  {7, 6, 8, fromOwnLine(6.5).pastX(0.5, -1), ay(0.5, 0.5)},
  {7, 9, 11, fromOwnLine(6.5).pastX(0.7, -1), ay(0.5, 0.5)},

  {8, 0, 0, ax(1, 1), ay(0.7, -2.5)},
  {8, 1, 1, fromOwnLine(2.5), ay(1, -1.1)},
  {8, 2, 2, ax(1, -1), ay(0.7, -1)},
  {8, 3, 5, ax(1, -1), ay(0.7, -1.2)},
  {8, 6, 8, fromOwnLine(8.5).pastX(0.7, -1), ay(0.7, -0.5)},
  {8, 9, 11, fromOwnLine(8.5).pastX(0.9, -1), ay(0.7, -0.5)},

  {9, 0, 1, mx(0.2, -3.5), my(1, 0)},
  {9, 2, 2, mx(0.2, -3.5), ay(1, 0)},
  {9, 3, 3, mx(0.1, -3.5), ay(0.7, 0)},
  {9, 4, 4, mx(0.1, -3.5), ay(1, 0)},
  {9, 5, 5, mx(0.1, -3.5), ay(0.7, 0)},
  {9, 6, 6, mx(1, -2), my(1, -1.5)},
  {9, 7, 7, mx(1, -2), my(1, 0)},
  {9, 8, 8, mx(1, -2), my(1, 0.5)},
  {9, 9, 9, mx(1, -2.5), my(1, -1.5)},
  {9, 10, 10, mx(1, -2.5), my(1, 0)},
  {9, 11, 11, mx(1, -2.5), my(1, 0.5)},

  {10, 0, 2, ax(0.35, -4.5), ay(1, 2)},
  {10, 3, 5, ax(0.15, -4), ay(1, 2)},
  {10, 6, 6, ax(1, -2), ay(1, -1)},
  {10, 7, 7, ax(1, -2), ay(1, 2)},
  {10, 8, 8, ax(1, -2), ay(1, 3.5)},
  {10, 9, 9, ax(1, -2.5), ay(1, -1)},
  {10, 10, 10, ax(1, -2.5), ay(1, 2.5)},
  {10, 11, 11, ax(1, -2.5), ay(1, 2)},

  {11, 0, 2, ax(0.35, -4.5), ay(1, -2)},
  {11, 3, 5, ax(0.15, -4), ay(1, 0)},
  {11, 6, 6, ax(1, -1.5), ay(1, -2.5)},
  {11, 7, 8, ax(1, -1.5), ay(1, -1.5)},
  {11, 9, 9, ax(1, -2.5), ay(1, -4)},
  {11, 10, 10, ax(1, -2.5), ay(1, -2.5)},
  {11, 11, 11, ax(1, -2.5), ay(1, -2)},

  {12, 0, 1, ax(1, 5), ay(1, 2.5)},
  {12, 2, 2, ax(1, 5), ay(1, -2.5)},
  {12, 3, 8, ax(1, -5), ay(1, 0)},
  {12, 9, 9, k(0).quarterLength(), ay(1, -2.5)},
  {12, 10, 10, k(0).quarterLength(), ay(1, 1.5)},
  {12, 11, 11, k(0).quarterLength(), ay(1, 2.5)},
};

/// The rows in which the formation that follows the nearest teammate differs;
/// looked up before the common table.
Row const followingMateRows[] = {
  {9, 3, 3, mx(0.1, -3.5), k(4.2)},
  {9, 4, 4, mx(0.1, -3.5), ay(0.7, 0)},
  {9, 5, 5, mx(0.1, -3.5), k(-4.2)},
  {12, 3, 4, ax(1, 5), ay(1, 2.5)},
  {12, 5, 5, ax(1, 5), ay(1, -2.5)},
  {12, 6, 8, ax(1, 4), ay(1, 1.5)},
  {12, 9, 9, k(-3).halfLength(1), ay(1, -2.5)},
  {12, 10, 10, k(-3).halfLength(1), ay(1, 1.5)},
  {12, 11, 11, k(-3).halfLength(1), ay(1, 2.5)},
};

template <std::size_t N>
Row const *findRow(Row const (&rows)[N], int key, int situation)
{
  for (Row const &row : rows)
    if (row.key == key && situation >= row.first && situation <= row.last)
      return &row;
  return nullptr;
}

double limit(double v, double lo, double hi)
{
  if (v > hi)
    return hi;
  if (v < lo)
    return lo;
  return v;
}

} // namespace

int Recognition::getFormationSituation() const
{
  Eigen::Vector3d b = getGlobalPosition(dovu::Types::BALL);
  double const L = getFieldLength();
  double const W = getFieldWidth();
  int xBand;
  if (b.x() < -4)
    xBand = b.x() >= 4 - L / 2 ? 3 : 0;
  else
    xBand = b.x() > L / 2 - 4 ? 9 : 6;
  int yBand;
  if (b.y() > W / 2 - 4)
    yBand = 0;
  else if (b.y() >= 4 - W / 2)
    yBand = 1;
  else
    yBand = 2;
  return xBand + yBand;
}

void Recognition::updateFormation()
{
  int const situation = getFormationSituation();
  FormationInputs in;
  Eigen::Vector3d const b = getGlobalPosition(dovu::Types::BALL);
  in.m = getGlobalPosition(getClosestTeammateToBall());
  Eigen::Vector3d const p = getGlobalPosition(-1);
  in.a = Variant::formationFollowsNearestTeammate ? in.m : b;
  in.L = getFieldLength();
  in.G = getGoalWidth();
  double const W = getFieldWidth();
  double const P = getPenaltyXLength();

  // Facing the anchor; an anchor right on the player (often the player
  // itself when it is nearest the ball) gives 0 instead of the NaN of a
  // zero-length direction.
  double facing = 0.0;
  if (in.a.x() != p.x() || in.a.y() != p.y())
    facing = toPolar(unitDirection(p, in.a))[1];

  int const keys[] = {2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
  for (int key : keys)
  {
    Row const *row = nullptr;
    if (Variant::formationFollowsNearestTeammate)
      row = findRow(followingMateRows, key, situation);
    if (!row)
      row = findRow(formationTable, key, situation);
    double x = limit(row->x(in), P - in.L / 2, in.L / 2 - P);
    double y = limit(row->y(in), -W / 2, W / 2);
    formationTargets[key - 2] = Eigen::Vector3d(x, y, key == 2 ? 0.0 : facing);
  }
}
