#pragma once
// A small world for the team-message, ball-chaser and formation tests: the
// player layers' base services (see tests/agent/AgentControlFixture.h) with
// a localiser whose estimates the test places directly, the game time and
// play mode set as a game-state message would, and texts heard as the
// server delivers them.
//
// The agent stands upright with its torso at field height 0, so a field
// point and its player-axes position differ only by the pose.
#include "agent/AgentControlFixture.h"
#include "localisation/Localizer.h"
#include "localisation/PlayerInfo.h"
#include "model/Types.h"
#include "model/WorldModel.h"
#include "perception/Cochlea.h"
#include "support/MessageText.h"

#include <Eigen/Core>
#include <Eigen/LU>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace teamtest {

/// A localiser without filters: the ball and every player (teammates and
/// opponents 1 to 11) at the places the test gives.
class PlacedLocalizer : public dovu::Localizer
{
public:
  explicit PlacedLocalizer(int me)
  {
    using dovu::Types;
    d_ball = new dovu::DynamicObjectInfo(Types::BALL, 0.042);
    d_objects.push_back(d_ball);
    for (int u = 1; u <= 11; ++u)
      d_teamMates.push_back(new dovu::PlayerInfo(Types::getTeamMateWithUnum(u), 0.2));
    for (int u = 1; u <= 11; ++u)
      d_opponents.push_back(new dovu::PlayerInfo(Types::getOpponentWithUnum(u), 0.2));
    d_players = d_teamMates;
    d_players.insert(d_players.end(), d_opponents.begin(), d_opponents.end());
    for (dovu::rf<dovu::PlayerInfo> const &p : d_players)
      d_objects.push_back(p);
    for (dovu::rf<dovu::ObjectInfo> const &o : d_objects)
      d_objectById[o->id] = o;
    // Everybody far away and untracked until placed.
    for (dovu::rf<dovu::ObjectInfo> const &o : d_objects)
      setGlobal(o, Eigen::Vector3d(100, 100, 0));
    setMe(me);
  }

  void init() override {}
  void update() override {}
  Transform getLocalTransform() const override { return Transform::Identity(); }
  Transform getGlobalTransform() const override { return d_global; }
  Eigen::Vector3d getForwardDirectionLocal() const override { return Eigen::Vector3d(0, 1, 0); }
  Eigen::Vector3d getGoalLineDirectionLocal() const override { return Eigen::Vector3d(1, 0, 0); }
  Eigen::Vector3d getTheirGoalLocal() const override { return Eigen::Vector3d::Zero(); }
  Eigen::Vector3d getOurGoalLocal() const override { return Eigen::Vector3d::Zero(); }
  Eigen::Vector3d getTheirGoalGlobal() const override { return Eigen::Vector3d(15, 0, 0); }
  Eigen::Vector3d getOurGoalGlobal() const override { return Eigen::Vector3d(-15, 0, 0); }

  /// The agent is the teammate with this number (its record is getMe()).
  void setMe(int unum) { d_me = d_teamMates[unum - 1]; }

  /// The agent at field (x, y) facing `facing` (rad); every local estimate follows.
  void setPose(double x, double y, double facing)
  {
    double const a = facing - M_PI / 2;
    d_global = Transform::Identity();
    d_global.topLeftCorner<3, 3>() << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1;
    d_global.topRightCorner<3, 1>() = Eigen::Vector3d(x, y, 0);
    setGlobal(d_me, Eigen::Vector3d(x, y, 0));
    for (dovu::rf<dovu::ObjectInfo> const &o : d_objects)
      setGlobal(o, position(o));
  }

  /// Object id (the ball, a player; -1 the agent) at a field point, tracked.
  void place(int id, double x, double y, double z = 0)
  {
    if (id == -1)
    {
      setPose(x, y, facing());
      return;
    }
    setGlobal(d_objectById[id], Eigen::Vector3d(x, y, z));
    if (auto *d = dynamic_cast<dovu::DynamicObjectInfo *>(&*d_objectById[id]))
      d->positionValid = true;
  }

private:
  double facing() const { return std::atan2(d_global(1, 1), d_global(0, 1)); }

  static Eigen::Vector3d position(dovu::rf<dovu::ObjectInfo> const &o)
  {
    return o->globalState->getMean().head<3>();
  }

  void setGlobal(dovu::rf<dovu::ObjectInfo> o, Eigen::Vector3d const &at)
  {
    Eigen::VectorXd state = Eigen::VectorXd::Zero(6);
    state.head<3>() = at;
    o->globalState->init(state, Eigen::MatrixXd::Identity(6, 6) * 0.01);
    Eigen::Vector4d local = d_global.inverse() * Eigen::Vector4d(at.x(), at.y(), at.z(), 1);
    Eigen::VectorXd localState = Eigen::VectorXd::Zero(6);
    localState.head<3>() = local.head<3>();
    o->localState->init(localState, Eigen::MatrixXd::Identity(6, 6) * 0.01);
  }

  Transform d_global = Transform::Identity();
};

/// The base services, a placed localiser with the agent as player `me`, and
/// the game clock.
class TeamWorldTest : public PlayerBodyTest
{
protected:
  void SetUp() override
  {
    PlayerBodyTest::SetUp();
    auto loc = std::make_unique<PlacedLocalizer>(5);
    d_localizer = loc.get();
    dovu::Singleton<dovu::Localizer>::install(std::move(loc));
    localizer().setPose(0, 0, 0);
  }

  PlacedLocalizer &localizer() { return *d_localizer; }
  dovu::WorldModel &worldModel() { return dovu::Singleton<dovu::WorldModel>::getInstance(); }

  /// Game time (not 0: a game-state message never sets it back to 0) and
  /// play mode as the world model takes them from a message.
  void setGame(double gameTime, int playMode = dovu::Types::PLAY_ON)
  {
    cochlea().setInfo(dovu::Cochlea::iGameTime, Eigen::Vector4d(gameTime, 0, 0, 0), gameTime);
    cochlea().setInfo(dovu::Cochlea::iPlayMode, Eigen::Vector4d(playMode, 0, 0, 0), gameTime);
    worldModel().updateGameState();
  }

  /// The texts (without spaces or brackets) heard in a message at this game time.
  void hearAt(double gameTime, std::vector<std::string> const &texts, int playMode = dovu::Types::PLAY_ON)
  {
    std::string message;
    for (std::string const &t : texts)
      message += "(hear 1.0 30 " + t + ")";
    if (message.empty())
      message = "(time (now 1.0))";
    cochlea().update(testsupport::parseMessage(message));
    setGame(gameTime, playMode);
  }

private:
  PlacedLocalizer *d_localizer = nullptr;
};

} // namespace teamtest
