#pragma once
// A scripted world for the tests of the player layers: every library service
// a layer reads (configuration, world model, body model, Cerebellum, server
// link, clock) and a localiser without filters whose estimates the test sets
// directly. The agent stands upright at a pose the test chooses; placing an
// object at a field point also gives it the local estimate that pose implies,
// as the real localiser's frame step does.
//
//   scripted::ScriptedWorld world(7);            // the agent is teammate 7
//   world.localizer().setPose(-3, 1, 0.5);      // x, y (m), facing (rad)
//   world.localizer().see(dovu::Types::BALL, {0, 0, 0.04});
//   world.setGame(12.34, 56.7, "PlayOn");        // clock, game time, play mode
#include "localisation/Localizer.h"
#include "localisation/NormalDistribution.h"
#include "localisation/PlayerInfo.h"
#include "model/AgentModel.h"
#include "model/BodyPart.h"
#include "model/Cerebellum.h"
#include "model/Joint.h"
#include "model/Types.h"
#include "model/WorldModel.h"
#include "agent/AgentControl.h"
#include "agent/KRASPAgentModel.h"
#include "comm/AgentSocketComm.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "support/MessageText.h"
#include "support/TestPaths.h"

#include <Eigen/Core>
#include <Eigen/LU>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace scripted {

/// A localiser whose records the test writes. Its records are built as the
/// Kalman localiser builds them: the ball, teammates 1 to `teammates`, then
/// opponents 1 to 11 (getPlayers), the eight landmarks at their field places
/// and the centre point (id 31). Nothing changes an estimate but the test.
///
/// Frames: the local frame is the upright torso's (library axes: x right,
/// y forward, z up, origin at the torso); the global transform maps it onto
/// the field at the pose.
class ScriptedLocalizer : public dovu::Localizer
{
public:
  typedef Eigen::Vector3d V3;

  /// Height of the torso above the field when the agent stands, m.
  static constexpr double standingHeight = 0.35;
  /// Variance of every scripted estimate (position and velocity).
  static constexpr double scriptedVariance = 0.01;

  ScriptedLocalizer(int me, int teammates, double fieldLength, double fieldWidth, double goalWidth,
                    double goalHeight)
    : d_fieldLength(fieldLength)
  {
    using dovu::Types;
    if (teammates < 1 || teammates > 11 || me < 1 || me > teammates)
      throw std::invalid_argument("ScriptedLocalizer: me must be one of the teammates 1 to 11");
    d_ball = new dovu::DynamicObjectInfo(Types::BALL, 0.042);
    d_objects.push_back(d_ball);
    for (int u = 1; u <= teammates; ++u)
      d_teamMates.push_back(new dovu::PlayerInfo(Types::getTeamMateWithUnum(u), 0.2));
    for (int u = 1; u <= 11; ++u)
      d_opponents.push_back(new dovu::PlayerInfo(Types::getOpponentWithUnum(u), 0.2));
    d_players = d_teamMates;
    d_players.insert(d_players.end(), d_opponents.begin(), d_opponents.end());
    for (dovu::rf<dovu::PlayerInfo> const &p : d_players)
      d_objects.push_back(p);
    d_me = d_teamMates[me - 1];

    double const L = fieldLength, W = fieldWidth, G = goalWidth, H = goalHeight;
    struct Mark
    {
      int id;
      V3 at;
    };
    Mark const marks[9] = {{Types::FLAG1US, V3(-L / 2, W / 2, 0)},    {Types::FLAG2US, V3(-L / 2, -W / 2, 0)},
                           {Types::FLAG1THEM, V3(L / 2, W / 2, 0)},   {Types::FLAG2THEM, V3(L / 2, -W / 2, 0)},
                           {Types::GOAL1US, V3(-L / 2, G / 2, H)},    {Types::GOAL2US, V3(-L / 2, -G / 2, H)},
                           {Types::GOAL1THEM, V3(L / 2, G / 2, H)},   {Types::GOAL2THEM, V3(L / 2, -G / 2, H)},
                           {31, V3(0, 0, 0)}};
    for (Mark const &m : marks)
    {
      dovu::rf<dovu::ObjectInfo> o = new dovu::ObjectInfo(static_cast<Types::Object>(m.id), false, 0.045);
      d_landmarks.push_back(o);
      d_objects.push_back(o);
    }
    for (dovu::rf<dovu::ObjectInfo> const &o : d_objects)
      d_objectById[o->id] = o;
    for (Mark const &m : marks)
      setGlobalState(m.id, m.at);
    setPose(0, 0, 0);
  }

  void init() override {}
  void update() override {}

  Transform getLocalTransform() const override { return Transform::Identity(); }
  Transform getGlobalTransform() const override { return d_global; }

  V3 getForwardDirectionLocal() const override
  {
    V3 d = getTheirGoalLocal() - getOurGoalLocal();
    return d / d.norm();
  }
  V3 getGoalLineDirectionLocal() const override
  {
    V3 d = localPosition(dovu::Types::GOAL1US) - localPosition(dovu::Types::GOAL2US);
    d.z() = 0;
    return d / d.norm();
  }
  V3 getTheirGoalLocal() const override { return flat(toLocal(getTheirGoalGlobal())); }
  V3 getOurGoalLocal() const override { return flat(toLocal(getOurGoalGlobal())); }
  V3 getTheirGoalGlobal() const override { return V3(d_fieldLength / 2, 0, 0); }
  V3 getOurGoalGlobal() const override { return V3(-d_fieldLength / 2, 0, 0); }

  // ---- the agent ----

  /// The agent's torso at (x, y, height) facing `facing` (rad, 0 toward the
  /// opponents' goal), upright; its own record follows, and every record's
  /// local estimate is made afresh from its field estimate.
  void setPose(double x, double y, double facing, double height = standingHeight)
  {
    double const a = facing - M_PI / 2;
    d_global = Transform::Identity();
    d_global.topLeftCorner<3, 3>() << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1;
    d_global.topRightCorner<3, 1>() = V3(x, y, height);
    d_pose = V3(x, y, facing);
    setGlobalState(-1, V3(x, y, height));
    for (dovu::rf<dovu::ObjectInfo> const &o : d_objects)
      refreshLocal(o);
  }
  /// (x, y, facing) of the last setPose.
  V3 pose() const { return d_pose; }

  /// A field point in the local frame (library axes) at the current pose.
  V3 toLocal(V3 const &field) const
  {
    Eigen::Matrix3d const R = d_global.topLeftCorner<3, 3>();
    return R.transpose() * (field - d_global.topRightCorner<3, 1>());
  }
  /// A field direction (a velocity) in the local frame.
  V3 toLocalDirection(V3 const &field) const
  {
    return d_global.topLeftCorner<3, 3>().transpose() * field;
  }

  // ---- records ----

  /// The record of an object id (-1: the agent); throws for an id without one.
  dovu::rf<dovu::ObjectInfo> record(int id) const
  {
    dovu::rf<dovu::ObjectInfo> r = id == -1 ? dovu::rf<dovu::ObjectInfo>(d_me)
                                            : getObject(static_cast<dovu::Types::Object>(id));
    if (!r)
      throw std::invalid_argument("ScriptedLocalizer: no record of object " + std::to_string(id));
    return r;
  }
  /// The record of a ball or player id (-1: the agent).
  dovu::DynamicObjectInfo &dynamicRecord(int id) const
  {
    dovu::rf<dovu::ObjectInfo> r = record(id);
    if (!r->dynamic)
      throw std::invalid_argument("ScriptedLocalizer: object " + std::to_string(id) + " does not move");
    return static_cast<dovu::DynamicObjectInfo &>(*r);
  }

  /// Field estimate of an object; its local estimate follows from the pose.
  void place(int id, V3 const &position, V3 const &velocity = V3::Zero())
  {
    setGlobalState(id, position, velocity);
    refreshLocal(record(id));
  }
  /// place, and the object seen in the newest vision with a valid estimate.
  void see(int id, V3 const &position, V3 const &velocity = V3::Zero())
  {
    place(id, position, velocity);
    setVisible(id, true);
    if (record(id)->dynamic)
      setValid(id, true);
  }
  /// The field estimate alone, the local one left as it is.
  void setGlobalState(int id, V3 const &position, V3 const &velocity = V3::Zero())
  {
    record(id)->globalState->init(state(position, velocity), covariance());
  }
  /// The local estimate alone (library axes: x right, y forward, z up),
  /// kept until the next place of the object or setPose.
  void setLocalState(int id, V3 const &position, V3 const &velocity = V3::Zero())
  {
    record(id)->localState->init(state(position, velocity), covariance());
  }
  /// Any 6-D mean and covariance as the field estimate (NaN included).
  void setGlobalDistribution(int id, Eigen::VectorXd const &mean, Eigen::MatrixXd const &cov)
  {
    record(id)->globalState->init(mean, cov);
  }
  /// Any 6-D mean and covariance as the local estimate.
  void setLocalDistribution(int id, Eigen::VectorXd const &mean, Eigen::MatrixXd const &cov)
  {
    record(id)->localState->init(mean, cov);
  }
  void setVisible(int id, bool visible) { record(id)->visible = visible; }
  void setValid(int id, bool valid) { dynamicRecord(id).positionValid = valid; }
  /// Every object unseen and every moving object's estimate invalid.
  void forgetAll()
  {
    for (dovu::rf<dovu::ObjectInfo> o : d_objects)
    {
      o->visible = false;
      if (o->dynamic)
        static_cast<dovu::DynamicObjectInfo &>(*o).positionValid = false;
    }
  }

  /// First three entries of the record's local mean (library axes).
  V3 localPosition(int id) const { return record(id)->localState->getMean().head<3>(); }
  /// First three entries of the record's field-frame mean.
  V3 globalPosition(int id) const { return record(id)->globalState->getMean().head<3>(); }

private:
  static Eigen::VectorXd state(V3 const &p, V3 const &v)
  {
    Eigen::VectorXd s(6);
    s << p, v;
    return s;
  }
  static Eigen::MatrixXd covariance() { return scriptedVariance * Eigen::MatrixXd::Identity(6, 6); }
  static V3 flat(V3 v)
  {
    v.z() = 0;
    return v;
  }

  void refreshLocal(dovu::rf<dovu::ObjectInfo> o)
  {
    Eigen::VectorXd m = o->globalState->getMean();
    Eigen::MatrixXd P = o->globalState->getCovariance();
    Eigen::Matrix3d const Rt = d_global.topLeftCorner<3, 3>().transpose();
    P.topLeftCorner<3, 3>() = Rt * P.topLeftCorner<3, 3>() * Rt.transpose();
    P.bottomRightCorner<3, 3>() = Rt * P.bottomRightCorner<3, 3>() * Rt.transpose();
    P.topRightCorner<3, 3>().setZero();
    P.bottomLeftCorner<3, 3>().setZero();
    o->localState->init(state(toLocal(m.head<3>()), toLocalDirection(m.tail<3>())), P);
  }

  double d_fieldLength;
  Transform d_global = Transform::Identity();
  V3 d_pose = V3::Zero();
};

/// The library services a player layer reads, made afresh for each test
/// (construct one per test, e.g. as a fixture member) and removed again by
/// the destructor: the configuration (the project's, with `teammates` players
/// a side), the server link, the Cochlea, the world model, the body model
/// with the project's body, the Cerebellum, the clock, and a ScriptedLocalizer
/// as the Localizer. The joint command arrays and the accelerometer filter
/// start at zero.
class ScriptedWorld
{
public:
  explicit ScriptedWorld(int me = 1, int teammates = 11)
  {
    using namespace dovu;
    initParserTable();
    std::string conf = testpaths::source("conf/krasp3d.xml");
    if (teammates != 11)
      conf = writeConf(conf, teammates);
    Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf(conf)));
    Singleton<AgentSocketComm>::initialize();
    Singleton<Cochlea>::initialize();
    Singleton<WorldModel>::initialize();
    Singleton<Cochlea>::getInstance().setTeamName(teamName);
    Singleton<WorldModel>::getInstance().setTeamName(teamName);
    Singleton<Clock>::initialize<RC3DClock>();
    Singleton<Cerebellum>::initialize();
    AgentModel &model = Singleton<AgentModel>::initialize();
    model.setUnum(me);
    model.initBody();
    WorldModel &wm = Singleton<WorldModel>::getInstance();
    d_localizer = new ScriptedLocalizer(me, teammates, wm.getFieldLength(), wm.getFieldWidth(),
                                        wm.getGoalWidth(), wm.getGoalHeight());
    Singleton<Localizer>::install(std::unique_ptr<Localizer>(d_localizer));
    model.updatePosture(false, rf<BodyPart>(), false);
    KRASPAgentModel::resetFilteredAcceleration();
    std::fill(jointVelocityCommand, jointVelocityCommand + 22, 0.0);
    std::fill(lastJointVelocity, lastJointVelocity + 22, 0.0);
  }

  ~ScriptedWorld()
  {
    using namespace dovu;
    Singleton<Localizer>::destroy();
    Singleton<AgentModel>::destroy();
    Singleton<Cerebellum>::destroy();
    Singleton<Clock>::destroy();
    Singleton<WorldModel>::destroy();
    Singleton<Cochlea>::destroy();
    Singleton<AgentSocketComm>::destroy();
    Singleton<Conf>::destroy();
    if (!d_confFile.empty())
      std::remove(d_confFile.c_str());
  }

  ScriptedWorld(ScriptedWorld const &) = delete;
  ScriptedWorld &operator=(ScriptedWorld const &) = delete;

  /// The team name the world model and the Cochlea know.
  static constexpr char const *teamName = "KRASP";

  ScriptedLocalizer &localizer() { return *d_localizer; }
  dovu::WorldModel &worldModel() { return dovu::Singleton<dovu::WorldModel>::getInstance(); }
  dovu::AgentModel &body() { return dovu::Singleton<dovu::AgentModel>::getInstance(); }
  dovu::Cochlea &cochlea() { return dovu::Singleton<dovu::Cochlea>::getInstance(); }
  dovu::Cerebellum &cerebellum() { return dovu::Singleton<dovu::Cerebellum>::getInstance(); }

  /// Takes in a game-state message as the main loop does (Cochlea, clock,
  /// world model; the body model is left alone): clock time `now` (a new
  /// value each call), game time and the server's play mode text ("PlayOn",
  /// "KickOff_Left", ...) for a team playing on `side` ("left" or "right").
  /// A game time of 0 leaves the world model's game time as it was.
  void setGame(double now, double gameTime, std::string const &playMode = "PlayOn",
               std::string const &side = "left")
  {
    std::ostringstream s;
    s.precision(17);
    s << "(time (now " << now << "))(GS (unum 1) (team " << side << ") (t " << gameTime << ") (pm "
      << playMode << "))";
    perceive(s.str());
  }

  /// Takes in any server message text up to the world model.
  void perceive(std::string const &text) { testsupport::perceiveUpToWorldModel(text); }

  /// Sets a joint's measured angle (rad) given in the player layers' sign.
  void setJointAngle(int joint, double angle)
  {
    double const model = KRASPAgentModel::isSignFlipped(joint) ? -angle : angle;
    body().getJoint(static_cast<dovu::Types::Joint>(joint))->setAngle(model, 1.0);
  }
  /// Recomputes the body parts' transforms from the joint angles as they stand.
  void updatePosture() { body().updatePosture(false, dovu::rf<dovu::BodyPart>(), false); }

private:
  /// A copy of the project's configuration with another number of players.
  std::string writeConf(std::string const &source, int teammates)
  {
    std::ifstream in(source);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::string const key = "<numberofplayers>11</numberofplayers>";
    std::size_t const at = s.find(key);
    if (at == std::string::npos)
      throw std::runtime_error("ScriptedWorld: no numberofplayers in " + source);
    s.replace(at, key.size(), "<numberofplayers>" + std::to_string(teammates) + "</numberofplayers>");
    char name[] = "/tmp/krasp-scripted-XXXXXX";
    int const fd = mkstemp(name);
    if (fd < 0)
      throw std::runtime_error("ScriptedWorld: no temporary file");
    close(fd);
    d_confFile = name;
    std::ofstream(d_confFile) << s;
    return d_confFile;
  }

  ScriptedLocalizer *d_localizer = nullptr;
  std::string d_confFile;
};

} // namespace scripted
