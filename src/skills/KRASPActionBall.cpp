// Ball-handling skills: walking to the ball, dribbling it toward the aim
// point, and the three kicking skills that align with the ball, wait for the
// walk to come to rest and run a kick sequence.

#include "skills/KRASPAction.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::Types;

namespace {

double const deg10 = 0.17453292519943295;
double const deg20 = 0.3490658503988659;
double const deg5 = 0.08726646259971647;

/// Field heading from a to b.
double heading(Eigen::Vector3d const &a, Eigen::Vector3d const &b) { return toPolar(b - a)[1]; }

bool finite3(Eigen::Vector3d const &v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

} // namespace

int KRASPAction::dribble()
{
  trackObject(Types::BALL);
  double const L = getFieldLength(), G = getGoalWidth();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const ball = getGlobalPosition(Types::BALL);
  Eigen::Vector3d const b = getRelativePosition(Types::BALL);
  Eigen::Vector3d const bp = toPolar(b);
  double const bd = bp[0], bb = bp[1];

  Eigen::Vector3d T = getShootTarget(me);
  if (ball.x() > L / 2 - 3)
  {
    T = Eigen::Vector3d(L / 2, 0, 0);
    if (std::fabs(ball.y()) >= G / 2 && ball.x() > L / 2 - 1)
      T = Eigen::Vector3d(ball.x(), 0, 0);
  }
  Eigen::Vector3d const t = globalToRelative(T);
  double const tb = toPolar(t)[1];
  Eigen::Vector3d o = getRelativePosition(getClosestOpponentToBall());
  o.z() = 0;
  Eigen::Vector3d const u = unitDirection(t, b);

  double e;
  if (o.norm() < 0.1)
    e = 0.05;
  else if (std::fabs(tb) > deg20)
    e = 0.18;
  else if (std::fabs(tb) < deg10)
    e = std::fabs(bb) < 0.7853981633974483 ? 0.05 : 0.13;
  else
    e = 0.13;

  Eigen::Vector3d const A = relativeToGlobal(Eigen::Vector3d(b.x() + e * u.x(), b.y() + e * u.y(), 0));
  Eigen::Vector3d const pose(A.x(), A.y(), heading(ball, T));
  // Without a finite estimate neither the walk target nor the mode switch
  // can be trusted: hold both for this cycle.
  if (!finite3(me) || !finite3(ball) || !finite3(b) || !finite3(pose) || !std::isfinite(bb))
  {
    holdStill();
    return 1;
  }
  Eigen::Vector3d const unit(1, 1, 1);
  if (ballSkills.dribbleMode == 0)
  {
    goToPose(pose, unit);
    if (std::fabs(b.y()) < 0.055 && -0.02 < b.x() && b.x() < 11.0)
      ballSkills.dribbleMode = 1;
  }
  else
  {
    walk(unit, true, bd, bb, bb);
    if (std::fabs(b.y()) > 0.098 || b.x() > 12.8 || b.x() < -0.1)
      ballSkills.dribbleMode = 0;
  }
  return 1;
}

int KRASPAction::attackBall()
{
  trackObject(Types::BALL);
  double const L = getFieldLength(), W = getFieldWidth();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const bp = toPolar(getRelativePosition(Types::BALL));
  if (!finite3(me) || !finite3(bp))
    return holdStill();
  if (std::fabs(me.x()) < L / 2 - 1.5 && std::fabs(me.y()) < W / 2 - 1)
    return walk(Eigen::Vector3d(1, 1, 1), true, bp[0], bp[1], bp[1]);
  return dribble();
}

void KRASPAction::finishKick(KickSkillMemory &memory, bool kickDone)
{
  // A finished kick leaves the walk to start afresh; the next call approaches anew.
  if (kickDone)
  {
    resetWalk();
    memory.state = 0;
  }
}

bool KRASPAction::restartKickSkill(KickSkillMemory &memory)
{
  double const now = getTime();
  if (now - memory.lastTime > 0.1)
    memory.state = 0;
  memory.lastTime = now;
  return true;
}

KRASPAction::KickSkillGeometry KRASPAction::kickSkillGeometry(Eigen::Vector3d const &target, int kind)
{
  KickSkillGeometry g;
  g.me = getGlobalPosition(-1);
  g.ball = getGlobalPosition(Types::BALL);
  g.B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const tr = globalToRelative(target);
  Eigen::Vector3d const u = unitDirection(tr, g.B);

  Eigen::Vector3d P;
  if (kind == kickApproachKind)
  {
    // The two points beside the ball, across the kick direction; the nearer wins.
    Eigen::Vector3d const left(-u.y(), u.x(), 0), right(u.y(), -u.x(), 0);
    Eigen::Vector3d const pl = Eigen::Vector3d(g.B.x(), g.B.y(), 0) + 0.165 * left;
    Eigen::Vector3d const pr = Eigen::Vector3d(g.B.x(), g.B.y(), 0) + 0.165 * right;
    P = pl.norm() < pr.norm() ? pl : pr;
  }
  else
  {
    double const e = kind == alignAndKickKind ? 0.15 : 0.18;
    P = Eigen::Vector3d(g.B.x() + e * u.x(), g.B.y() + e * u.y(), 0);
  }

  Eigen::Vector3d const polar = toPolar(P);
  Eigen::Vector3d r = avoidObstacles(polar[0], polar[1], 0.8);
  r = goAroundBall(r[0], r[1]);
  r = avoidObstacles(r[0], r[1], 0.8);
  P = fromPolar(r);

  if (kind == kickApproachKind)
  {
    g.side = tr.y() > 0 ? -1 : 1;
    P.y() += 0.075 * g.side;
  }
  else
    P.y() += g.me.y() < target.y() ? -0.025 : 0.025;

  Eigen::Vector3d const Pg = relativeToGlobal(P);
  double h = heading(g.ball, target);
  g.tb = toPolar(globalToRelative(target))[1];
  if (kind == kickApproachKind)
  {
    bool const below = g.me.y() < g.ball.y();
    h += below ? 1.5707963267948966 - deg10 : -1.5707963267948966 + deg10;
    g.q = below ? g.tb + 1.3962634015954636 : g.tb - 1.3962634015954636;
  }
  g.pose = Eigen::Vector3d(Pg.x(), Pg.y(), h);
  g.turnPose = Eigen::Vector3d(g.me.x(), g.me.y(), h);
  // A pose read from a non-finite estimate must not become a walk target.
  g.valid = finite3(g.me) && finite3(g.ball) && finite3(g.B) && finite3(g.pose) && finite3(g.turnPose) &&
            std::isfinite(g.tb) && std::isfinite(g.q);
  return g;
}

int KRASPAction::holdStill()
{
  // A zero request: the step commands ease toward rest (not backward to undo
  // the steps already committed) while the walk keeps its balance.
  shapeStep(Eigen::Vector3d::Zero());
  return walkCycle(true, walkCommand[0], walkCommand[3], walkCommand[6]);
}

int KRASPAction::kickApproach(Eigen::Vector3d const &target)
{
  KickSkillMemory &m = ballSkills.kickApproach;
  restartKickSkill(m);
  KickSkillGeometry const g = kickSkillGeometry(target, kickApproachKind);
  if (g.valid)
    m.side = g.side;
  Eigen::Vector3d const unit(1, 1, 1);
  double const bx = g.B.x(), by = g.B.y();
  bool const qIn10 = std::fabs(g.q) < deg10, qOut20 = std::fabs(g.q) > deg20;
  bool const xOut = bx > 0.175 || bx < 0.115;

  switch (m.state)
  {
  case 0:
    if (!g.valid)
    {
      holdStill();
      break;
    }
    goToPose(g.pose, unit);
    if (0.125 < bx && bx < 0.18 && qIn10)
    {
      if (g.side == 1)
      {
        if (-0.075 < by && by < 0)
          m.state = 1;
        else if (-0.165 < by && by < -0.135)
          m.state = 3;
      }
      else
      {
        if (0 < by && by < 0.075)
          m.state = 2;
        else if (0.135 < by && by < 0.165)
          m.state = 4;
      }
    }
    break;
  case 1:
  case 2:
  case 3:
  case 4:
    if (!g.valid)
    {
      holdStill();
      break;
    }
    goToPose(g.turnPose, unit);
    // The rest test reads the commands this cycle's turn has just shaped.
    if (std::fabs(walkCommand[0]) < 0.01 && std::fabs(walkCommand[3]) < 0.01 && std::fabs(walkCommand[6]) < deg5)
      m.state = m.state <= 2 ? 5 : 6;
    else if (m.state == 1 && (xOut || by < -0.065 || by > -0.005 || qOut20))
      m.state = 0;
    else if (m.state == 2 && (xOut || by > 0.065 || by < 0.005 || qOut20))
      m.state = 0;
    else if (m.state == 3 && (xOut || by < -0.145 || by > -0.105 || qOut20))
      m.state = 6; // as it stands: this window goes on to the kick
    else if (m.state == 4 && (xOut || by > 0.145 || by < 0.105 || qOut20))
      m.state = 0;
    break;
  case 5:
  case 6:
    if (walkCycle(false, 0, 0, 0) == 0)
      m.state = m.state == 5 ? 7 : 8;
    break;
  case 7:
    finishKick(m, m.side == -1 ? frontKickAimLeft() : frontKickAimRight());
    break;
  case 8:
    finishKick(m, m.side == -1 ? besideKickAimLeft() : besideKickAimRight());
    break;
  default:
    m.state = 0;
    break;
  }
  return m.state;
}

int KRASPAction::alignAndKick(Eigen::Vector3d const &target)
{
  KickSkillMemory &m = ballSkills.alignAndKick;
  restartKickSkill(m);
  KickSkillGeometry const g = kickSkillGeometry(target, alignAndKickKind);
  Eigen::Vector3d const unit(1, 1, 1);
  double const bx = g.B.x(), by = g.B.y();
  bool const tbIn10 = std::fabs(g.tb) < deg10;

  switch (m.state)
  {
  case 0:
    if (!g.valid)
    {
      holdStill();
      break;
    }
    goToPose(g.pose, unit);
    if (0.01 < bx && bx < 0.18 && 0 < by && by < 0.065 && tbIn10)
      m.state = 1;
    else if (0.01 < bx && bx < 0.2 && -0.065 < by && by < 0 && tbIn10)
      m.state = 1;
    break;
  case 1:
    if (!g.valid)
    {
      holdStill();
      break;
    }
    goToPose(g.turnPose, unit);
    // The rest test reads the terms this cycle's turn has just shaped.
    if (std::fabs(walkCommand[2]) < 0.025 && std::fabs(walkCommand[5]) < 0.025 && std::fabs(walkCommand[8]) < deg5)
      m.state = 2;
    else if (bx > 0.25 || bx < -0.04 || by > 0.095 || by < -0.095)
      m.state = 0;
    break;
  case 2:
    // The foot is chosen from the ball's side: held while the estimate is not finite.
    if (walkCycle(false, 0, 0, 0) == 0 && std::isfinite(by))
      m.state = by > 0 ? 3 : 4;
    break;
  case 3:
    finishKick(m, kickLeft());
    break;
  case 4:
    finishKick(m, kickRight());
    break;
  default:
    m.state = 0;
    break;
  }
  return m.state;
}

int KRASPAction::alignAndStrongKick(Eigen::Vector3d const &target)
{
  KickSkillMemory &m = ballSkills.alignAndStrongKick;
  restartKickSkill(m);
  KickSkillGeometry const g = kickSkillGeometry(target, alignAndStrongKickKind);
  double const bx = g.B.x(), by = g.B.y();
  // The kicking foot follows the ball's side in every cycle; a cycle without
  // a finite estimate keeps the foot of the last one.
  if (std::isfinite(by))
    m.side = by > 0 ? -1 : 1;

  if (m.state == 0)
  {
    if (!g.valid)
      holdStill();
    else
    {
      goToPose(g.pose, Eigen::Vector3d(1, 1, 1));
      if (0.155 < bx && bx < 0.205 && 0 < std::fabs(by) && std::fabs(by) < 0.075 && std::fabs(g.tb) < deg10)
        m.state = 2;
    }
  }
  else if (m.state == 2)
  {
    if (walkCycle(false, 0, 0, 0) == 0)
      m.state = 3;
  }
  else
    finishKick(m, m.side == -1 ? strongKickLeft() : strongKickRight());
  return m.state;
}
