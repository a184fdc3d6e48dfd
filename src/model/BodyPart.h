#ifndef DOVU_MODEL_BODYPART_H
#define DOVU_MODEL_BODYPART_H

#include <string>

#include <Eigen/Core>

#include "parser/RefAble.h"
#include "parser/rf.h"

namespace dovu {

/// One element of the body tree: a rigid Limb or a Joint. Carries its pose in
/// the torso frame as a 4x4 homogeneous transform (the torso's own is the
/// identity), written by the posture update.
class BodyPart : public RefAble
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  BodyPart() : d_transform(Eigen::Matrix4d::Zero()) {}
  virtual ~BodyPart() {}

  std::string const &getName() const { return d_name; }
  void setName(std::string const &name) { d_name = name; }

  /// Maps the part's own coordinates to torso coordinates; zero until the
  /// first posture update.
  Eigen::Matrix4d const &getTransform() const { return d_transform; }
  void setTransform(Eigen::Matrix4d const &transform) { d_transform = transform; }

private:
  std::string d_name;
  Eigen::Matrix4d d_transform;
};

} // namespace dovu

#endif
