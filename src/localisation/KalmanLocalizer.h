#ifndef DOVU_LOCALISATION_KALMANLOCALIZER_H
#define DOVU_LOCALISATION_KALMANLOCALIZER_H

#include <utility>
#include <vector>

#include <Eigen/Core>
#include <sigc++/connection.h>

#include "localisation/Localizer.h"
#include "perception/Cochlea.h"

namespace dovu {

typedef Eigen::Matrix<double, 6, 1> Vector6d;
typedef Eigen::Matrix<double, 6, 6> Matrix6d;

/// A new 6-vector: position, then velocity.
Vector6d makeStateVector(Eigen::Vector3d const &position, Eigen::Vector3d const &velocity);

/// v x (0, 0, 1) = (v.y, -v.x, 0).
Eigen::Vector3d crossWithZ(Eigen::Vector3d const &v);

/// The localiser: Kalman filters over normal distributions fed by vision,
/// joint and gyroscope data.
///
/// Each cycle `update` runs, in this order: raw measurements from the fresh
/// sightings (torso frame), the orientation step (gyroscope, then a pull
/// toward the heading seen in the landmarks), the self, ball and player
/// filters (field frame), and the frame step that derives the levelled local
/// frame and every record's local state.
///
/// The field frame is team-relative: the own goal is always at negative x.
/// The agent starts facing the opponents' goal at the field's origin.
///
/// Construction needs the world model and the body model; it throws
/// std::runtime_error for a number of players outside 1..11 and for an own
/// uniform number outside 1..number of players (there would be no record of
/// the agent itself).
class KalmanLocalizer : public Localizer
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  typedef std::pair<rf<ObjectInfo>, rf<ObjectInfo>> LandmarkPair;
  typedef std::pair<LandmarkPair, LandmarkPair> LandmarkPairPair;

  KalmanLocalizer();
  virtual ~KalmanLocalizer();

  /// Connects onBeam to the server connection's beam signal (again, when
  /// called twice; the earlier connection is dropped).
  virtual void init() override;
  virtual void update() override;

  virtual Transform getLocalTransform() const override { return d_localTransform; }
  virtual Transform getGlobalTransform() const override { return d_globalTransform; }

  virtual Eigen::Vector3d getForwardDirectionLocal() const override;
  virtual Eigen::Vector3d getGoalLineDirectionLocal() const override;
  virtual Eigen::Vector3d getTheirGoalLocal() const override;
  virtual Eigen::Vector3d getOurGoalLocal() const override;
  virtual Eigen::Vector3d getTheirGoalGlobal() const override;
  virtual Eigen::Vector3d getOurGoalGlobal() const override;

  /// Fuses a field-frame measurement into the object's estimate and marks
  /// its position valid. An empty object or measurement prints a line and
  /// changes nothing; so does a measurement the estimate cannot take.
  virtual void addGlobalMeasurement(rf<DynamicObjectInfo> const &object,
                                    rf<Distribution> const &measurement) override;
  /// Puts the agent at the beamed place and facing, and the ball at the
  /// centre, both with unit uncertainty.
  virtual void onBeam(rf<BeamEvent> event) override;

  // The steps of update, in their order. Public so that a step can be run
  // on its own.

  /// Raw measurements of every fresh sighting; nothing without new vision.
  void updateRaw();
  /// Gyroscope step, then the pull toward the landmark heading.
  void updateOrientation();
  void updateSelf();
  void updateBall();
  void updatePlayers();
  void updateFrames();

  /// The perception value that holds the sighting of a record; depends on
  /// the side the agent plays on.
  Cochlea::InfoID getCochleaIdForObject(rf<ObjectInfo> object) const;

  /// The rotation from torso axes to field axes seen in the landmarks of the
  /// latest vision; false when it cannot be formed (no new vision, too few
  /// landmarks, or a degenerate constellation).
  bool estimateHeadingFromLandmarks(Eigen::Matrix3d &rotation) const;

  /// Moves the orientation 5 per cent of the way toward a measured rotation
  /// (torso to field axes). False, changing nothing, when the difference has
  /// no well-defined angle.
  bool correctHeading(Eigen::Matrix3d const &measured);

  /// Rotation from torso axes to field axes (no translation).
  Transform const &getOrientation() const { return d_orientation; }
  /// The newest message carried vision (as decided by the latest update).
  bool hasNewVision() const { return d_newVision; }

protected:
  std::vector<LandmarkPair> d_yAxisPairs;
  std::vector<LandmarkPair> d_xAxisPairs;
  std::vector<LandmarkPairPair> d_xAxisCrossPairs;
  Transform d_orientation;
  Transform d_positionTransform;
  Transform d_globalTransform;
  Transform d_localTransform;
  bool d_newVision;

private:
  sigc::connection d_beamConnection;
  // Working distributions of the filters, refilled for every use.
  rf<NormalDistribution> d_selfNoise;
  rf<NormalDistribution> d_ballNoise;
  rf<NormalDistribution> d_playerNoise;
  rf<NormalDistribution> d_measurement;
};

} // namespace dovu

#endif
