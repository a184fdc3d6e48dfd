// Positional roles: a field player that does not chase the ball keeps to a
// place that depends on the play mode, the ball and the formation, and scans
// with its head all the while. Each role decides a move (which walking skill,
// toward which pose); one executor carries it out.

#include "skills/Role.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Types.h"

using dovu::Types;

namespace {

Eigen::Vector3d point(double x, double y) { return Eigen::Vector3d(x, y, 0); }

/// Bearing from a to b in the field frame.
double bearing(Eigen::Vector3d const &a, Eigen::Vector3d const &b) { return toPolar(unitDirection(a, b))[1]; }

// Modes taking a fixed set-play pose; any other, such as a kick-in, is played as open play.
bool isSetPlay(int mode)
{
  switch (mode)
  {
  case Types::BEFORE_KICKOFF:
  case Types::KICKOFF_US:
  case Types::FREEKICK_US:
  case Types::FREEKICK_THEM:
  case Types::GOAL_KICK_US:
  case Types::GOAL_KICK_THEM:
  case Types::CORNER_KICK_US:
  case Types::CORNER_KICK_THEM:
    return true;
  default:
    return false;
  }
}

} // namespace

bool Role::isPositionalKey(int key)
{
  return (key >= 3 && key <= 5) || (key >= 7 && key <= 14);
}

Role::RoleMove Role::positionalMove(int key)
{
  // The formation table and the near/far flags are indexed by the key.
  if (!isPositionalKey(key))
    return RoleMove{RoleMove::None, Eigen::Vector3d::Zero()};
  // Tested apart because isSetPlay does not list the opponents' kick-off, in which the role stands
  // still.
  int const mode = getPlayMode();
  if (mode == Types::KICKOFF_THEM)
    return RoleMove{RoleMove::Stop, Eigen::Vector3d::Zero()};
  if (isSetPlay(mode))
    return RoleMove{RoleMove::GoToPose, setPlayPose(key, mode)};
  return openPlayMove(key);
}

// The z of each pose is a facing in radians; toBall and toGoal are bearings from the player's
// current place.
Eigen::Vector3d Role::setPlayPose(int key, int mode) const
{
  double const L = getFieldLength(), W = getFieldWidth(), G = getGoalWidth();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const b = getGlobalPosition(Types::BALL);
  double const toBall = bearing(me, b);
  double const toGoal = bearing(me, point(L / 2, 0));
  if (mode == Types::BEFORE_KICKOFF)
    mode = Types::KICKOFF_US;

  if (key == 13 || key == 14)
  {
    bool const left = key == 13;
    // s mirrors y: key 13 takes +y and key 14 -y, so in our goal kick key 14 stands at y = -(G/2 +
    // 2).
    double const s = left ? 1.0 : -1.0;
    switch (mode)
    {
    case Types::KICKOFF_US: return Eigen::Vector3d(-0.5, s * 2.0, 0);
    case Types::FREEKICK_US: return Eigen::Vector3d(b.x() + 1.0, b.y() + 2.0, 0);
    case Types::FREEKICK_THEM: return Eigen::Vector3d(b.x() - 2.3, b.y() + 2.0, 0);
    case Types::GOAL_KICK_US: return Eigen::Vector3d(3.5 - L / 2, s * (G / 2 + 2.0), toGoal);
    case Types::GOAL_KICK_THEM: return Eigen::Vector3d(L / 2 - 3.5, s * (G / 2 + 1.5), toGoal);
    case Types::CORNER_KICK_US:
    {
      // The role on the ball's side stands off the opponents' corner; the
      // other waits in front of their goal.
      bool const ballLeft = b.y() > 0;
      if (ballLeft == left)
        return Eigen::Vector3d(L / 2 - 2.165063509461097, s * (W / 2 - 1.2499999999999998),
                               s * 0.5235987755982988);
      return Eigen::Vector3d(L / 2 - 3.5, s * G / 2, toBall);
    }
    case Types::CORNER_KICK_THEM:
    {
      bool const ballLeft = b.y() > 0;
      if (ballLeft == left)
        return Eigen::Vector3d(3.380740392011739 - L / 2, s * (W / 2 - 0.9058666578588226),
                               left ? 2.8797932657906435 : 3.4033920413889427);
      return Eigen::Vector3d(3.5 - L / 2, G / 2, toBall);
    }
    default: return Eigen::Vector3d::Zero();
    }
  }

  // Key 3 holds 2.5 m before its own goal line on the centre line, except in our goal kick.
  if (key == 3)
  {
    switch (mode)
    {
    case Types::GOAL_KICK_US: return Eigen::Vector3d(0.5 - L / 2, G / 2 - 0.5, toGoal);
    case Types::CORNER_KICK_THEM: return Eigen::Vector3d(2.5 - L / 2, 0, toBall);
    default: return Eigen::Vector3d(2.5 - L / 2, 0, 0);
    }
  }

  // Keys 4, 5 and 7 to 12 read formation entry key - 2, up to index 10; in the default case the
  // entry's z is the facing.
  Eigen::Vector3d const F = formationTargets[key - 2];
  // In the opponents' goal kick keys 5, 7 and 9 gather at one spot 5 m before the opponents' goal
  // line.
  bool const deepGroup = key == 5 || key == 7 || key == 9;
  switch (mode)
  {
  case Types::FREEKICK_US:
  case Types::FREEKICK_THEM: return Eigen::Vector3d(F.x(), F.y(), 0);
  case Types::GOAL_KICK_THEM:
    return deepGroup ? Eigen::Vector3d(L / 2 - 5, 0, toGoal) : Eigen::Vector3d(F.x(), F.y(), toGoal);
  default: return F;
  }
}

Role::RoleMove Role::openPlayMove(int key)
{
  double const L = getFieldLength(), W = getFieldWidth(), G = getGoalWidth();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const b = getGlobalPosition(Types::BALL);
  double const toBall = bearing(me, b);
  // Keys 3, 4, 5 and 12 walk with goToPose in the alt build and with walkToPose otherwise.
  RoleMove::Skill const lineSkill = Variant::alt ? RoleMove::GoToPose : RoleMove::WalkToPose;

  if (key == 3)
  {
    // Key 3 stands where x = 4.5 - L/2 meets the line from the ball to its own goal centre.
    Eigen::Vector3d const P =
      intersectLines(point(4.5 - L / 2, -W / 2), point(4.5 - L / 2, W / 2), b, point(-L / 2, 0));
    double const o = relativeToGlobal(getRelativePosition(getClosestOpponentToBall())).x();
    // If the opponent nearest the ball is level with that line or behind it, key 3 drops to 1 m
    // before its goal centre.
    Eigen::Vector3d const t = o <= 4.5 - L / 2 ? point(1.0 - L / 2, 0) : P;
    return RoleMove{lineSkill, Eigen::Vector3d(t.x(), t.y(), toBall)};
  }
  if (key == 4 || key == 5)
  {
    bool const four = key == 4;
    // With the ball on the centre spot, 0 > -L/4 and 0 > -L/5, so key 4 aims its ball line at
    // goal-line y = G and key 5 at y = -1.5G.
    double const g = four ? (b.x() > -L / 4 ? G : G / 2) : (b.x() > -L / 5 ? -1.5 * G : -G / 2);
    double const lineX = (four ? 3.2 : 2.5) - L / 2;
    Eigen::Vector3d const P = intersectLines(point(lineX, -W / 2), point(lineX, W / 2), b, point(-L / 2, g));
    Eigen::Vector3d t = P;
    // Only the first other player within 1 m of P moves the target, 1.5 m back and 1.5 m to +y for
    // key 4 or -y for key 5; the result is not tested again.
    for (int i = 1; i <= 11; ++i)
      if (i != playerNumber && isWithinRadius(getGlobalPosition(i), P, 1.0))
      {
        t = point(P.x() - 1.5, four ? P.y() + 1.5 : P.y() - 1.5);
        break;
      }
    return RoleMove{lineSkill, Eigen::Vector3d(t.x(), t.y(), toBall)};
  }
  if (key == 13 || key == 14)
    return RoleMove{RoleMove::GoToPose, ballZoneTarget(key == 13, b, L, W, toBall)};

  Eigen::Vector3d const F = formationTargets[key - 2];
  if (key == 12)
    return RoleMove{lineSkill, Eigen::Vector3d(F.x(), F.y(), toBall)};

  // Keys 7 to 11.
  if (Variant::alt)
  {
    Eigen::Vector3d const pose(F.x(), F.y(), toBall);
    if (key == 7 || key == 8)
      return RoleMove{RoleMove::GoToPose, pose};
    // Keys 9 to 11 switch to walkToPose within 3 m, measured as the pose's norm in the player's
    // frame.
    double const d = globalToRelative(pose).norm();
    return RoleMove{d < 3.0 ? RoleMove::WalkToPose : RoleMove::GoToPose, pose};
  }
  // Each other player within 1 m of t on an axis pushes t 1 m away on that axis, so one 10 m off
  // in y still pushes x.
  Eigen::Vector3d t = point(F.x(), F.y());
  for (int i = 1; i <= 11; ++i)
  {
    if (i == playerNumber)
      continue;
    Eigen::Vector3d const p = getGlobalPosition(i);
    // Each axis is tested on its own, against t as the earlier teammates left it.
    if (std::fabs(t.x() - p.x()) < 1.0)
      t.x() += (t.x() - p.x() >= 0) ? 1.0 : -1.0;
    // A difference of exactly 0 pushes +1: t.y 0.5 beside a player at 0.5 becomes 1.5.
    if (std::fabs(t.y() - p.y()) < 1.0)
      t.y() += (t.y() - p.y() >= 0) ? 1.0 : -1.0;
  }
  Eigen::Vector3d const pose(t.x(), t.y(), toBall);
  double const d = globalToRelative(pose).norm();
  int &nearTarget = positionalState.nearTarget[key - 7];
  // The skill follows the flag as it stood at the start of the call.
  if (nearTarget == 0)
  {
    // Near below 5 m, far again only above 7 m: at 6 m the flag keeps its state, and at 4.8 m it
    // turns near while this call still returns goToPose.
    if (d < 5.0)
      nearTarget = 1;
    return RoleMove{RoleMove::GoToPose, pose};
  }
  if (d > 7.0)
    nearTarget = 0;
  return RoleMove{RoleMove::WalkToPose, pose};
}

// Zones by ball x: within 1.5 m of the opponents' goal line, within 3.5 m of the own, or between;
// band is the ball within 2.5 m of this role's touchline. Left role, ball at (0, 0), no band:
// target (-0.5, 1.9).
Eigen::Vector3d Role::ballZoneTarget(bool left, Eigen::Vector3d const &b, double L, double W, double toBall)
{
  double const s = left ? 1.0 : -1.0;
  bool const band = left ? b.y() > W / 2 - 2.5 : b.y() < 2.5 - W / 2;
  Eigen::Vector3d t;
  if (b.x() > L / 2 - 1.5)
    t = band ? point(b.x(), s * W / 2) : point(b.x() - 1.0, b.y() + s * 1.5);
  else if (b.x() < 3.5 - L / 2)
    t = point(3.5 - L / 2, b.y() + s * (band ? 1.0 : 2.0));
  else
    t = band ? point(b.x() + 1.5, b.y() - s * 1.5) : point(b.x() - 0.5, b.y() + s * 1.9);
  return Eigen::Vector3d(t.x(), t.y(), toBall);
}

void Role::playPositionalRole(int key)
{
  if (!isPositionalKey(key))
    return;
  scanHead();
  RoleMove const move = positionalMove(key);
  Eigen::Vector3d const unit(1, 1, 1);
  switch (move.skill)
  {
  case RoleMove::None: break;
  case RoleMove::Stop: walk(unit, false, 0, 0, 0); break;
  case RoleMove::GoToPose: goToPose(move.pose, unit); break;
  case RoleMove::WalkToPose: walkToPose(move.pose, unit); break;
  }
}

// Fixed-key entry points; key 6 has no positional role.
void Role::playRoleKey3() { playPositionalRole(3); }
void Role::playRoleKey4() { playPositionalRole(4); }
void Role::playRoleKey5() { playPositionalRole(5); }
void Role::playRoleKey7() { playPositionalRole(7); }
void Role::playRoleKey8() { playPositionalRole(8); }
void Role::playRoleKey9() { playPositionalRole(9); }
void Role::playRoleKey10() { playPositionalRole(10); }
void Role::playRoleKey11() { playPositionalRole(11); }
void Role::playRoleKey12() { playPositionalRole(12); }
void Role::playRoleKey13() { playPositionalRole(13); }
void Role::playRoleKey14() { playPositionalRole(14); }
