// The walking log experiment: a developer calls it once per cycle in place of
// the normal behaviour; it ramps the forward step up, walks, and logs the
// body's measurements to twelve files in the working directory. No behaviour
// calls it.

#include "skills/Role.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::Types;

namespace {

/// 5 degrees: the turn ramp per step.
double const turnRampPerStep = 0.08726646259971647;

void writePoint(std::ostream &out, Eigen::Vector3d const &p)
{
  out << p.x() << ' ' << p.y() << ' ' << p.z() << '\n';
}

void writeSegment(std::ostream &out, Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  writePoint(out, a);
  writePoint(out, b);
  out.flush();
}

} // namespace

void Role::openWalkLogs()
{
  WalkLogState &s = walkLog;
  s.opened = true;
  std::ios::openmode const mode = std::ios::out | std::ios::trunc;
  s.position.open("me_positon.log", mode);
  s.joint.open("joint.log", mode);
  s.jointVelocity.open("joint_vel.log", mode);
  s.realLeg.open("real_leg.log", mode);
  s.realFoot.open("real_foot.log", mode);
  s.footForce.open("footforce.log", mode);
  s.gyro.open("gyro.log", mode);
  s.stick.open("lstick.log", mode);
  s.hipKnee.open("lhipknee.log", mode);
  s.kneeAnkle.open("lkneeankle.log", mode);
  s.ankleHeel.open("lankleheel.log", mode);
  s.heelToe.open("lheeltoe.log", mode);
}

void Role::walkLogExperiment()
{
  WalkLogState &s = walkLog;
  if (!s.opened)
    openWalkLogs();
  double const t = getGameTime();

  // A new step: the forward command grows by 0.01 up to 0.13; the sideways
  // and turn commands ease back toward 0 from below.
  int const steps = walkEngine.getStepCount();
  bool const newStep = steps != s.experimentStepCount;
  if (newStep)
  {
    if (s.experimentForward < 0.13)
      s.experimentForward = std::min(s.experimentForward + 0.01, 0.13);
    if (s.experimentSideways < 0)
      s.experimentSideways = std::min(s.experimentSideways + 0.005, 0.0);
    if (s.experimentTurn < 0)
      s.experimentTurn = std::min(s.experimentTurn + turnRampPerStep, 0.0);
  }

  Eigen::Vector3d const me = getGlobalPosition(-1);
  s.position << t << ' ' << me.x() << ' ' << me.y();
  if (newStep)
  {
    s.experimentStepCount = steps;
    Eigen::Vector3d const left = relativeToGlobal(getLimbPosition(Types::LFOOT));
    Eigen::Vector3d const right = relativeToGlobal(getLimbPosition(Types::RFOOT));
    s.position << ' ' << left.x() << ' ' << left.y() << ' ' << right.x() << ' ' << right.y();
  }
  s.position << '\n';

  s.joint << t << ' ';
  s.jointVelocity << t << ' ';
  for (int k = 0; k < 12; ++k)
  {
    double const angle = getJointAngle(Types::LLEG1 + k);
    s.joint << angle << ' ';
    s.jointVelocity << angle - s.previousLegAngles[k] << ' ';
    s.previousLegAngles[k] = angle;
  }
  s.joint << '\n';
  s.jointVelocity << '\n';

  walkCycle(getPlayMode() != Types::BEFORE_KICKOFF, s.experimentForward, s.experimentSideways,
            s.experimentTurn);

  struct LimbPair
  {
    std::ofstream &out;
    int left, right;
  };
  LimbPair const pairs[] = {{s.realLeg, Types::LANKLE, Types::RANKLE}, {s.realFoot, Types::LFOOT, Types::RFOOT}};
  for (LimbPair const &pair : pairs)
  {
    Eigen::Vector3d const l = getLimbPosition(pair.left), r = getLimbPosition(pair.right);
    pair.out << t << ' ' << l.x() << ' ' << l.y() << ' ' << l.z() << ' ' << r.x() << ' ' << r.y() << ' ' << r.z()
             << ' ' << '\n';
  }

  Eigen::Vector3d const fl = getFootForce(-1), fr = getFootForce(1);
  s.footForce << t << ' ' << fl.x() << ' ' << fl.y() << ' ' << fl.z() << ' ' << fl.norm() << ' ' << fr.x() << ' '
              << fr.y() << ' ' << fr.z() << ' ' << fr.norm() << '\n';

  Eigen::Vector3d const g = getGyro();
  s.gyro << t << ' ' << g.x() << ' ' << g.y() << ' ' << g.z() << '\n';

  // The left leg as a stick figure, moved with the walking engine's centre
  // of mass (its horizontal position and height).
  Eigen::Vector3d const shift(walkEngine.com[0], walkEngine.com[1], walkEngine.comHeight);
  Eigen::Vector3d const ankle = getJointPosition(Types::LLEG5);
  Eigen::Matrix3d const footRotation = getLimbTransform(Types::LFOOT).topLeftCorner<3, 3>();
  Eigen::Vector3d const points[5] = {
    getLimbPosition(Types::LHIP1) + shift,
    getJointPosition(Types::LLEG4) + shift,
    ankle + shift,
    ankle + toTeamAxes(footRotation * Eigen::Vector3d(0, -0.05, -0.05)) + shift,
    ankle + toTeamAxes(footRotation * Eigen::Vector3d(0, 0.11, -0.05)) + shift,
  };
  for (Eigen::Vector3d const &p : points)
    writePoint(s.stick, p);
  s.stick << '\n';
  writeSegment(s.hipKnee, points[0], points[1]);
  writeSegment(s.kneeAnkle, points[1], points[2]);
  writeSegment(s.ankleHeel, points[2], points[3]);
  writeSegment(s.heelToe, points[3], points[4]);

  if (t > 999)
  {
    // The streams belong to this object, which exit does not destroy.
    for (std::ofstream *out : {&s.position, &s.joint, &s.jointVelocity, &s.realLeg, &s.realFoot, &s.footForce,
                               &s.gyro, &s.stick})
      out->flush();
    std::exit(0);
  }
  beam(Eigen::Vector3d(-3, 0, 0));
}
