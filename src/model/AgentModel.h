#ifndef DOVU_MODEL_AGENTMODEL_H
#define DOVU_MODEL_AGENTMODEL_H

#include <map>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "model/BodyPart.h"
#include "model/Joint.h"
#include "model/Limb.h"
#include "model/Types.h"
#include "parser/rf.h"
#include "runtime/XMLNodeSet.h"

namespace dovu {

/// The model of the robot's own body: a tree of reference-counted parts
/// rooted at the torso, built once from /conf/agentmodel of the configuration
/// (initBody), and per cycle the joint angles, the posture of every part in
/// the torso frame, the foot pressure, gyro and accelerometer readings and the
/// direction of a fall.
///
/// A singleton (`Singleton<AgentModel>`). Copies share the body tree: a
/// copy's joints and parts follow later cycles, its sensor fields do not.
///
///   AgentModel &body = Singleton<AgentModel>::getInstance();
///   body.initBody();                 // once, after the handshake
///   body.update();                   // every cycle, after the Cochlea
///   double a = body.getJoint(Types::HEAD1)->getAngleValue();
class AgentModel
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  typedef std::map<std::string, Types::Joint> JointNameMap;
  typedef std::map<Types::Joint, rf<Joint>> JointMap;
  typedef std::map<std::string, Types::BodyPart> BodyPartNameMap;
  typedef std::map<Types::BodyPart, rf<BodyPart>> BodyPartMap;

  /// Fall directions of getFallDirection().
  enum FallDirection
  {
    NOT_FALLING = 0,
    FALLING_MINUS_Y = 1, // up axis leaning toward field -y
    FALLING_PLUS_Y = 2,  // toward +y
    FALLING_MINUS_X = 3, // toward -x (or upside down)
    FALLING_PLUS_X = 4   // toward +x
  };

  /// No tree yet; the joint and body-part name tables filled.
  AgentModel();
  /// Member-wise: shares the tree and the parts in the id maps.
  AgentModel(AgentModel const &other) = default;
  AgentModel &operator=(AgentModel const &other) = default;
  virtual ~AgentModel();

  // --- Building the body -------------------------------------------------

  /// Builds the tree from /conf/agentmodel of the Conf singleton, registers
  /// the joints' perceptor names as aliases in the Cochlea and sets the
  /// relative weights. Throws std::runtime_error
  /// "AgentModel::initBody: '<query>' not found." when the description or
  /// its torso is missing, and a message of the same kind for a description
  /// that is not a tree of complete joints.
  void initBody();

  /// Builds the part of one bodypart or joint element and, recursively,
  /// everything on its far side; returns the total weight of the limbs
  /// built. `parent` is the joint whose part2 led here, empty for the torso.
  double buildBodyPart(XMLNode element, rf<Joint> parent);

  /// The joint registered under the id; empty when there is none.
  rf<Joint> getJoint(Types::Joint id) const;
  /// The limb registered under the id; empty when there is none.
  rf<BodyPart> getBodyPart(Types::BodyPart id) const;
  /// The root of the tree; empty before initBody.
  rf<BodyPart> getTorso() const { return d_torso; }

  /// The robot model file named by the description (rsg attribute).
  std::string const &getScenePath() const { return d_scenePath; }
  /// Sum of the weights of all limbs of the tree.
  double getTotalWeight() const { return d_totalWeight; }

  JointNameMap const &getJointNames() const { return d_jointNames; }
  BodyPartNameMap const &getBodyPartNames() const { return d_bodyPartNames; }
  JointMap const &getJoints() const { return d_joints; }
  BodyPartMap const &getBodyParts() const { return d_bodyParts; }

  // --- Per cycle ---------------------------------------------------------

  /// Reads the joints, posture, foot pressure, gyro and accelerometer from
  /// the Cochlea and classifies a fall (needs the Localizer singleton).
  void update();
  /// The posture again, with the joint angles extrapolated to the clock's time.
  void updatePostureExtrapolated();
  /// Forward kinematics from `start` (the torso when empty), breadth first.
  /// With readSensors the joints read their angles from the Cochlea first.
  void updatePosture(bool extrapolate, rf<BodyPart> start, bool readSensors);
  /// Sets the fall direction from the localiser's global transform and the
  /// foot forces and gyro of this cycle.
  void updateFallDirection();

  void setUnum(int unum) { d_unum = unum; }
  int getUnum() const { return d_unum; }

  Eigen::Vector3d getFootForceCenter(Types::Side foot) const
  {
    return foot == Types::LEFT ? d_leftFootCenter : d_rightFootCenter;
  }
  Eigen::Vector3d getFootForce(Types::Side foot) const
  {
    return foot == Types::LEFT ? d_leftFootForce : d_rightFootForce;
  }
  /// Torso angular rates, radians per second.
  Eigen::Vector3d getGyro() const { return d_gyro; }
  /// The gyro of the cycle before.
  Eigen::Vector3d getPreviousGyro() const { return d_previousGyro; }
  Eigen::Vector3d getAccelerometer() const { return d_accelerometer; }
  /// 0 not falling, 1 to 4 by FallDirection.
  int getFallDirection() const { return d_fallDirection; }

  /// The time from which the posture is extrapolated (0).
  double getReferenceTime() const { return d_referenceTime; }

private:
  double buildBodyPart(XMLNode element, rf<Joint> parent, std::vector<xmlNodePtr> &path);
  rf<Joint> readJoint(XMLNode element);
  XMLNode farSideElement(XMLNode jointElement, rf<Joint> const &joint,
                         std::vector<xmlNodePtr> const &path) const;
  void checkUniversalPairs() const;
  void setRelativeWeights();

  std::string d_scenePath;
  int d_unum;
  rf<BodyPart> d_torso;
  double d_totalWeight;
  Eigen::Vector3d d_leftFootCenter;
  Eigen::Vector3d d_rightFootCenter;
  Eigen::Vector3d d_leftFootForce;
  Eigen::Vector3d d_rightFootForce;
  Eigen::Vector3d d_gyro;
  Eigen::Vector3d d_previousGyro;
  Eigen::Vector3d d_accelerometer;
  int d_fallDirection;
  JointNameMap d_jointNames;
  JointMap d_joints;
  BodyPartNameMap d_bodyPartNames;
  BodyPartMap d_bodyParts;
  double d_referenceTime;
};

} // namespace dovu

#endif
