#ifndef DOVU_LOCALISATION_LOCALIZER_H
#define DOVU_LOCALISATION_LOCALIZER_H

#include <vector>

#include <Eigen/Core>

#include "localisation/BeamEvent.h"
#include "localisation/Distribution.h"
#include "localisation/DynamicObjectInfo.h"
#include "localisation/ObjectInfo.h"
#include "localisation/PlayerInfo.h"
#include "model/Types.h"
#include "parser/rf.h"

namespace dovu {

/// Self-localisation and the tracking of the ball and the players.
///
/// Owns one record per tracked object and keeps them up to date once per
/// cycle. Frames: the torso frame of the body model (x right, y forward,
/// z up); the field frame (origin at the centre, x toward the opponents'
/// goal, z up); the local frame, centred on the torso and levelled.
/// Transforms are 4x4 homogeneous matrices acting on column vectors.
///
/// Every list holds references to the same records: a player is in
/// getPlayers(), in its team's list, in getObjects() and under its id in
/// getObject().
class Localizer
{
public:
  typedef Eigen::Matrix4d Transform;
  typedef std::vector<rf<PlayerInfo>> PlayerList;
  typedef std::vector<rf<ObjectInfo>> ObjectList;

  /// Number of object ids the localiser keeps records for (0 to 31; 31 is
  /// the centre point).
  enum { NOBJECTIDS = 32 };

  Localizer();
  virtual ~Localizer();

  /// One-time set-up, after construction and before the first update.
  virtual void init() = 0;
  /// The cycle's update of every estimate.
  virtual void update() = 0;

  /// Torso frame to the local (levelled, agent-centred) frame.
  virtual Transform getLocalTransform() const = 0;
  /// Torso frame to the field frame.
  virtual Transform getGlobalTransform() const = 0;

  /// Unit vector from the own goal to the opponents' goal, local frame.
  virtual Eigen::Vector3d getForwardDirectionLocal() const = 0;
  /// Unit vector along the own goal line, local frame.
  virtual Eigen::Vector3d getGoalLineDirectionLocal() const = 0;
  /// Centre of the opponents' goal, local frame.
  virtual Eigen::Vector3d getTheirGoalLocal() const = 0;
  /// Centre of the own goal, local frame.
  virtual Eigen::Vector3d getOurGoalLocal() const = 0;
  /// Centre of the opponents' goal, field frame.
  virtual Eigen::Vector3d getTheirGoalGlobal() const = 0;
  /// Centre of the own goal, field frame.
  virtual Eigen::Vector3d getOurGoalGlobal() const = 0;

  /// A measurement in the local frame; nothing implements it.
  virtual void addLocalMeasurement(rf<DynamicObjectInfo> const &object,
                                   rf<Distribution> const &measurement);
  /// A measurement of an object in the field frame.
  virtual void addGlobalMeasurement(rf<DynamicObjectInfo> const &object,
                                    rf<Distribution> const &measurement);
  /// The agent was beamed: reset the pose (and the ball).
  virtual void onBeam(rf<BeamEvent> event);

  /// Teammates 1 to the number of players, then opponents 1 to 11.
  PlayerList const &getPlayers() const { return d_players; }
  /// Opponents 1 to 11.
  PlayerList const &getOpponents() const { return d_opponents; }
  /// Teammates 1 to the number of players.
  PlayerList const &getTeamMates() const { return d_teamMates; }
  /// The nine landmarks: own flags, their flags, own posts, their posts, centre.
  ObjectList const &getLandmarks() const { return d_landmarks; }
  /// The agent's own record.
  rf<PlayerInfo> getMe() const { return d_me; }
  rf<DynamicObjectInfo> getBall() const { return d_ball; }
  /// The ball, the players, the landmarks.
  ObjectList const &getObjects() const { return d_objects; }

  /// The record of an object id; empty for an id without a record (a
  /// teammate above the number of players, NOBJECTS or any other value).
  rf<ObjectInfo> getObject(Types::Object id) const
  {
    int i = static_cast<int>(id);
    return (i >= 0 && i < NOBJECTIDS) ? d_objectById[i] : rf<ObjectInfo>();
  }
  /// The teammate with this uniform number; empty when there is none.
  rf<PlayerInfo> getTeamMate(unsigned unum) const
  {
    return (unum >= 1 && unum <= d_teamMates.size()) ? d_teamMates[unum - 1] : rf<PlayerInfo>();
  }
  /// The opponent with this uniform number; empty when there is none.
  rf<PlayerInfo> getOpponent(unsigned unum) const
  {
    return (unum >= 1 && unum <= d_opponents.size()) ? d_opponents[unum - 1] : rf<PlayerInfo>();
  }

protected:
  PlayerList d_players;
  PlayerList d_opponents;
  PlayerList d_teamMates;
  ObjectList d_landmarks;
  rf<PlayerInfo> d_me;
  rf<DynamicObjectInfo> d_ball;
  ObjectList d_objects;
  rf<ObjectInfo> d_goal1Us, d_goal2Us, d_goal1Them, d_goal2Them;
  rf<ObjectInfo> d_flag1Us, d_flag2Us, d_flag1Them, d_flag2Them;
  rf<ObjectInfo> d_centre;
  rf<ObjectInfo> d_objectById[NOBJECTIDS];

private:
  Localizer(Localizer const &) = delete;
  Localizer &operator=(Localizer const &) = delete;
};

} // namespace dovu

#endif
