// The real executables playing against a relay test server that simulates
// a simple body (joints turn at their commanded speeds), keeps each robot
// standing where the test puts it, shows it the flags, the goal posts and
// the ball, and relays what each one says to its teammates: the kick-off
// beams and stance, the say slots, a team agreeing on one ball chaser,
// getting up after a fall, and our kick-off taken with the strong kick by a
// player that walks on its own legs.

#include "AgentProcess.h"

#include "support/KinematicWalk.h"
#include "support/RelayServer.h"
#include "support/SceneMessage.h"
#include "support/SimBody.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::KinematicWalk;
using testsupport::RelayServer;
using testsupport::SceneSpec;
using testsupport::SimBody;

namespace {

char const *const team = "krasp3d";
/// The head's pan command while scanning, as the wire carries it.
constexpr double scanSpeed = 6.1;
/// Steps before the first think: two scene cycles, the player-number cycle,
/// then the agent's quiet passes; this leaves a few to spare.
constexpr int warmUp = 56;

/// A scripted game for several agents: each robot stands where the test
/// places it (a beam moves it), its joints follow its commands, and the
/// test decides the play mode, the times, the ball and the accelerometer.
class Game
{
public:
  struct Robot
  {
    SceneSpec scene;
    SimBody body;
    /// One entry per frame the agent sent: the head pan speed it left
    /// commanded (deg/s), and whether the frame held joint commands.
    std::vector<double> headSpeed;
    /// The largest leg joint speed left commanded after each frame, rad/s.
    std::vector<double> legSpeed;
    std::vector<bool> thinking;
    std::vector<std::string> frames;
    /// The relay's step at which each frame arrived: it answers the
    /// message of the step before.
    std::vector<int> frameSteps;
    /// Set by walkOnLegs: the legs carry the robot over the field.
    bool onLegs = false;
    KinematicWalk walker;
    /// With onLegs, the torso's field pose (x, y, facing) after each frame.
    std::vector<std::array<double, 3>> poses;
    /// Every leg joint's speed left commanded after each frame, rad/s, by effector.
    std::vector<std::map<std::string, double>> legSpeeds;
  };

  /// Places the agent with this number before the game starts.
  void place(int unum, double x, double y, double facing = 0)
  {
    Robot &r = d_robots[unum];
    r.scene.x = x;
    r.scene.y = y;
    r.scene.facing = facing;
  }

  /// From now on the robot moves as its grounded foot carries it (as if it
  /// never slipped) rather than standing where it is put, sees through the
  /// camera in its head, and its gyro reports its turns.
  void walkOnLegs(int unum)
  {
    Robot &r = d_robots[unum];
    r.onLegs = true;
    r.scene.cameraOnHead = true;
    r.scene.viewHalfAngle = 60; // the server's restricted vision: 120 degrees both ways
    r.walker.place(r.scene.x, r.scene.y, r.scene.facing);
  }

  /// The test's say on each step: play mode, game time, ball, accelerometer.
  std::function<void(int unum, int step, SceneSpec &)> script = [](int, int, SceneSpec &) {};

  std::string message(int unum, int step)
  {
    std::lock_guard<std::mutex> lock(d_mutex);
    SceneSpec s;
    if (unum != 0)
    {
      Robot &r = d_robots[unum];
      s = r.scene;
      s.jointDegrees = r.body.angles();
      s.reportUnum = unum; // the agent asked for it; the server confirms it
    }
    s.time = 0.02 * (step + 1);
    s.vision = step % 3 == 0;
    script(unum, step, s);
    return testsupport::sceneMessage(s);
  }

  void frame(int unum, int step, std::string const &payload)
  {
    std::lock_guard<std::mutex> lock(d_mutex);
    if (unum == 0)
      return;
    Robot &r = d_robots[unum];
    // Frames before the agent named its number are not known as its own:
    // pad, so that a frame's index is the step it arrived at.
    while (static_cast<int>(r.frames.size()) < step)
    {
      r.frames.emplace_back();
      r.frameSteps.push_back(static_cast<int>(r.frameSteps.size()));
      r.headSpeed.push_back(0);
      r.legSpeed.push_back(0);
      r.legSpeeds.emplace_back();
      r.poses.push_back({r.scene.x, r.scene.y, r.scene.facing});
      r.thinking.push_back(false);
    }
    // As on the server, a command turns the joints from the next cycle on:
    // the perception the agent gets next reflects the commands before it.
    r.body.step();
    if (r.onLegs)
    {
      r.walker.update(r.body.angles());
      r.scene.x = r.walker.x();
      r.scene.y = r.walker.y();
      r.scene.facing = r.walker.facing();
      r.scene.torsoHeight = r.walker.torsoHeight();
      r.scene.gyroZ = r.walker.lastTurn() / 0.02 * 180 / M_PI;
    }
    r.body.command(payload);
    r.frames.push_back(payload);
    r.frameSteps.push_back(step);
    r.headSpeed.push_back(r.body.speed("he1"));
    double legs = 0;
    std::map<std::string, double> speeds;
    for (char const *leg : {"lle1", "lle2", "lle3", "lle4", "lle5", "lle6", "rle1", "rle2", "rle3", "rle4", "rle5", "rle6"})
    {
      speeds[leg] = r.body.speed(leg);
      legs = std::max(legs, std::fabs(r.body.speed(leg)));
    }
    r.legSpeed.push_back(legs);
    r.legSpeeds.push_back(speeds);
    r.thinking.push_back(payload.find("(he1 ") != std::string::npos ||
                         payload.find("(lle1 ") != std::string::npos ||
                         (!r.thinking.empty() && r.thinking.back()));
    double bx, by, bf;
    std::size_t at = payload.find("(beam ");
    if (at != std::string::npos && std::sscanf(payload.c_str() + at, "(beam %lf %lf %lf)", &bx, &by, &bf) == 3)
    {
      r.scene.x = bx;
      r.scene.y = by;
      r.scene.facing = bf * M_PI / 180;
      if (r.onLegs)
        r.walker.place(r.scene.x, r.scene.y, r.scene.facing);
    }
    r.poses.push_back({r.scene.x, r.scene.y, r.scene.facing});
  }

  Robot &robot(int unum) { return d_robots[unum]; }

  /// Runs the agents against the relay for `steps` steps; returns what
  /// each process printed and how it ended.
  std::map<int, e2e::AgentRun> play(char const *exe, int steps, std::function<void(RelayServer &, int)> atStep = {})
  {
    RelayServer::Options o;
    o.team = team;
    o.stepTimeoutMs = 4000;
    o.onFrame = [this](int unum, int step, std::string const &payload) {
      frame(unum, step, payload);
    };
    std::vector<int> unums;
    for (auto const &r : d_robots)
      unums.push_back(r.first);
    RelayServer *relayPtr = nullptr;
    RelayServer relay(static_cast<int>(unums.size()), steps,
                      [this, &atStep, &relayPtr](int unum, int step) {
                        if (atStep && relayPtr && unum == firstUnum())
                          atStep(*relayPtr, step);
                        return message(unum, step);
                      },
                      o);
    relayPtr = &relay;
    relay.start();
    std::map<int, e2e::AgentRun> runs;
    std::mutex runsMutex;
    std::vector<std::thread> agents;
    for (int unum : unums)
      agents.emplace_back([&, unum] {
        std::vector<std::string> args = {"--host=127.0.0.1", "--port=" + std::to_string(relay.port()),
                                         "--team=" + std::string(team), "--unum=" + std::to_string(unum),
                                         "--conf=" + testpaths::source("conf/krasp3d.xml")};
        e2e::AgentRun run = e2e::runAgent(exe, args, 120000);
        std::lock_guard<std::mutex> lock(runsMutex);
        runs[unum] = run;
      });
    for (std::thread &t : agents)
      t.join();
    EXPECT_TRUE(relay.waitDone(10000));
    EXPECT_EQ("", relay.error());
    return runs;
  }

private:
  int firstUnum() const { return d_robots.begin()->first; }

  std::mutex d_mutex;
  std::map<int, Robot> d_robots;
};

/// The index of the first frame that carried the agent's think.
int firstThink(Game::Robot const &r)
{
  for (std::size_t i = 0; i < r.thinking.size(); ++i)
    if (r.thinking[i])
      return static_cast<int>(i);
  return -1;
}

bool scanning(double headSpeed) { return std::fabs(headSpeed) > scanSpeed; }

/// The say slot of a game time, computed as the agent's team does.
int slotOf(double gameTime)
{
  long k = static_cast<long>(100 * gameTime + 0.5);
  if (k % 2)
    ++k;
  return static_cast<int>(k % 44);
}

std::string said(std::string const &frame)
{
  std::vector<std::string> texts = RelayServer::saidTexts(frame);
  return texts.empty() ? std::string() : texts.front();
}

/// The legs at rest: the walk has stopped and nothing else drives them.
bool legsAtRest(std::map<std::string, double> const &speeds)
{
  if (speeds.empty())
    return false;
  for (auto const &joint : speeds)
    if (joint.second != 0)
      return false;
  return true;
}

/// The kicking leg (-1 left, +1 right) when the speeds left commanded are the
/// strong kick's wind-up: the kicking leg's hip, knee and ankle pitch at
/// 200, 300 and 300 degrees per second and the supporting leg's hip and
/// ankle pitch at 25 and 40, in those proportions and signs (both legs'
/// pitches share the server's signs); 0 otherwise. No walk or other skill
/// of the player commands this.
int strongKickWindUp(std::map<std::string, double> const &speeds)
{
  if (speeds.empty())
    return 0;
  for (int side : {-1, 1})
  {
    char const *kick = side < 0 ? "lle" : "rle";
    char const *stand = side < 0 ? "rle" : "lle";
    auto at = [&speeds](char const *leg, int joint) { return speeds.at(leg + std::to_string(joint)); };
    double const unit = at(kick, 3) / 200; // one degree per second on the wire
    if (!(unit > 0.9 * M_PI / 180 && unit < 1.1 * M_PI / 180))
      continue;
    auto near = [unit](double v, double degrees) { return std::fabs(v - degrees * unit) < 0.01 * std::fabs(degrees * unit); };
    if (near(at(kick, 4), -300) && near(at(kick, 5), -300) && near(at(stand, 3), -25) && near(at(stand, 5), 40))
      return side;
  }
  return 0;
}

/// Leg joints commanded at the joint speed limit: the kick's swing.
int legsAtFullSpeed(std::map<std::string, double> const &speeds)
{
  int n = 0;
  for (auto const &joint : speeds)
    n += std::fabs(joint.second) > 6.0;
  return n;
}

class PlayEndToEnd : public ::testing::TestWithParam<char const *>
{
protected:
  bool alt() const { return std::string(GetParam()).find("-alt") != std::string::npos; }
};

struct Place
{
  double x, y, facing;
};

} // namespace

TEST_P(PlayEndToEnd, BeforeKickOffEveryPlayerBeamsToItsPlaceStandsStillAndRaisesItsArms)
{
  // Main build on a 30 m field, then the alternate build's own five places.
  Place places[12] = {{0, 0, 0},           {-14.5, 0, 0}, {-11.5, 0.3, 0}, {-10.5, 3, 0},
                      {-10.5, -3, 0},      {-6.5, 0.5, 0}, {-8.5, -0.5, 0}, {-4, -0.3, 0},
                      {-3, 2.5, 0},        {-3, -2.5, 0}, {-7, 0, 0},       {-1.509, -0.058, 0}};
  if (alt())
  {
    places[10] = {-3, 0, 0};
    places[11] = {-0.18686699307846907, -0.1101168783511928, 14.999999999999998};
  }
  Game game;
  for (int unum = 1; unum <= 11; ++unum)
    game.place(unum, -1.0 * unum, -8.0); // anywhere: the beam moves it
  game.script = [](int, int, SceneSpec &s) { s.playMode = "BeforeKickOff"; };
  int const steps = warmUp + 60;
  std::map<int, e2e::AgentRun> runs = game.play(GetParam(), steps);

  for (int unum = 1; unum <= 11; ++unum)
  {
    SCOPED_TRACE(unum);
    Game::Robot &r = game.robot(unum);
    EXPECT_TRUE(runs[unum].exited) << runs[unum].err;
    int const first = firstThink(r);
    ASSERT_GE(first, 0);
    ASSERT_GT(static_cast<int>(r.frames.size()), first + 50);
    for (std::size_t i = first; i < r.frames.size(); ++i)
    {
      std::string const &f = r.frames[i];
      std::size_t const at = f.find("(beam ");
      ASSERT_NE(std::string::npos, at) << "frame " << i << ": " << f.substr(0, 200);
      EXPECT_EQ(std::string::npos, f.find("(beam ", at + 1)) << "two beams in frame " << i;
      double x, y, facing;
      ASSERT_EQ(3, std::sscanf(f.c_str() + at, "(beam %lf %lf %lf)", &x, &y, &facing));
      // The wire carries five significant digits.
      EXPECT_NEAR(places[unum].x, x, 1e-3);
      EXPECT_NEAR(places[unum].y, y, 1e-4);
      EXPECT_NEAR(places[unum].facing, facing, 1e-3);
    }
    // The legs move to the stand pose after the walk reset of the first
    // think, then stand still from 0.2 s later (one cycle to spare for the
    // last command) to the end.
    double moving = 0;
    for (int i = first; i < first + 10; ++i)
      moving = std::max(moving, r.legSpeed[i]);
    EXPECT_GT(moving, 0.0);
    for (std::size_t i = first + 11; i < r.legSpeed.size(); ++i)
      EXPECT_NEAR(0.0, r.legSpeed[i], 1e-9) << "frame " << i;
    // Both shoulder pitches have gone to 90 degrees (the server's sign of
    // both is the opposite of the player layers').
    EXPECT_NEAR(-90.0, r.body.angle("laj1"), 1.0);
    EXPECT_NEAR(-90.0, r.body.angle("raj1"), 1.0);
  }
}

TEST_P(PlayEndToEnd, EachPlayerSaysItsTwentyCharacterMessageInItsOwnSlot)
{
  Game game;
  game.place(3, -10.5, 3);
  game.place(11, -1.5, 0);
  double const start = 10.0;
  game.script = [start](int, int step, SceneSpec &s) {
    s.playMode = "PlayOn";
    s.gameTime = start + 0.02 * step;
    s.ballX = 0;
    s.ballY = 0;
  };
  int const steps = warmUp + 60; // more than a second of play
  game.play(GetParam(), steps);

  for (int unum : {3, 11})
  {
    SCOPED_TRACE(unum);
    Game::Robot &r = game.robot(unum);
    int const first = firstThink(r);
    ASSERT_GE(first, 0);
    int const slot = unum == 11 ? 0 : 4 * unum;
    int sayings = 0;
    // Frame i answers the message of step i - 1.
    for (std::size_t i = first; i < r.frames.size(); ++i)
    {
      double const gameTime = start + 0.02 * (r.frameSteps[i] - 1);
      std::string const text = said(r.frames[i]);
      char time[16];
      std::snprintf(time, sizeof time, "%.2f", gameTime);
      if (slotOf(std::atof(time)) == slot)
      {
        ++sayings;
        EXPECT_EQ(20u, text.size()) << "frame " << i << " at " << time << ": '" << text << "'";
        EXPECT_EQ(0u, text.find("KR")) << text;
      }
      else
        EXPECT_EQ("", text) << "frame " << i << " at " << time;
    }
    EXPECT_GE(sayings, 2);
  }
}

TEST_P(PlayEndToEnd, TheTeamAgreesOnTheCheapestChaserAndReplacesItWhenItFallsSilent)
{
  Game game;
  // Standing near their kick-off places, all facing the opponents' goal;
  // the ball lies 0.5 m in front of player 5, 2.5 m in front of player 2 and
  // much farther from the others: the costs stay in this order whatever
  // penalties (detours) the players add.
  game.place(2, -8.5, 0.3);
  game.place(3, -10.5, 3);
  game.place(4, -10.5, -3);
  game.place(5, -6.5, 0.5);
  game.script = [](int, int step, SceneSpec &s) {
    s.playMode = "PlayOn";
    s.gameTime = 20.0 + 0.02 * step;
    s.ballX = -6.0;
    s.ballY = 0.5;
  };
  int const muteAt = warmUp + 120;
  int const steps = muteAt + 200; // four seconds after player 5 falls silent
  game.play(GetParam(), steps, [muteAt](RelayServer &relay, int step) {
    if (step == muteAt)
      relay.mute(5);
  });

  // A positional role scans with the head at full pan speed in every cycle;
  // the ball chaser tracks the ball, which it does at other speeds.
  auto chasesIn = [&game](int unum, int from, int to) {
    Game::Robot &r = game.robot(unum);
    int tracking = 0;
    for (int i = from; i < to && i < static_cast<int>(r.headSpeed.size()); ++i)
      tracking += !scanning(r.headSpeed[i]);
    return tracking;
  };
  int const before = muteAt - 40, after = steps - 40;
  EXPECT_GT(chasesIn(5, before, muteAt), 20) << "player 5 should chase";
  for (int unum : {2, 3, 4})
    EXPECT_EQ(0, chasesIn(unum, before, muteAt)) << "player " << unum << " should keep its place";
  EXPECT_GT(chasesIn(2, after, steps), 20) << "player 2 should chase once 5 is silent";
  for (int unum : {3, 4})
    EXPECT_EQ(0, chasesIn(unum, after, steps)) << "player " << unum << " should keep its place";
}

TEST_P(PlayEndToEnd, AFallenPlayerGetsUpAndPlaysItsRoleAgain)
{
  Game game;
  game.place(1, -14.5, 0);
  game.place(4, -10.5, -3);
  int const fallAt = warmUp + 20, standAt = fallAt + 70;
  game.script = [fallAt, standAt](int, int step, SceneSpec &s) {
    s.playMode = "PlayOn";
    s.gameTime = 30.0 + 0.02 * step;
    // The ball lies near the goalkeeper, who chases it; player 4 plays its
    // place.
    s.ballX = -13;
    s.ballY = 0;
    if (step >= fallAt && step < standAt)
    {
      // Lying on the back: gravity along the torso's forward axis.
      s.accX = 0;
      s.accY = 9.81;
      s.accZ = 0;
    }
  };
  int const steps = standAt + 400;
  game.play(GetParam(), steps);

  // Player 4 scans before the fall, stops scanning while it gets up, and
  // scans again (its role) once up.
  Game::Robot &field = game.robot(4);
  int scansBefore = 0, scansDuring = 0, scansAfter = 0;
  for (int i = fallAt - 10; i < fallAt; ++i)
    scansBefore += scanning(field.headSpeed[i]);
  // The filtered accelerometer takes some 25 cycles to show the fall, and
  // the head's last command holds one cycle more.
  for (int i = fallAt + 40; i < standAt; ++i)
    scansDuring += scanning(field.headSpeed[i]);
  for (int i = steps - 40; i < steps; ++i)
    scansAfter += scanning(field.headSpeed[i]);
  EXPECT_EQ(10, scansBefore);
  EXPECT_EQ(0, scansDuring);
  EXPECT_EQ(40, scansAfter);

  // The goalkeeper gets up within its own role too: its legs move while it
  // lies, and it tracks the ball again at the end.
  Game::Robot &keeper = game.robot(1);
  EXPECT_NE(0.0, keeper.body.angle("llj3") + keeper.body.angle("rlj3") + keeper.body.angle("llj4"));
  int keeperScans = 0;
  for (int i = steps - 40; i < steps; ++i)
    keeperScans += scanning(keeper.headSpeed[i]);
  EXPECT_LT(keeperScans, 40);
}

TEST_P(PlayEndToEnd, OnOurKickOffPlayer11WalksToTheBallStopsWithinItsStrongKicksReachAndKicks)
{
  // Player 11 alone, on its own legs: it beams to its kick-off place, then
  // in our kick-off walks there by the steps its legs take (no physics: the
  // grounded foot never slips, the robot cannot fall) and sees the field
  // through the camera in its head, with the server's view cone. The ball
  // lies on the centre spot and does not react to the kick. Such a walk
  // never sways off its steps or slips, so it cannot show a player that
  // circles near its walk target.
  Game game;
  game.place(11, -5, -8); // where the robot stands before its first beam
  game.walkOnLegs(11);
  // Four seconds before kick-off: the player's estimate of its own place
  // follows from what it sees alone, and settles on the beamed place.
  int const kickOffAt = warmUp + 200;
  // The kick must start within eight seconds of our kick-off.
  int const limit = 400;
  game.script = [kickOffAt](int, int step, SceneSpec &s) {
    bool const kickOff = step >= kickOffAt;
    s.playMode = kickOff ? "KickOff_Left" : "BeforeKickOff";
    s.gameTime = kickOff ? 0.02 * (step - kickOffAt) : 0;
    s.ballX = 0;
    s.ballY = 0;
  };
  int const steps = kickOffAt + limit;
  game.play(GetParam(), steps);

  Game::Robot &r = game.robot(11);
  int const frames = static_cast<int>(r.frames.size());
  ASSERT_GE(frames, steps - 1);

  // Where the robot stands relative to the ball (m ahead, m to the left) and
  // the bearing of the kick's target (the goal line straight ahead of it,
  // degrees), after a frame.
  struct View
  {
    double ahead, aside, target;
  };
  auto viewAt = [&r](int frame) {
    std::array<double, 3> const &p = r.poses[frame];
    double const c = std::cos(p[2]), s = std::sin(p[2]);
    return View{-c * p[0] - s * p[1], s * p[0] - c * p[1], -p[2] * 180 / M_PI};
  };
  // The strong kick's window, in truth: the ball 0.155 to 0.205 m ahead and
  // less than 0.075 m to the side, the target within 10 degrees.
  auto inWindow = [](View const &v, double metres, double degrees) {
    return v.ahead > 0.155 - metres && v.ahead < 0.205 + metres && std::fabs(v.aside) < 0.075 + metres &&
           std::fabs(v.target) < 10 + degrees;
  };
  // At kick-off it stands outside: it has to walk into it.
  ASSERT_FALSE(inWindow(viewAt(kickOffAt), 0, 0));

  // The kick starts: the wind-up holds for its six cycles, then the swing
  // drives the legs at the joint speed limit.
  int kickAt = -1, side = 0;
  for (int i = kickOffAt; i < frames && kickAt < 0; ++i)
    if ((side = strongKickWindUp(r.legSpeeds[i])) != 0)
      kickAt = i;
  ASSERT_GE(kickAt, 0) << "no strong kick within " << limit * 0.02 << " s of our kick-off";
  ASSERT_LT(kickAt + 6, frames);
  for (int i = kickAt; i < kickAt + 6; ++i)
    EXPECT_EQ(side, strongKickWindUp(r.legSpeeds[i])) << "frame " << i;
  EXPECT_EQ(0, strongKickWindUp(r.legSpeeds[kickAt + 6]));
  EXPECT_GE(legsAtFullSpeed(r.legSpeeds[kickAt + 6]), 6);

  // Before it, the walk came to rest; the kick's own opening (the weight
  // shift onto the supporting foot) lies between.
  int stoppedAt = -1;
  for (int i = kickAt - 1; i > kickOffAt && stoppedAt < 0; --i)
    if (legsAtRest(r.legSpeeds[i]))
      stoppedAt = i;
  ASSERT_GT(stoppedAt, kickOffAt) << "the walk never stopped before the kick";
  EXPECT_LE(kickAt - stoppedAt, 75) << "the kick's opening takes at most 1.5 s";

  // Where it stopped it stands in the window, widened by 1 cm and 2 degrees
  // as the player decides from its estimate, which lags while it walks.
  View const stop = viewAt(stoppedAt);
  char summary[160];
  std::snprintf(summary, sizeof summary,
                "stopped %.2f s after kick-off with the ball %.3f m ahead and %.3f m left, target at %.1f deg; "
                "kick after %.2f s",
                (stoppedAt - kickOffAt) * 0.02, stop.ahead, stop.aside, stop.target, (kickAt - kickOffAt) * 0.02);
  SCOPED_TRACE(summary);
  EXPECT_TRUE(inWindow(stop, 0.01, 2));
  // The kicking foot is the one on the ball's side.
  EXPECT_EQ(stop.aside > 0 ? -1 : 1, side);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, PlayEndToEnd, ::testing::Values(KRASP_EXE, KRASP_EXE_ALT), e2e::buildName);
