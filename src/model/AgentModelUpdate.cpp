/*
 * Per-cycle update of the body model. update runs forward kinematics from the torso, then reads
 * the foot centres and forces, gyro and accelerometer from the Cochlea singleton, and finally
 * classifies a fall. The fall check uses the Localizer singleton's global transform. updatePosture
 * walks the tree breadth first. A limb places each of its joints at the joint's anchor 1, and a
 * joint places its far side rotated by its angle so that anchor 2 meets the joint. A reading that
 * is not finite keeps the value stored before it.
 */
#include "model/AgentModel.h"

#include <cmath>
#include <vector>

#include "localisation/Localizer.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/Singleton.h"

namespace dovu {

namespace {

// Seconds per cycle. k below counts cycles since the reference time; for example, a clock time of
// 0.05 with reference 0 gives k = 2.5.
const double cycleTime = 0.02;

// A perception that is not finite leaves the stored value as it was, so one
// bad reading cannot turn the posture into NaN.
bool finite3(Eigen::Vector4d const &value)
{
  // Only the first three components are checked; the fourth is ignored everywhere here.
  return std::isfinite(value.x()) && std::isfinite(value.y()) && std::isfinite(value.z());
}

void takeIfFinite(Eigen::Vector3d &field, Eigen::Vector4d const &value)
{
  if (finite3(value))
    field = value.head<3>();
}

// The rotation by theta about the axis as configured (not normalised):
// cos(theta) I + sin(theta) [a]x + (1 - cos(theta)) a a'.
Eigen::Matrix3d axisRotation(Eigen::Vector3d const &a, double theta)
{
  // Rodrigues' formula, which is a proper rotation only for a unit axis. For axis (0,0,1) and
  // theta pi/2 it maps (1,0,0) to (0,1,0).
  double c = std::cos(theta);
  double s = std::sin(theta);
  Eigen::Matrix3d cross;
  cross << 0, -a.z(), a.y(),
           a.z(), 0, -a.x(),
           -a.y(), a.x(), 0;
  return c * Eigen::Matrix3d::Identity() + s * cross + (1 - c) * a * a.transpose();
}

} // namespace

void AgentModel::update()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  // Posture first, from the torso, reading every joint's sensor, without extrapolation.
  updatePosture(false, rf<BodyPart>(), true);

  takeIfFinite(d_leftFootCenter, cochlea.getInfo(Cochlea::iLeftFoot));
  takeIfFinite(d_rightFootCenter, cochlea.getInfo(Cochlea::iRightFoot));
  takeIfFinite(d_leftFootForce, cochlea.getInfo(Cochlea::iLeftFootForce));
  takeIfFinite(d_rightFootForce, cochlea.getInfo(Cochlea::iRightFootForce));

  // Shifted on every call, so after a non-finite gyro reading the previous and current gyro are
  // equal.
  d_previousGyro = d_gyro;
  Eigen::Vector4d const &gyro = cochlea.getInfo(Cochlea::iTorsoGyro);
  if (finite3(gyro))
    d_gyro = gyro.head<3>() * M_PI * (1.0 / 180.0);

  takeIfFinite(d_accelerometer, cochlea.getInfo(Cochlea::iAcc));

  // Runs last because it reads the foot forces and gyro stored just above.
  updateFallDirection();
}

void AgentModel::updatePostureExtrapolated()
{
  updatePosture(true, rf<BodyPart>(), true);
}

void AgentModel::updatePosture(bool extrapolate, rf<BodyPart> start, bool readSensors)
{
  // The start part gets the identity, so a subtree's poses come out in the start part's own frame.
  rf<BodyPart> torso = start ? start : d_torso;
  DOVU_ASSERT(torso);

  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  torso->setTransform(Eigen::Matrix4d::Identity());

  double const k = (Singleton<Clock>::getInstance().getTime() - d_referenceTime) / cycleTime;

  // Breadth first: the start part, its joints in list order, their far sides...
  std::vector<BodyPart *> queue;
  // Only a capacity hint; the vector grows if the tree is larger.
  queue.reserve(2 * Types::NJOINTS + 4);
  queue.push_back(torso.get());
  // Indexing instead of iterators, because push_back inside the loop may reallocate the queue.
  for (std::size_t next = 0; next < queue.size(); ++next)
  {
    BodyPart *part = queue[next];
    if (Limb *limb = dynamic_cast<Limb *>(part))
    {
      Eigen::Matrix4d const &T = limb->getTransform();
      for (rf<Joint> const &handle : limb->getJoints())
      {
        Joint *joint = handle.get();
        Eigen::Matrix4d TJ = T;
        // The joint keeps the limb's rotation and is moved to anchor 1. For a limb at the identity
        // with anchor 1 (0,0.1,0), the joint sits at (0,0.1,0).
        TJ.col(3).head<3>() = T.topLeftCorner<3, 3>() * joint->getAnchor1() + T.col(3).head<3>();
        joint->setTransform(TJ);
        queue.push_back(joint);
      }
      continue;
    }

    // A part that is neither Limb nor Joint ends its branch; nothing past it is reached.
    Joint *joint = dynamic_cast<Joint *>(part);
    if (!joint)
      continue;
    if (readSensors)
    {
      // x is the angle in degrees, y the rate and z the torque, stored with variance 1.
      Eigen::Vector4d const &value = cochlea.getInfo(static_cast<Cochlea::InfoID>(joint->getInfoId()));
      if (finite3(value))
      {
        double theta = value.x() / 180.0 * M_PI;
        if (extrapolate)
          theta += k * joint->getExtrapolationRate();
        joint->setAngle(theta, 1.0);
        joint->setRate(value.y());
        joint->setTorque(value.z());
      }
    }
    // Without sensor reading, the angle already stored in the joint is used.
    double const theta = joint->getAngleValue();

    BodyPart *farSide = joint->getFarSide().get();
    DOVU_ASSERT(farSide);
    Eigen::Matrix4d local = Eigen::Matrix4d::Identity();
    Eigen::Matrix3d const R = axisRotation(joint->getAxis(), theta);
    local.topLeftCorner<3, 3>() = R;
    // This translation sends the far side's anchor 2 to the joint origin: R·anchor2 − R·anchor2 =
    // 0.
    local.col(3).head<3>() = R * -joint->getAnchor2();
    farSide->setTransform(joint->getTransform() * local);
    // A joint chained as a far side is handled by the joint branch when dequeued.
    queue.push_back(farSide);
  }
}

void AgentModel::updateFallDirection()
{
  // Column 2 is the torso's up axis in the field frame; x and y are its horizontal components.
  Localizer::Transform const M = Singleton<Localizer>::getInstance().getGlobalTransform();
  double const x = M(0, 2);
  double const y = M(1, 2);

  // Falling needs all of these: both vertical foot forces below 2, gyro |x|+|y| above pi/3 rad/s,
  // up-axis z below 0.85 and y below 0.9. For example, up (0.3,-0.5,0.8) gives FALLING_MINUS_Y.
  bool const falling = static_cast<float>(d_leftFootForce.z()) < 2 && static_cast<float>(d_rightFootForce.z()) < 2 &&
                       static_cast<float>(std::fabs(d_gyro.x()) + std::fabs(d_gyro.y())) > M_PI / 3 &&
                       M(2, 2) < 0.85 && y < 0.9;
  if (!falling)
    d_fallDirection = NOT_FALLING;
  else if (std::fabs(y) > std::fabs(x))
    d_fallDirection = y < 0 ? FALLING_MINUS_Y : FALLING_PLUS_Y;
  else
    d_fallDirection = x > 0 ? FALLING_PLUS_X : FALLING_MINUS_X;
}

} // namespace dovu
