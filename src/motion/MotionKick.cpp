// The ten kick sequences of the ball skills: each runs one cycle of its table
// on this agent through KickEngine.

#include "motion/KickTables.h"
#include "motion/Motion.h"

#include "model/Types.h"

namespace {

/// The agent as the kick engine sees it.
class AgentKickBody : public KickBody
{
public:
  // Keeps only a reference to the agent. runKickSequence builds a new wrapper on the stack in each
  // call, so the reference never outlives the cycle.
  explicit AgentKickBody(Motion &agent) : agent_(agent) {}

  // Each reading goes to the agent anew on every call, and nothing is cached here.
  double time() override { return agent_.getTime(); }
  Eigen::Vector3d limbPosition(int bodyPart) override { return agent_.getLimbPosition(bodyPart); }
  Eigen::Vector3d ball() override { return agent_.getRelativePosition(dovu::Types::BALL); }
  double jointAngle(int joint) override { return agent_.getJointAngle(joint); }
  Eigen::Vector3d footForceCenter(int side) override { return agent_.getFootForceCenter(side); }

  // Joint commands pass their values on unchanged, so the units are whatever the Motion methods
  // take, and no clamping happens here.
  void setJointVelocity(int joint, double radPerSecond) override { agent_.setJointVelocity(joint, radPerSecond); }
  void setJointVelocityScaled(int joint, double value) override { agent_.setJointVelocityScaled(joint, value); }
  void setJointTarget(int joint, double target, double gain) override { agent_.setJointTarget(joint, target, gain); }
  void approachJointAngle(int joint, double target) override { agent_.approachJointAngle(joint, target); }
  void setJointVelocityFromTarget(int joint, double target) override
  {
    agent_.setJointVelocityFromTarget(joint, target);
  }

  void solveLegIKWithOffset(LegAngles &out, int side, Eigen::Vector3d const &target, Eigen::Vector3d const &rotation,
                            Eigen::Vector3d const &offset) override
  {
    agent_.solveLegIKWithOffset(out, side, target, rotation, offset);
  }
  // The side number picks the leg by its sign alone: a negative side such as -1 goes to
  // solveLeftLegIK, while 0 or any positive side goes to solveRightLegIK. The side itself is not
  // passed on.
  void solveAnkleIK(LegAngles &out, int side, Eigen::Vector3d const &target, double yaw) override
  {
    if (side < 0)
      agent_.solveLeftLegIK(out, target, yaw);
    else
      agent_.solveRightLegIK(out, target, yaw);
  }
  void scaleLegVelocities(int side, LegAngles const &solved, LegAngles &velocities) override
  {
    agent_.scaleLegVelocities(side, solved, velocities);
  }

  // SEAM (temporary): the walk cycles belong to another section of this layer
  // that is not in this branch yet; until it is, the walk counts as standing.
  // None of the ten sequences here walks.
  int walkCycle(bool, double, double, double) override { return 0; }
  // Motion::goToInitialPose answers true once every initial-pose window holds; otherwise it
  // commands the pose and answers false.
  bool goToInitialPose() override { return agent_.goToInitialPose(); }

private:
  Motion &agent_;
};

}  // namespace

// The memory carries a sequence's state from one call to the next, which is why each kick below
// passes its own memory field and no two kicks share progress. The engine's answer is returned as
// it is.
bool Motion::runKickSequence(KickSequence const &sequence, KickMemory &memory)
{
  AgentKickBody body(*this);
  return KickEngine::step(sequence, memory, body);
}

bool Motion::sideKickLeft() { return runKickSequence(KickTables::sideKickLeft(), kickMemories.sideKickLeft); }
bool Motion::sideKickRight() { return runKickSequence(KickTables::sideKickRight(), kickMemories.sideKickRight); }
bool Motion::strongKickLeft() { return runKickSequence(KickTables::strongKickLeft(), kickMemories.strongKickLeft); }
bool Motion::strongKickRight()
{
  return runKickSequence(KickTables::strongKickRight(), kickMemories.strongKickRight);
}
bool Motion::kickLeft() { return runKickSequence(KickTables::kickLeft(), kickMemories.kickLeft); }
bool Motion::kickRight() { return runKickSequence(KickTables::kickRight(), kickMemories.kickRight); }
bool Motion::besideKickAimLeft()
{
  return runKickSequence(KickTables::besideKickAimLeft(), kickMemories.besideKickAimLeft);
}
bool Motion::besideKickAimRight()
{
  return runKickSequence(KickTables::besideKickAimRight(), kickMemories.besideKickAimRight);
}
bool Motion::frontKickAimLeft()
{
  return runKickSequence(KickTables::frontKickAimLeft(), kickMemories.frontKickAimLeft);
}
// The right-side kicks keep their memories apart from their left twins, so each side's progress is
// tracked separately.
bool Motion::frontKickAimRight()
{
  return runKickSequence(KickTables::frontKickAimRight(), kickMemories.frontKickAimRight);
}
