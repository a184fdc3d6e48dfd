#ifndef DOVU_MODEL_JOINT_H
#define DOVU_MODEL_JOINT_H

#include <string>

#include <Eigen/Core>

#include "localisation/NormalDistribution.h"
#include "model/BodyPart.h"
#include "model/Types.h"
#include "parser/rf.h"

namespace dovu {

/// A joint of the body tree. It sits at anchor 1 in the frame of the part it
/// hangs from (its part1 side) and carries the element on its part2 side (a
/// Limb, or a further Joint chained to it) rotated about its axis by its angle,
/// placed so that the far side's anchor 2 coincides with the joint.
class Joint : public BodyPart
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  /// Empty names, zero limits and rates, no far side, angle mean 0 and
  /// variance 0, no valid type.
  Joint();
  virtual ~Joint();

  /// Rotation axis in the joint's frame (as configured, not normalised).
  Eigen::Vector3d const &getAxis() const { return d_axis; }
  void setAxis(Eigen::Vector3d const &axis) { d_axis = axis; }

  /// The server's name of the joint's sensor.
  std::string const &getPerceptor() const { return d_perceptor; }
  void setPerceptor(std::string const &perceptor) { d_perceptor = perceptor; }
  /// The server's name of the joint's motor, used in every command for it.
  std::string const &getEffector() const { return d_effector; }
  void setEffector(std::string const &effector) { d_effector = effector; }

  /// NJOINTS for a name outside the joint name table.
  Types::Joint getId() const { return d_id; }
  void setId(Types::Joint id) { d_id = id; }
  /// UNIVERSAL_JOINT, HINGE_JOINT or TORQUE_JOINT; 0 (none of them) for a
  /// type text the model does not know.
  Types::JointType getType() const { return d_type; }
  void setType(Types::JointType type) { d_type = type; }
  /// Which axis of a universal joint this element is (0 or 1); 0 otherwise.
  int getUniversalIndex() const { return d_ujIndex; }
  void setUniversalIndex(int index) { d_ujIndex = index; }

  /// Limits in radians.
  double getMin() const { return d_min; }
  double getMax() const { return d_max; }
  void setMin(double min) { d_min = min; }
  void setMax(double max) { d_max = max; }

  /// The angle in radians as a one-dimensional distribution (the mean).
  rf<NormalDistribution> const &getAngle() const { return d_angle; }
  /// The mean of the angle distribution, radians.
  double getAngleValue() const { return d_angle->meanRef()(0); }
  /// Sets the angle distribution to mean [angle], variance [[variance]].
  void setAngle(double angle, double variance);

  /// The second and third values of the joint's latest perception.
  double getRate() const { return d_rate; }
  void setRate(double rate) { d_rate = rate; }
  double getTorque() const { return d_torque; }
  void setTorque(double torque) { d_torque = torque; }

  /// Radians per 0.02 s cycle for extrapolating the angle; 0 unless set.
  double getExtrapolationRate() const { return d_extrapolationRate; }
  void setExtrapolationRate(double rate) { d_extrapolationRate = rate; }

  /// The element on the joint's part2 side; empty until the tree is built.
  rf<BodyPart> const &getFarSide() const { return d_farSide; }
  void setFarSide(rf<BodyPart> const &farSide) { d_farSide = farSide; }

  /// The joint's position in the frame of its part1 side (anchor 1) and of
  /// its part2 side (anchor 2), metres.
  Eigen::Vector3d const &getAnchor1() const { return d_anchor1; }
  Eigen::Vector3d const &getAnchor2() const { return d_anchor2; }
  void setAnchor1(Eigen::Vector3d const &anchor) { d_anchor1 = anchor; }
  void setAnchor2(Eigen::Vector3d const &anchor) { d_anchor2 = anchor; }

  /// The perception value the joint reads, fixed when the body is built.
  int getInfoId() const { return d_infoId; }
  void setInfoId(int infoId) { d_infoId = infoId; }

private:
  Eigen::Vector3d d_axis;
  std::string d_perceptor;
  std::string d_effector;
  Types::Joint d_id;
  Types::JointType d_type;
  int d_ujIndex;
  double d_min;
  double d_max;
  rf<NormalDistribution> d_angle;
  double d_rate;
  double d_torque;
  double d_extrapolationRate;
  rf<BodyPart> d_farSide;
  Eigen::Vector3d d_anchor1;
  Eigen::Vector3d d_anchor2;
  int d_infoId;
};

} // namespace dovu

#endif
