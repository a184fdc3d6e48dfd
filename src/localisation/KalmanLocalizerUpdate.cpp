// The cycle's update: raw measurements from vision and the orientation.
#include "localisation/KalmanLocalizer.h"

#include <cmath>

#include <Eigen/Geometry>
#include <Eigen/LU>

#include "localisation/FrameMath.h"
#include "model/AgentModel.h"
#include "model/BodyPart.h"
#include "model/Geometry.h"
#include "model/WorldModel.h"
#include "runtime/Clock.h"
#include "runtime/Singleton.h"

namespace dovu {

using framemath::applyPoint;

namespace {

/// A value stamped less than this before the world model's time came with
/// the newest message.
const double freshness = 0.005;
/// Line end points this close to a corner flag's sighting are the same
/// corner seen again: they are averaged with it.
const double cornerMergeDistance = 0.4;
/// Velocity variance of a raw measurement whose time did not advance, so
/// that no velocity can be measured.
const double unknownVelocityVariance = 30.0;
/// Below this squared length a quaternion's vector part means no rotation.
const double angleAxisPrecision = 9.999999999999999e-23;
/// Share of the heading difference corrected per vision cycle.
const double headingGain = 0.05;
/// Below this determinant the landmark axes are (nearly) parallel.
const double minAxisDeterminant = 1e-6;

/// The camera: the head's pose in the torso frame.
Eigen::Matrix4d cameraTransform()
{
  rf<BodyPart> head = Singleton<AgentModel>::getInstance().getBodyPart(Types::HEAD);
  // A body description without a head sees from the torso.
  return head ? Eigen::Matrix4d(head->getTransform()) : Eigen::Matrix4d::Identity();
}

Eigen::Vector3d polarOf(Eigen::Vector4d const &info)
{
  return info.head<3>();
}

/// Perception ids of a player's limbs in the records' limb order.
Cochlea::InfoID limbId(PlayerInfo const &player, int limb)
{
  static const int teamMateBase[PlayerInfo::NLIMBS] = {109, 98, 131, 120};
  static const int opponentBase[PlayerInfo::NLIMBS] = {153, 142, 175, 164};
  int base = player.isOpponent ? opponentBase[limb] : teamMateBase[limb];
  return static_cast<Cochlea::InfoID>(static_cast<int>(player.unum) + base);
}

Eigen::Vector3d positionOf(rf<NormalDistribution> const &d)
{
  return d->meanRef().head<3>();
}

} // namespace

void KalmanLocalizer::update()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  Clock &clock = Singleton<Clock>::getInstance();

  // A cycle that re-reads the previous message stamps its vision again with
  // a zero time step: nothing new was seen, and velocities would divide by 0.
  d_newVision = cochlea.getTimestamp(Cochlea::iVision) == clock.getTime() &&
                cochlea.getDt(Cochlea::iVision) > 0.0;

  updateRaw();
  updateOrientation();
  updateSelf();
  updateBall();
  updatePlayers();
  updateFrames();
}

Cochlea::InfoID KalmanLocalizer::getCochleaIdForObject(rf<ObjectInfo> object) const
{
  if (object->isBall)
    return Cochlea::iBall;
  if (object->isPlayer)
  {
    PlayerInfo const *player = dynamic_cast<PlayerInfo const *>(object.get());
    DOVU_ASSERT(player);
    int base = player->isTeamMate ? 18 : 30;
    return static_cast<Cochlea::InfoID>(static_cast<int>(player->unum) + base);
  }

  bool left = SWorldModel::getInstance().getTeamSide() == Types::LEFT;
  switch (static_cast<int>(object->id))
  {
  case Types::FLAG1US: return left ? Cochlea::iFlag1L : Cochlea::iFlag2R;
  case Types::FLAG2US: return left ? Cochlea::iFlag2L : Cochlea::iFlag1R;
  case Types::FLAG1THEM: return left ? Cochlea::iFlag1R : Cochlea::iFlag2L;
  case Types::FLAG2THEM: return left ? Cochlea::iFlag2R : Cochlea::iFlag1L;
  case Types::GOAL1US: return left ? Cochlea::iGoal1L : Cochlea::iGoal2R;
  case Types::GOAL2US: return left ? Cochlea::iGoal2L : Cochlea::iGoal1R;
  case Types::GOAL1THEM: return left ? Cochlea::iGoal1R : Cochlea::iGoal2L;
  case Types::GOAL2THEM: return left ? Cochlea::iGoal2R : Cochlea::iGoal1L;
  case 31: return Cochlea::iCenterCircle;
  default: break;
  }
  DOVU_ASSERT(false);
  return Cochlea::iNone;
}

void KalmanLocalizer::updateRaw()
{
  if (!d_newVision)
    return;

  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  WorldModel &world = SWorldModel::getInstance();
  Eigen::Matrix4d const Tc = cameraTransform();
  double const now = world.getTime();
  auto fresh = [&](Cochlea::InfoID id) { return now - cochlea.getTimestamp(id) < freshness; };

  for (rf<ObjectInfo> &o : d_objects)
  {
    o->visible = false;
    if (o->isPlayer)
    {
      PlayerInfo &player = static_cast<PlayerInfo &>(*o);
      for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
        player.limbSeen[k] = false;
    }
  }

  // Line end points in Cartesian form, for the corner flags.
  std::vector<Eigen::Vector3d> const &endPolar = cochlea.getLineEndpoints();
  std::vector<Eigen::Vector3d> endCartesian;
  endCartesian.reserve(endPolar.size());
  for (Eigen::Vector3d const &e : endPolar)
    endCartesian.push_back(polarToCartesian(e));

  for (rf<ObjectInfo> &o : d_objects)
  {
    if (o->isPlayer)
    {
      PlayerInfo &player = static_cast<PlayerInfo &>(*o);
      // The agent measures neither itself nor its own limbs.
      if (player.isMe)
        continue;
      for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
      {
        Cochlea::InfoID id = limbId(player, k);
        if (!fresh(id))
          continue;
        Eigen::Vector3d limb = applyPoint(Tc, polarToCartesian(polarOf(cochlea.getInfo(id))));
        if (!limb.allFinite())
          continue;
        player.limbSeen[k] = true;
        player.limbLocal[k] = limb;
      }
    }

    Cochlea::InfoID const id = getCochleaIdForObject(o);
    DOVU_ASSERT(id != Cochlea::iNone);
    if (!fresh(id))
      continue;

    Eigen::Vector3d s = polarOf(cochlea.getInfo(id));
    if (o->isFlag)
    {
      Eigen::Vector3d const c = polarToCartesian(s);
      Eigen::Vector3d sum = Eigen::Vector3d::Zero();
      int n = 0;
      for (std::size_t i = 0; i < endPolar.size(); ++i)
        if ((endCartesian[i] - c).norm() < cornerMergeDistance)
        {
          sum += endPolar[i];
          ++n;
        }
      if (n > 0)
        s = (sum + s) / (n + 1);
    }

    Eigen::Vector3d const p = applyPoint(Tc, polarToCartesian(s));
    // The displacement of the point for a small error of distance and angles.
    Eigen::Vector3d const sNoisy(s(0) + s(0) * 0.0965 / 100, s(1) + 0.002138028333693054,
                                 s(2) + 0.002583087292951608);
    double const sigma = (applyPoint(Tc, polarToCartesian(sNoisy)) - p).norm();
    // An overflowing sighting is no measurement.
    if (!p.allFinite() || !std::isfinite(sigma))
      continue;

    o->visible = true;
    if (o->dynamic)
      static_cast<DynamicObjectInfo &>(*o).positionValid = true;

    Vector6d const q = o->rawMeasurement->meanRef();
    Matrix6d const P = o->rawMeasurement->covarianceRef();
    double const dt = cochlea.getDt(id);

    Eigen::Vector3d w;
    Matrix6d R = Matrix6d::Zero();
    R.topLeftCorner<3, 3>() = sigma * Eigen::Matrix3d::Identity();
    if (dt > 0.0)
    {
      w = (p - q.head<3>()) / dt;
      R.bottomRightCorner<3, 3>() = (sigma / dt) * Eigen::Matrix3d::Identity() + P.topLeftCorner<3, 3>();
    }
    else
    {
      // Stamped twice at one time: the velocity cannot be measured.
      w.setZero();
      R.bottomRightCorner<3, 3>() =
        unknownVelocityVariance * Eigen::Matrix3d::Identity() + P.topLeftCorner<3, 3>();
    }
    o->rawMeasurement->init(makeStateVector(p, w), R);
  }
}

void KalmanLocalizer::updateOrientation()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  AgentModel &body = Singleton<AgentModel>::getInstance();

  double const dt = cochlea.getDt(Cochlea::iTorsoGyro);
  Eigen::Vector3d const a = 0.5 * (body.getGyro() + body.getPreviousGyro()) * dt;
  // The step is taken in torso axes.
  if (a.allFinite())
    d_orientation = d_orientation * Eigen::Matrix4d(eulerToTransform(a));

  Eigen::Matrix3d measured;
  if (estimateHeadingFromLandmarks(measured))
    correctHeading(measured);
}

bool KalmanLocalizer::correctHeading(Eigen::Matrix3d const &measured)
{
  Eigen::Matrix3d const O = d_orientation.topLeftCorner<3, 3>();
  Eigen::Matrix3d const E = O * measured.inverse();

  // Angle and axis of E through its unit quaternion (w, x, y, z), the
  // angle taken as 2 acos(w) without folding w >= 0.
  double q[4]; // x, y, z, w
  double const trace = E.trace();
  if (trace > 0.0)
  {
    double t = std::sqrt(trace + 1.0);
    q[3] = 0.5 * t;
    t = 0.5 / t;
    q[0] = (E(2, 1) - E(1, 2)) * t;
    q[1] = (E(0, 2) - E(2, 0)) * t;
    q[2] = (E(1, 0) - E(0, 1)) * t;
  }
  else
  {
    int i = 0;
    if (E(1, 1) > E(0, 0))
      i = 1;
    if (E(2, 2) > E(i, i))
      i = 2;
    int const j = (i + 1) % 3;
    int const k = (j + 1) % 3;
    double t = std::sqrt(E(i, i) - E(j, j) - E(k, k) + 1.0);
    q[i] = 0.5 * t;
    t = 0.5 / t;
    q[3] = (E(k, j) - E(j, k)) * t;
    q[j] = (E(j, i) + E(i, j)) * t;
    q[k] = (E(k, i) + E(i, k)) * t;
  }

  Eigen::Vector3d const v(q[0], q[1], q[2]);
  double const n2 = v.squaredNorm();
  // A difference that is no rotation (a skewed landmark frame) has no angle.
  if (!std::isfinite(n2) || !std::isfinite(q[3]) || q[3] > 1.0 || q[3] < -1.0)
    return false;

  double theta = 0.0;
  Eigen::Vector3d axis = Eigen::Vector3d::UnitX();
  if (n2 >= angleAxisPrecision)
  {
    theta = 2.0 * std::acos(q[3]);
    axis = v / std::sqrt(n2);
  }

  Eigen::Matrix3d const K = Eigen::AngleAxisd(-headingGain * theta, axis).toRotationMatrix();
  Eigen::Matrix3d const corrected = K * O;
  if (!corrected.allFinite())
    return false;
  d_orientation.topLeftCorner<3, 3>() = corrected;
  return true;
}

bool KalmanLocalizer::estimateHeadingFromLandmarks(Eigen::Matrix3d &rotation) const
{
  if (!d_newVision)
    return false;

  // Unit direction from a to b; false for coincident points.
  auto direction = [](Eigen::Vector3d const &d, Eigen::Vector3d &out) {
    double n = d.norm();
    if (!(n > 0.0) || !std::isfinite(n))
      return false;
    out = d / n;
    return true;
  };

  Eigen::Vector3d sumY = Eigen::Vector3d::Zero();
  int j = 0;
  for (LandmarkPair const &pair : d_yAxisPairs)
  {
    Eigen::Vector3d u;
    if (pair.first->visible && pair.second->visible &&
        direction(positionOf(pair.second->rawMeasurement) - positionOf(pair.first->rawMeasurement), u))
    {
      sumY += u;
      ++j;
    }
  }
  if (j == 0)
    return false;
  Eigen::Vector3d const Y = sumY / j;

  Eigen::Vector3d sumX = Eigen::Vector3d::Zero();
  int i = 0;
  for (LandmarkPair const &pair : d_xAxisPairs)
  {
    Eigen::Vector3d u;
    if (pair.first->visible && pair.second->visible &&
        direction(positionOf(pair.second->rawMeasurement) - positionOf(pair.first->rawMeasurement), u))
    {
      sumX += u;
      ++i;
    }
  }
  if (i == 0)
    for (LandmarkPairPair const &cross : d_xAxisCrossPairs)
    {
      rf<ObjectInfo> const &a = cross.first.first;
      rf<ObjectInfo> const &b = cross.first.second;
      rf<ObjectInfo> const &c = cross.second.first;
      rf<ObjectInfo> const &d = cross.second.second;
      if (!(a->visible && b->visible && c->visible && d->visible))
        continue;
      Eigen::Vector3d const ab = positionOf(b->rawMeasurement) - positionOf(a->rawMeasurement);
      Eigen::Vector3d const cd = positionOf(d->rawMeasurement) - positionOf(c->rawMeasurement);
      Eigen::Vector3d u;
      if (direction(ab.cross(cd), u))
      {
        sumX += u;
        ++i;
      }
    }
  if (i == 0)
    return false;
  Eigen::Vector3d const X = sumX / i;

  Eigen::Vector3d xHat, yHat;
  if (!direction(X, xHat) || !direction(Y, yHat))
    return false;
  Eigen::Vector3d const zHat = xHat.cross(yHat);
  Eigen::Matrix3d M;
  M.col(0) = xHat;
  M.col(1) = yHat;
  M.col(2) = zHat;
  // Parallel axes give no frame.
  double const det = M.determinant();
  if (!(std::fabs(det) > minAxisDeterminant))
    return false;
  Eigen::Matrix3d const inverse = M.inverse();
  if (!inverse.allFinite())
    return false;
  rotation = inverse;
  return true;
}

} // namespace dovu
