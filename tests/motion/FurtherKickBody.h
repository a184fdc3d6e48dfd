#pragma once
// A scripted body for the further kick sequences: the tests set the clock,
// the measured points, the ball and the joint angles, and read back every
// command of the cycle. settle() then plays a body that follows perfectly:
// the feet land on the targets, targeted joints on their targets, and
// velocity commands turn the joints for one 0.02 s cycle.

#include "model/Types.h"
#include "motion/KickEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>
#include <vector>

namespace furtherkick {

using dovu::Types;
using V = Eigen::Vector3d;

/// M, the joint speed limit, in the units the two velocity services take.
constexpr double M = 6.139544709740453;

class ScriptedKickBody : public KickBody
{
public:
  /// One command of the cycle.
  struct Command
  {
    char kind;  ///< 'v' setJointVelocity, 's' setJointVelocityScaled, 't' setJointTarget,
                ///< 'a' approachJointAngle, 'f' setJointVelocityFromTarget
    double value;
    double gain;
  };
  /// One leg solution asked for.
  struct Solve
  {
    bool ankle;
    int side;
    V target;
    V rotation;
    V offset;
  };

  double now = 1.0;
  std::map<int, V> limbs;
  V ballPosition = V(0.2, 0, 0);
  std::array<double, 22> angles{};
  V leftForceCentre = V::Zero();
  V rightForceCentre = V::Zero();

  /// The last command of each joint in this cycle, and all of them in order.
  std::map<int, Command> commands;
  std::vector<std::pair<int, Command>> log;
  std::vector<Solve> solves;

  /// Results of the walk cycles in turn; 0 once they run out.
  std::vector<int> walkResults;
  int walkCalls = 0;
  /// goToInitialPose is true from this call on.
  int poseReadyAfter = 1;
  int poseCalls = 0;

  /// What a solver returns: the target and rotation (plus the offset) laid
  /// out in the six entries, so a test can tell which target was solved.
  static LegAngles solution(int side, V const &target, V const &rotation)
  {
    return {static_cast<double>(side), target.x(), target.y(), target.z(), rotation.x(), rotation.y(), rotation.z()};
  }

  double time() override { return now; }
  V limbPosition(int bodyPart) override
  {
    auto it = limbs.find(bodyPart);
    return it == limbs.end() ? V::Zero() : it->second;
  }
  V ball() override { return ballPosition; }
  double jointAngle(int joint) override { return angles[static_cast<std::size_t>(joint)]; }
  V footForceCenter(int side) override { return side < 0 ? leftForceCentre : rightForceCentre; }

  void setJointVelocity(int joint, double v) override { record(joint, {'v', v, 0}); }
  void setJointVelocityScaled(int joint, double value) override { record(joint, {'s', value, 0}); }
  void setJointTarget(int joint, double target, double gain) override { record(joint, {'t', target, gain}); }
  void approachJointAngle(int joint, double target) override { record(joint, {'a', target, 0}); }
  void setJointVelocityFromTarget(int joint, double target) override { record(joint, {'f', target, 0}); }

  void solveLegIKWithOffset(LegAngles &out, int side, V const &target, V const &rotation, V const &offset) override
  {
    solves.push_back({false, side, target, rotation, offset});
    out = solution(side, target, rotation);
  }
  void solveAnkleIK(LegAngles &out, int side, V const &target, double yaw) override
  {
    solves.push_back({true, side, target, V(0, 0, yaw), V::Zero()});
    out = solution(side, target, V(0, 0, yaw));
  }
  void scaleLegVelocities(int, LegAngles const &solved, LegAngles &velocities) override
  {
    velocities = solved;
    velocities[0] = 0;
  }

  int walkCycle(bool go, double x, double y, double turn) override
  {
    EXPECT_FALSE(go);
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(0.0, y);
    EXPECT_EQ(0.0, turn);
    int const r = walkCalls < static_cast<int>(walkResults.size()) ? walkResults[static_cast<std::size_t>(walkCalls)] : 0;
    ++walkCalls;
    return r;
  }
  bool goToInitialPose() override { return ++poseCalls >= poseReadyAfter; }

  // ---- scripting ----------------------------------------------------------------

  /// Places both measured points (feet or ankles, by the sequence).
  void place(KickSequence const &s, V const &left, V const &right)
  {
    bool const sole = s.points == KickPoints::Sole;
    limbs[sole ? Types::LFOOT : Types::LANKLE] = left;
    limbs[sole ? Types::RFOOT : Types::RANKLE] = right;
  }

  /// The next cycle: 0.02 s later, no commands yet.
  void nextCycle()
  {
    now += 0.02;
    commands.clear();
    log.clear();
    solves.clear();
  }

  /// A body that follows perfectly (see the top of this file).
  void settle(KickSequence const &s, KickMemory const &m)
  {
    place(s, m.left, m.right);
    for (auto const &entry : log)
    {
      double &a = angles[static_cast<std::size_t>(entry.first)];
      Command const &c = entry.second;
      if (c.kind == 'v')
        a += c.value * 0.02;
      else if (c.kind == 's')
        a += c.value * 0.017453292519943295 / 0.00030558 * 0.02;
      else
        a = c.value;
    }
  }

  bool has(int joint) const { return commands.count(joint) != 0; }
  Command const &at(int joint) const { return commands.at(joint); }

private:
  void record(int joint, Command c)
  {
    commands[joint] = c;
    log.emplace_back(joint, c);
  }
};

/// A sequence, its memory and the scripted body.
class FurtherKickTest : public ::testing::Test
{
protected:
  ScriptedKickBody body;

  void TearDown() override { std::cout.precision(6); }

  /// One cycle: the call, then the perfect body.
  bool cycle(KickSequence const &s, KickMemory &m)
  {
    body.nextCycle();
    bool const done = KickEngine::step(s, m, body);
    body.settle(s, m);
    return done;
  }

  /// One call at the memory's state without settling (for single-state checks).
  bool call(KickSequence const &s, KickMemory &m)
  {
    body.nextCycle();
    return KickEngine::step(s, m, body);
  }

  /// Runs until the sequence finishes (or maxCycles pass); returns the states
  /// the calls began in, each listed once per run of equal numbers.
  std::vector<int> runToFinish(KickSequence const &s, KickMemory &m, int maxCycles, bool &finished,
                               void (*script)(ScriptedKickBody &, KickMemory const &) = nullptr)
  {
    std::vector<int> states;
    finished = false;
    for (int i = 0; i < maxCycles && !finished; ++i)
    {
      if (script)
        script(body, m);
      body.nextCycle();
      // The state this call runs, after the restart rule.
      int const begins = body.now - m.lastTime > 0.1 ? s.firstState : m.state;
      if (states.empty() || states.back() != begins)
        states.push_back(begins);
      finished = KickEngine::step(s, m, body);
      body.settle(s, m);
    }
    return states;
  }

  /// Expects the joint's command of this cycle.
  void expectCommand(int joint, char kind, double value, double gain = 0)
  {
    SCOPED_TRACE(joint);
    ASSERT_TRUE(body.has(joint));
    EXPECT_EQ(kind, body.at(joint).kind);
    EXPECT_DOUBLE_EQ(value, body.at(joint).value);
    EXPECT_EQ(gain, body.at(joint).gain);
  }

  static void expectVector(V const &expected, V const &actual)
  {
    EXPECT_DOUBLE_EQ(expected.x(), actual.x());
    EXPECT_DOUBLE_EQ(expected.y(), actual.y());
    EXPECT_DOUBLE_EQ(expected.z(), actual.z());
  }
};

/// The numbers first..last, the state lists the runs are checked against.
inline std::vector<int> range(int first, int last)
{
  std::vector<int> v;
  for (int i = first; i <= last; ++i)
    v.push_back(i);
  return v;
}

}  // namespace furtherkick
