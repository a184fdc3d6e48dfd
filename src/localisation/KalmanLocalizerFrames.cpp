// The levelled local frame and every record re-expressed in it.
#include "localisation/KalmanLocalizer.h"

#include <cmath>

#include <Eigen/Geometry>
#include <Eigen/LU>

#include "localisation/FrameMath.h"
#include "model/AgentModel.h"
#include "model/BodyPart.h"
#include "model/Geometry.h"
#include "runtime/Singleton.h"

namespace dovu {

using framemath::affineInverse;
using framemath::applyPoint;
using framemath::rotateCovariance;

namespace {

/// Half the camera's view, horizontally and vertically (50 degrees).
const double halfView = 0.8726646259971648;
/// Variance of an object that should have been seen and was not.
const double lostVariance = 30.0;
/// Two standard deviations of x beyond this many metres: position invalid.
const double maxPositionSpread = 3.0;
/// A foot less than this far below the head: the player is not upright.
const double footHighLimit = -0.35;
/// Weight of the previous facing direction.
const double facingMemory = 0.9;
/// Below this squared length a levelled torso axis is taken as undefined.
const double minLevelledAxis = 1e-12;

} // namespace

void KalmanLocalizer::updateFrames()
{
  AgentModel &body = Singleton<AgentModel>::getInstance();
  rf<BodyPart> headPart = body.getBodyPart(Types::HEAD);
  Eigen::Matrix4d const head = headPart ? Eigen::Matrix4d(headPart->getTransform())
                                        : Eigen::Matrix4d::Identity();

  Transform const Gi = affineInverse(d_globalTransform);
  Eigen::Vector3d const up = Gi.block<3, 1>(0, 2);

  // The torso's x and y axes with their vertical parts removed. Lying flat
  // (up along a torso axis) leaves one of them undefined: the previous local
  // frame stands.
  Eigen::Vector3d const xl = up.cross(Eigen::Vector3d::UnitX().cross(up));
  Eigen::Vector3d const yl = up.cross(Eigen::Vector3d::UnitY().cross(up));
  double const xn2 = xl.squaredNorm();
  double const yn2 = yl.squaredNorm();
  if (xn2 > minLevelledAxis && yn2 > minLevelledAxis && up.allFinite())
  {
    Eigen::Matrix3d M;
    M.col(0) = xl / std::sqrt(xn2);
    M.col(1) = yl / std::sqrt(yn2);
    M.col(2) = up;
    double const det = M.determinant();
    if (std::isfinite(det) && std::fabs(det) > minLevelledAxis)
    {
      Eigen::Matrix3d const inverse = M.inverse();
      if (inverse.allFinite())
      {
        d_localTransform = Transform::Identity();
        d_localTransform.topLeftCorner<3, 3>() = inverse;
      }
    }
  }

  Transform const T = d_localTransform * Gi;
  Transform Rf = Transform::Identity();
  Rf.topLeftCorner<3, 3>() = T.topLeftCorner<3, 3>();
  Eigen::Matrix3d const Rf3 = Rf.topLeftCorner<3, 3>();

  Eigen::Vector3d const headY = head.block<3, 1>(0, 1);
  Eigen::Vector3d const view = cartesianToPolar(applyPoint(d_localTransform, headY));
  Eigen::Vector3d const headPosition = head.block<3, 1>(0, 3);

  static const Eigen::MatrixXd lost = lostVariance * Eigen::MatrixXd::Identity(6, 6);

  for (rf<ObjectInfo> &o : d_objects)
  {
    Vector6d m;
    Matrix6d P;
    if (NormalDistribution const *n = dynamic_cast<NormalDistribution const *>(o->globalState.get()))
    {
      m = n->meanRef();
      P = n->covarianceRef();
    }
    else
    {
      m = o->globalState->getMean();
      P = o->globalState->getCovariance();
    }
    Eigen::Vector3d const localPosition = applyPoint(T, m.head<3>());
    o->localState->init(makeStateVector(localPosition, applyPoint(Rf, m.tail<3>())),
                        rotateCovariance(Rf3, P));

    if (o->isPlayer)
    {
      PlayerInfo &player = static_cast<PlayerInfo &>(*o);
      for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
        if (player.limbSeen[k])
          player.limbLocal[k] = applyPoint(Rf, player.limbGlobal[k]);

      player.footHigh = player.limbGlobal[PlayerInfo::LEFT_FOOT].z() > footHighLimit ||
                        player.limbGlobal[PlayerInfo::RIGHT_FOOT].z() > footHighLimit;

      Eigen::Vector3d const d1 = player.limbLocal[PlayerInfo::LEFT_FOOT] -
                                 player.limbLocal[PlayerInfo::RIGHT_LOWER_ARM];
      Eigen::Vector3d const d2 = player.limbLocal[PlayerInfo::RIGHT_FOOT] -
                                 player.limbLocal[PlayerInfo::LEFT_LOWER_ARM];
      Eigen::Vector3d const c1 = crossWithZ(d1);
      Eigen::Vector3d const c2 = crossWithZ(d2);
      double const n1 = c1.norm();
      double const n2 = c2.norm();
      // Limbs straight above one another (a player lying flat) give no
      // direction: the facing stands.
      if (n1 > 0.0 && n2 > 0.0 && std::isfinite(n1) && std::isfinite(n2))
        player.facing = facingMemory * player.facing + (1.0 - facingMemory) * 0.5 * (c1 / n1 - c2 / n2);
    }

    if (!o->visible)
    {
      Eigen::Vector3d const polar = cartesianToPolar(Eigen::Vector3d(localPosition - headPosition));
      // Angles compared as computed, without wrapping.
      if (std::fabs(polar(1) - view(1)) < halfView && std::fabs(polar(2) - view(2)) < halfView)
      {
        o->globalState->setCovariance(lost);
        o->localState->setCovariance(lost);
      }
    }

    if (o->dynamic)
    {
      NormalDistribution const *n = dynamic_cast<NormalDistribution const *>(o->globalState.get());
      double const varianceX = n ? n->covarianceRef()(0, 0) : o->globalState->getCovariance()(0, 0);
      if (2.0 * std::sqrt(varianceX) > maxPositionSpread)
        static_cast<DynamicObjectInfo &>(*o).positionValid = false;
    }
  }
}

} // namespace dovu
