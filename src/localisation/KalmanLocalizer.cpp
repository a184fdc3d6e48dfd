#include "localisation/KalmanLocalizer.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include <Eigen/Geometry>
#include <sigc++/functors/mem_fun.h>

#include "comm/AgentSocketComm.h"
#include "model/AgentModel.h"
#include "model/WorldModel.h"
#include "runtime/Singleton.h"

namespace dovu {

namespace {

const double pi = 3.141592653589793;
const double halfPi = 1.5707963267948966;
/// Radius of every player's record, metres.
const double playerRadius = 0.2;
/// Radius of the landmarks' records, metres.
const double landmarkRadius = 0.045;
/// The centre point has an object id without an enumerator.
const Types::Object centrePoint = static_cast<Types::Object>(31);

Localizer::Transform rotationAboutZ(double angle)
{
  Localizer::Transform t = Localizer::Transform::Identity();
  t.topLeftCorner<3, 3>() = Eigen::AngleAxisd(angle, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  return t;
}

Eigen::Vector3d localPosition(rf<ObjectInfo> const &object)
{
  Eigen::VectorXd m = object->localState->getMean();
  return Eigen::Vector3d(m(0), m(1), m(2));
}

} // namespace

Vector6d makeStateVector(Eigen::Vector3d const &position, Eigen::Vector3d const &velocity)
{
  Vector6d v;
  v << position, velocity;
  return v;
}

Eigen::Vector3d crossWithZ(Eigen::Vector3d const &v)
{
  return Eigen::Vector3d(v.y(), -v.x(), 0.0);
}

KalmanLocalizer::KalmanLocalizer() : d_newVision(false)
{
  WorldModel &world = SWorldModel::getInstance();
  double const ballRadius = world.getBallRadius();
  double const L = world.getFieldLength();
  double const W = world.getFieldWidth();
  double const G = world.getGoalWidth();
  double const H = world.getGoalHeight();
  int const N = world.getNumberOfPlayers();

  // Teammate ids are 1..11 and opponent ids follow at 12: more than eleven
  // players a side cannot be represented.
  if (N < 1 || N > 11)
    throw std::runtime_error("(KalmanLocalizer::KalmanLocalizer) Invalid number of players: " +
                             std::to_string(N) + " (must be 1 to 11)");
  // Every filter needs the agent's own record; without it the first update
  // would fail.
  int const unum = Singleton<AgentModel>::getInstance().getUnum();
  if (unum < 1 || unum > N)
    throw std::runtime_error("(KalmanLocalizer::KalmanLocalizer) Invalid own unum: " +
                             std::to_string(unum) + " (must be 1 to " + std::to_string(N) + ")");

  // The agent starts at the field's origin facing the opponents' goal: the
  // torso's forward axis (y) is the field's +x.
  d_globalTransform = Transform::Identity();
  d_globalTransform.topLeftCorner<3, 3>() << 0, 1, 0, -1, 0, 0, 0, 0, 1;
  d_orientation = Transform::Identity();
  d_orientation.topLeftCorner<3, 3>() = d_globalTransform.topLeftCorner<3, 3>();
  d_positionTransform = Transform::Identity();
  d_localTransform = Transform::Identity();

  d_ball = new DynamicObjectInfo(Types::BALL, ballRadius);
  d_objects.push_back(d_ball);

  for (unsigned u = 1; u <= 11; ++u)
    d_opponents.push_back(new PlayerInfo(Types::getOpponentWithUnum(u), playerRadius));
  for (unsigned u = 1; u <= static_cast<unsigned>(N); ++u)
    d_teamMates.push_back(new PlayerInfo(Types::getTeamMateWithUnum(u), playerRadius));

  d_players = d_teamMates;
  d_players.insert(d_players.end(), d_opponents.begin(), d_opponents.end());
  for (rf<PlayerInfo> const &player : d_players)
  {
    if (player->isMe)
      d_me = player;
    d_objects.push_back(player);
  }
  if (!d_me)
    throw std::runtime_error("(KalmanLocalizer::KalmanLocalizer) No record of the agent itself");

  d_flag1Us = new ObjectInfo(Types::FLAG1US, false, landmarkRadius);
  d_flag2Us = new ObjectInfo(Types::FLAG2US, false, landmarkRadius);
  d_flag1Them = new ObjectInfo(Types::FLAG1THEM, false, landmarkRadius);
  d_flag2Them = new ObjectInfo(Types::FLAG2THEM, false, landmarkRadius);
  d_goal1Us = new ObjectInfo(Types::GOAL1US, false, landmarkRadius);
  d_goal2Us = new ObjectInfo(Types::GOAL2US, false, landmarkRadius);
  d_goal1Them = new ObjectInfo(Types::GOAL1THEM, false, landmarkRadius);
  d_goal2Them = new ObjectInfo(Types::GOAL2THEM, false, landmarkRadius);
  d_centre = new ObjectInfo(centrePoint, false, landmarkRadius);
  d_landmarks = {d_flag1Us, d_flag2Us, d_flag1Them, d_flag2Them,
                 d_goal1Us, d_goal2Us, d_goal1Them, d_goal2Them, d_centre};

  d_objects.insert(d_objects.end(), d_landmarks.begin(), d_landmarks.end());
  for (rf<ObjectInfo> const &object : d_objects)
    d_objectById[object->id] = object;

  Eigen::Vector3d const positions[9] = {
    Eigen::Vector3d(-L / 2, W / 2, 0), Eigen::Vector3d(-L / 2, -W / 2, 0),
    Eigen::Vector3d(L / 2, W / 2, 0),  Eigen::Vector3d(L / 2, -W / 2, 0),
    Eigen::Vector3d(-L / 2, G / 2, H), Eigen::Vector3d(-L / 2, -G / 2, H),
    Eigen::Vector3d(L / 2, G / 2, H),  Eigen::Vector3d(L / 2, -G / 2, H),
    Eigen::Vector3d(0, 0, 0)};
  for (unsigned i = 0; i < d_landmarks.size(); ++i)
    d_landmarks[i]->globalState->init(makeStateVector(positions[i], Eigen::Vector3d::Zero()),
                                      Matrix6d::Identity());

  // b - a points along the field's +y.
  d_yAxisPairs = {{d_flag2Us, d_flag1Us}, {d_goal2Us, d_goal1Us},
                  {d_flag2Them, d_flag1Them}, {d_goal2Them, d_goal1Them}};
  // b - a points along the field's +x.
  d_xAxisPairs = {{d_flag1Us, d_flag1Them}, {d_flag2Us, d_flag2Them},
                  {d_goal1Us, d_goal1Them}, {d_goal2Us, d_goal2Them}};
  // Four landmarks of one goal line: (b - a) x (d - c) points along +x.
  d_xAxisCrossPairs = {
    {{d_flag1Us, d_goal1Us}, {d_flag1Us, d_goal2Us}},
    {{d_flag1Us, d_goal1Us}, {d_flag1Us, d_flag2Us}},
    {{d_flag1Us, d_goal2Us}, {d_flag1Us, d_flag2Us}},
    {{d_goal1Us, d_goal2Us}, {d_goal1Us, d_flag2Us}},
    {{d_flag1Them, d_goal1Them}, {d_flag1Them, d_goal2Them}},
    {{d_flag1Them, d_goal1Them}, {d_flag1Them, d_flag2Them}},
    {{d_flag1Them, d_goal2Them}, {d_flag1Them, d_flag2Them}},
    {{d_goal1Them, d_goal2Them}, {d_goal1Them, d_flag2Them}}};

  d_selfNoise = new NormalDistribution(6);
  d_ballNoise = new NormalDistribution(6);
  d_playerNoise = new NormalDistribution(6);
  d_measurement = new NormalDistribution(6);
}

KalmanLocalizer::~KalmanLocalizer()
{
  // The server connection may outlive us: never leave it a slot on a dead
  // object.
  d_beamConnection.disconnect();
  d_xAxisCrossPairs.clear();
  d_xAxisPairs.clear();
  d_yAxisPairs.clear();
}

void KalmanLocalizer::init()
{
  AgentSocketComm &comm = Singleton<AgentSocketComm>::getInstance();
  d_beamConnection.disconnect();
  // Bound through the base's virtual slot, so an override is what runs.
  d_beamConnection = comm.getBeamSignal().connect(
    sigc::mem_fun(*static_cast<Localizer *>(this), &Localizer::onBeam));
}

Eigen::Vector3d KalmanLocalizer::getTheirGoalLocal() const
{
  Eigen::Vector3d g = 0.5 * (localPosition(d_goal1Them) + localPosition(d_goal2Them));
  g.z() = 0.0;
  return g;
}

Eigen::Vector3d KalmanLocalizer::getOurGoalLocal() const
{
  Eigen::Vector3d g = 0.5 * (localPosition(d_goal1Us) + localPosition(d_goal2Us));
  g.z() = 0.0;
  return g;
}

Eigen::Vector3d KalmanLocalizer::getForwardDirectionLocal() const
{
  Eigen::Vector3d d = getTheirGoalLocal() - getOurGoalLocal();
  double n = d.norm();
  // Both goals at one point (before the first update): no direction.
  return n > 0.0 ? Eigen::Vector3d(d / n) : Eigen::Vector3d::Zero();
}

Eigen::Vector3d KalmanLocalizer::getGoalLineDirectionLocal() const
{
  Eigen::Vector3d p1 = localPosition(d_goal1Us);
  Eigen::Vector3d p2 = localPosition(d_goal2Us);
  Eigen::Vector3d d(p1.x() - p2.x(), p1.y() - p2.y(), 0.0);
  double n = d.norm();
  return n > 0.0 ? Eigen::Vector3d(d / n) : Eigen::Vector3d::Zero();
}

Eigen::Vector3d KalmanLocalizer::getTheirGoalGlobal() const
{
  return Eigen::Vector3d(SWorldModel::getInstance().getFieldLength() / 2, 0.0, 0.0);
}

Eigen::Vector3d KalmanLocalizer::getOurGoalGlobal() const
{
  return Eigen::Vector3d(-SWorldModel::getInstance().getFieldLength() / 2, 0.0, 0.0);
}

void KalmanLocalizer::addGlobalMeasurement(rf<DynamicObjectInfo> const &object,
                                           rf<Distribution> const &measurement)
{
  if (!object || !measurement)
  {
    std::cout << "(KalmanLocalizer::addGlobalMeasurement) Null measurement" << std::endl;
    return;
  }
  // A measurement the estimate cannot take (not finite, or a singular sum)
  // leaves the object as it was.
  if ((*object).globalState->fuse(measurement))
    (*object).positionValid = true;
  else
    std::cerr << "(KalmanLocalizer::addGlobalMeasurement) Measurement rejected" << std::endl;
}

void KalmanLocalizer::onBeam(rf<BeamEvent> event)
{
  d_orientation = rotationAboutZ(event->angle / 180.0 * pi - halfPi);
  d_me->globalState->init(makeStateVector(Eigen::Vector3d(event->x, event->y, 0.35),
                                          Eigen::Vector3d::Zero()),
                          Matrix6d::Identity());
  d_ball->globalState->init(Vector6d::Zero(), Matrix6d::Identity());
}

} // namespace dovu
