#ifndef DOVU_MODEL_LIMB_H
#define DOVU_MODEL_LIMB_H

#include <vector>

#include <Eigen/Core>

#include "model/BodyPart.h"
#include "model/Joint.h"
#include "model/Types.h"
#include "parser/rf.h"

namespace dovu {

/// A rigid part of the body tree with a weight and a size, holding the
/// joints that hang from it (their part1 is this limb), in document order.
class Limb : public BodyPart
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  Limb();
  virtual ~Limb();

  double getWeight() const { return d_weight; }
  void setWeight(double weight) { d_weight = weight; }
  /// Weight divided by the model's total weight.
  double getRelativeWeight() const { return d_relativeWeight; }
  void setRelativeWeight(double relativeWeight) { d_relativeWeight = relativeWeight; }

  /// Sizes along x, y, z (metres); all 0 when the description gives none.
  Eigen::Vector3d const &getSize() const { return d_size; }
  void setSize(Eigen::Vector3d const &size) { d_size = size; }

  std::vector<rf<Joint>> const &getJoints() const { return d_joints; }
  void addJoint(rf<Joint> const &joint) { d_joints.push_back(joint); }

  /// NBODYPARTS for a name outside the body-part name table.
  Types::BodyPart getId() const { return d_id; }
  void setId(Types::BodyPart id) { d_id = id; }

private:
  double d_weight;
  double d_relativeWeight;
  Eigen::Vector3d d_size;
  std::vector<rf<Joint>> d_joints;
  Types::BodyPart d_id;
};

} // namespace dovu

#endif
