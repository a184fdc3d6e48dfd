#pragma once
// A small world for the localiser's tests: the singletons it reads, filled
// from server messages written in the tests, and a localiser whose inner
// state the tests may look at.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <unistd.h>

#include "comm/AgentSocketComm.h"
#include "localisation/KalmanLocalizer.h"
#include "model/AgentModel.h"
#include "model/BodyPart.h"
#include "model/Geometry.h"
#include "model/WorldModel.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/Conf.h"
#include "runtime/RC3DClock.h"
#include "runtime/Singleton.h"
#include "support/MessageText.h"
#include "support/TestPaths.h"

namespace loctest {

using namespace dovu;

const double degree = 3.141592653589793 / 180.0;
const std::string ourTeam = "krasp";

/// Opens the localiser's inner state to the tests.
class ProbeLocalizer : public KalmanLocalizer
{
public:
  using KalmanLocalizer::d_globalTransform;
  using KalmanLocalizer::d_localTransform;
  using KalmanLocalizer::d_newVision;
  using KalmanLocalizer::d_objectById;
  using KalmanLocalizer::d_orientation;
  using KalmanLocalizer::d_positionTransform;
  using KalmanLocalizer::d_xAxisCrossPairs;
  using KalmanLocalizer::d_xAxisPairs;
  using KalmanLocalizer::d_yAxisPairs;
};

/// A polar sighting "(pol r h v)" with the angles in degrees.
inline std::string pol(Eigen::Vector3d const &polar)
{
  std::ostringstream s;
  s.precision(10);
  s << "(pol " << polar(0) << " " << polar(1) / degree << " " << polar(2) / degree << ")";
  return s.str();
}

inline Eigen::Vector3d vec(double x, double y, double z) { return Eigen::Vector3d(x, y, z); }

inline Vector6d state(double x, double y, double z, double vx, double vy, double vz)
{
  Vector6d s;
  s << x, y, z, vx, vy, vz;
  return s;
}

inline Eigen::Vector3d positionOf(rf<Distribution> const &d)
{
  Eigen::VectorXd m = d->getMean();
  return m.head<3>();
}

inline bool finite(rf<Distribution> const &d)
{
  return d->getMean().allFinite() && d->getCovariance().allFinite();
}

/// Empty when the localiser's transforms and every object's state estimates
/// are numbers; otherwise names the first that is not.
inline std::string nonFiniteEstimate(KalmanLocalizer const &loc)
{
  if (!loc.getGlobalTransform().allFinite())
    return "global transform";
  if (!loc.getLocalTransform().allFinite())
    return "local transform";
  for (rf<ObjectInfo> const &o : loc.getObjects())
    if (!finite(o->globalState) || !finite(o->localState))
      return o->name;
  return std::string();
}

/// The torso-to-field rotation of an upright agent facing `yaw` (0 along +x).
inline Eigen::Matrix3d uprightFacing(double yaw)
{
  Eigen::Matrix3d r;
  double a = yaw - 3.141592653589793 / 2;
  r << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1;
  return r;
}

/// The singletons the localiser reads, made afresh for every test.
class World
{
public:
  /// Eleven players a side come with the robot's configured body (its head
  /// is the camera); any other number of players comes without a body, for
  /// tests that do not take in messages.
  explicit World(int unum = 1, int players = 11)
  {
    initParserTable();
    std::string conf = testpaths::source("conf/krasp3d.xml");
    if (players != 11)
    {
      char name[] = "/tmp/krasp-localizer-XXXXXX";
      int fd = mkstemp(name);
      if (fd >= 0)
        close(fd);
      d_confFile = name;
      std::ofstream out(d_confFile);
      out << "<conf><parameters><numberofplayers>" << players << "</numberofplayers></parameters></conf>\n";
      conf = d_confFile;
    }
    Singleton<Conf>::install(std::unique_ptr<Conf>(new Conf(conf)));
    Singleton<AgentSocketComm>::initialize();
    Singleton<WorldModel>::initialize();
    Singleton<Cochlea>::initialize();
    Singleton<Cochlea>::getInstance().setTeamName(ourTeam);
    Singleton<WorldModel>::getInstance().setTeamName(ourTeam);
    Singleton<Clock>::initialize<RC3DClock>();
    Singleton<AgentModel>::initialize();
    AgentModel &body = Singleton<AgentModel>::getInstance();
    body.setUnum(unum);
    if (players == 11)
    {
      body.initBody();
      // The posture with every joint at 0, as start-up has it before the
      // localiser's first update.
      body.updatePosture(false, rf<BodyPart>(), true);
    }
  }

  ~World()
  {
    Singleton<Localizer>::destroy();
    Singleton<AgentModel>::destroy();
    Singleton<Clock>::destroy();
    Singleton<Cochlea>::destroy();
    Singleton<WorldModel>::destroy();
    Singleton<AgentSocketComm>::destroy();
    Singleton<Conf>::destroy();
    if (!d_confFile.empty())
      std::remove(d_confFile.c_str());
  }

  /// A new localiser, installed as the singleton (the body model's fall
  /// classification reads it).
  ProbeLocalizer &makeLocalizer()
  {
    ProbeLocalizer *loc = new ProbeLocalizer;
    Singleton<Localizer>::install(std::unique_ptr<Localizer>(loc));
    return *loc;
  }

  /// Takes in one message as the main loop does, up to the body model.
  void perceive(std::string const &text)
  {
    testsupport::perceiveUpToWorldModel(text);
    Singleton<AgentModel>::getInstance().update();
  }

private:
  std::string d_confFile;
};

/// One server message, written the way the server does.
class Message
{
public:
  Message(double now, std::string const &playMode = "PlayOn", std::string const &side = "left")
    : d_now(now), d_playMode(playMode), d_side(side)
  {
  }

  Message &gyro(Eigen::Vector3d const &degreesPerSecond)
  {
    std::ostringstream s;
    s << "(GYR (n torso) (rt " << degreesPerSecond(0) << " " << degreesPerSecond(1) << " "
      << degreesPerSecond(2) << "))";
    d_gyro = s.str();
    return *this;
  }

  /// A flag, goal post or the ball ("F1L", "G2R", "B") at a polar place.
  Message &see(std::string const &name, Eigen::Vector3d const &polar)
  {
    d_seen.push_back("(" + name + " " + pol(polar) + ")");
    return *this;
  }

  /// A player: its head and any limbs ("lfoot", "rlowerarm", ...).
  Message &player(std::string const &team, int number, Eigen::Vector3d const &head,
                  std::vector<std::pair<std::string, Eigen::Vector3d>> const &limbs = {})
  {
    std::ostringstream s;
    s << "(P (team " << team << ") (id " << number << ") (head " << pol(head) << ")";
    for (auto const &limb : limbs)
      s << " (" << limb.first << " " << pol(limb.second) << ")";
    s << ")";
    d_seen.push_back(s.str());
    return *this;
  }

  /// A field line between two polar end points.
  Message &line(Eigen::Vector3d const &from, Eigen::Vector3d const &to)
  {
    d_seen.push_back("(L " + pol(from) + " " + pol(to) + ")");
    return *this;
  }

  /// No vision in this message.
  Message &blind()
  {
    d_blind = true;
    return *this;
  }

  std::string text() const
  {
    std::ostringstream s;
    s.precision(10);
    s << "(time (now " << d_now << "))(GS (unum 1) (team " << d_side << ") (t 0) (pm " << d_playMode << "))"
      << d_gyro;
    if (!d_blind)
    {
      s << "(See";
      for (std::string const &seen : d_seen)
        s << " " << seen;
      s << ")";
    }
    return s.str();
  }

private:
  double d_now;
  std::string d_playMode;
  std::string d_side;
  std::string d_gyro = "(GYR (n torso) (rt 0 0 0))";
  std::vector<std::string> d_seen;
  bool d_blind = false;
};

/// The camera: the head's pose in the torso frame (the torso without a body).
inline Eigen::Matrix4d camera()
{
  rf<BodyPart> head = Singleton<AgentModel>::getInstance().getBodyPart(Types::HEAD);
  return head ? head->getTransform() : Eigen::Matrix4d::Identity();
}

/// Where the agent measures a polar sighting, torso frame.
inline Eigen::Vector3d measured(Eigen::Vector3d const &polar)
{
  Eigen::Vector3d p = polarToCartesian(polar);
  Eigen::Vector4d h = camera() * Eigen::Vector4d(p.x(), p.y(), p.z(), 1.0);
  return h.head<3>() / h(3);
}

/// The polar sighting of a field point by an upright agent (torso centre at
/// `position`, facing `yaw`) through its camera.
inline Eigen::Vector3d sightOf(Eigen::Vector3d const &field, Eigen::Vector3d const &position, double yaw)
{
  Eigen::Vector3d torso = uprightFacing(yaw).transpose() * (field - position);
  Eigen::Matrix4d c = camera();
  Eigen::Vector3d inCamera = c.topLeftCorner<3, 3>().transpose() * (torso - c.block<3, 1>(0, 3));
  return cartesianToPolar(inCamera);
}

} // namespace loctest
