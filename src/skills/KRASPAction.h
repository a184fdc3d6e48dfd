#ifndef KRASP_SKILLS_KRASPACTION_H
#define KRASP_SKILLS_KRASPACTION_H

// The skill layer: skills, head control and the player's team message. Its
// skills come with a later layer; here it holds its data.

#include <cstddef>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "agent/Variant.h"
#include "motion/Motion.h"

class KRASPAction : public Motion
{
public:
  KRASPAction(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// Per axis (forward, sideways, turn): the step command and the two
  /// committed terms of the step shaping.
  double walkCommand[9];

  // ---- walking skills and step shaping (KRASPActionWalk.cpp) ----------------

  /// What the step shaping and goToPose keep from one call to the next.
  struct WalkShapingState
  {
    /// Largest forward step command at present, m per step.
    double forwardStepLimit = Variant::forwardStepLimit;
    /// Most negative forward step command at present, m per step.
    double backwardStepLimit = -0.08;
    /// Largest sideways step command either way at present, m per step.
    double sidewaysStepLimit = Variant::sidewaysStepLimit;
    /// shapeStep has run before (lastShapedStepCount is set).
    bool started = false;
    /// The engine's step count when the commands last changed.
    int lastShapedStepCount = 0;
    /// Clock time of the last shapeStep call, s.
    double lastShapeTime = 0;
    /// goToPose: 0 turns to the pose's facing, 1 toward the target point.
    int poseTurnMode = 0;
  };
  WalkShapingState walkShaping;

  /// goToPose turns toward the target point while it is farther than this, m.
  /// Nearer, the bearing of the point swings with every step (the sway, the
  /// turn itself, the self-estimate), and following it makes the player circle.
  static constexpr double poseTurnToPointDistance = 1.0;
  /// goToPose turns back to the pose's facing once the point is nearer than this, m.
  static constexpr double poseTurnToFacingDistance = 0.6;

  /// Restarts the walking engine from the feet where they stand, with this
  /// layer's gait (step period 0.2 s, centre of mass at 0.247 m).
  void resetWalk();
  /// One cycle of walking toward the point at distance (m) and bearing (rad),
  /// turning by `turn` (rad); factors scale the forward, sideways and turn
  /// limits. Returns walkCycle's result (0 once stopped with go false).
  int walk(Eigen::Vector3d const &factors, bool go, double distance, double bearing, double turn);
  /// One cycle of walking to the field pose (x, y, facing angle), around
  /// players and the ball; turns to the target point on the way and to the
  /// facing near it. True when the pose is reached (the walk goes on).
  bool goToPose(Eigen::Vector3d const &pose, Eigen::Vector3d const &factors);
  /// As goToPose with wider detours and faster limits, turning to the pose's
  /// facing all the way.
  bool walkToPose(Eigen::Vector3d const &pose, Eigen::Vector3d const &factors);
  /// Moves the step commands (walkCommand 0, 3, 6) toward the request
  /// (forward, sideways, turn per step) by bounded amounts, once per new
  /// engine step; a pause of more than 0.2 s starts the walk afresh.
  void shapeStep(Eigen::Vector3d const &request);

  // ---- head control (KRASPActionHead.cpp) -----------------------------------

  /// Direction flags of the head behaviours; they live for the process and
  /// change only at the reversal points.
  struct HeadState
  {
    /// The scan pans toward negative angles (to the right).
    bool scanTowardNegative = true;
    /// The tracking aims at the negative side of the object.
    bool trackTowardNegative = true;
  };
  HeadState headState;

  /// One cycle of the head scan: pan at full speed, reversing beyond
  /// +-100 degrees; tilt toward 28 degrees.
  void scanHead();
  /// One cycle of keeping object `id` in view: aim 45 degrees to one side of
  /// it until the pan has passed it by 40 degrees on the other side; sweep
  /// to +-110 degrees while it is not seen; tilt toward 28 degrees.
  void trackObject(int id);

  // ---- saying the team message (KRASPActionSay.cpp) -------------------------

  /// What sayTeamMessage returns in a cycle in which the player says nothing.
  static constexpr char noSay[] = "Nosay";
  /// The player's say slot: one cycle in every 0.44 s of game time, the players
  /// 0.04 s apart (player 11 at 0). False for a number outside 1..11 and for a
  /// game time too large for a slot number.
  static bool isSayingSlot(double gameTime, int player);
  /// The player's cost to reach the ball, in metres of walking: sideways and
  /// backward distance weigh 1.5, a ball nearer the own goal than the player
  /// adds the difference, and a fall (ball not right at the feet) or a
  /// detour multiplies by 1.5 each.
  double computeBallCost(bool fallen) const;
  /// In the player's slot: says its team message, writes its own cost and
  /// position into the shared tables and returns the text; "Nosay" otherwise,
  /// and also when the cost or the position is not a finite number.
  std::string sayTeamMessage();

  // ---- ball-handling skills (KRASPActionBall.cpp) ---------------------------

  /// What a kicking skill keeps between calls.
  struct KickSkillMemory
  {
    int state = 0;
    /// Clock time of the previous call, s.
    double lastTime = 0;
    /// The side of the kick (-1 left foot or target left, +1 right) of the
    /// last cycle with a finite estimate.
    int side = 1;
  };
  /// What the ball skills keep between calls.
  struct BallSkillState
  {
    /// Dribble: 0 getting behind the ball, 1 pushing it.
    int dribbleMode = 0;
    KickSkillMemory kickApproach;
    KickSkillMemory alignAndKick;
    KickSkillMemory alignAndStrongKick;
  };
  BallSkillState ballSkills;

  /// One cycle of dribbling toward the aim point: behind the ball, then
  /// through it. Returns 1.
  int dribble();
  /// One cycle of walking straight at the ball, or dribbling near the field
  /// border; the result of the skill it ran.
  int attackBall();
  /// One cycle of the sideways kick toward the field point `target`; the
  /// state after the call (0 to 8).
  int kickApproach(Eigen::Vector3d const &target);
  /// One cycle of the quick kick from behind the ball; the state (0 to 4).
  int alignAndKick(Eigen::Vector3d const &target);
  /// One cycle of the strong kick from behind the ball; the state (0, 2, 3).
  int alignAndStrongKick(Eigen::Vector3d const &target);
  /// The goalkeeper's block: where the ball's path crosses the lateral line
  /// decides the block; true when none is needed or the block pose is reached.
  bool goalieBlock();
  /// The left or right block for a ball passing at lateral offset p.y
  /// (player axes); true at once when none fits.
  bool chooseBlock(Eigen::Vector3d const &p);

private:
  enum { kickApproachKind, alignAndKickKind, alignAndStrongKickKind };
  /// What the kicking skills compute afresh in every call.
  struct KickSkillGeometry
  {
    Eigen::Vector3d me, ball, B;
    /// The approach pose and the pose that turns on the spot (field x, y, heading).
    Eigen::Vector3d pose, turnPose;
    /// Bearing of the target; the sideways kick's turned bearing.
    double tb = 0, q = 0;
    /// The sideways kick's side: -1 target on the left, +1 on the right.
    int side = 1;
    /// Every value above is finite.
    bool valid = false;
  };
  /// The restart test: back to state 0 after more than 0.1 s without a call.
  bool restartKickSkill(KickSkillMemory &memory);
  /// In the cycle the kick reports done: the walk is reset and the skill
  /// goes back to its approach.
  void finishKick(KickSkillMemory &memory, bool kickDone);
  KickSkillGeometry kickSkillGeometry(Eigen::Vector3d const &target, int kind);

protected:
  /// A cycle without a usable estimate: the walk gets a zero request; the
  /// result of the walk cycle.
  int holdStill();

public:

  // ---- further ball skills (KRASPActionBallFurther.cpp) ---------------------

  /// What the step planner of planStepsToBall keeps between calls.
  struct StepPlan
  {
    /// -1 the opening walk, 0 planning and walking.
    int mode = 0;
    /// Forward step lengths (m); steps before the cursor are walked.
    std::vector<double> steps;
    std::size_t cursor = 0;
    bool made = false;
    bool usedUp = false;
    /// The ball in the frames of the right and the left foot, player axes.
    Eigen::Vector3d ballFromRightFoot = Eigen::Vector3d::Zero();
    Eigen::Vector3d ballFromLeftFoot = Eigen::Vector3d::Zero();
    /// The engine's step count at the last plan and at the last step taken.
    int stepCountAtPlan = 0;
    int stepCountAtStep = 0;
    /// Game time of the previous call, s.
    double lastGameTime = 0;
    /// Distance still to walk when the last step ends, m.
    double remaining = 100.0;
    /// The step length of the last walk call, m.
    double lastStepLength = 0;
  };

  /// What the further ball skills keep between calls.
  struct FurtherBallSkillState
  {
    // approachAndKick: state, clock time of the previous call.
    int approachState = 0;
    double approachLastTime = 0;
    // approachAndKickVerbose: state.
    int verboseState = 0;
    // kickToPoint: state; the kick under way (0 none, 1 altKickA, 2 altKickB);
    // game time of the previous call, taken at the first call.
    int kickToPointState = 0;
    int kickChoice = 0;
    double kickToPointLastGameTime = 0;
    bool kickToPointStarted = false;
    // goToPoseFast: 0 walking to the pose, 1 fine positioning.
    int poseFastPhase = 0;
    // approachKick: state, game time of the previous call (taken at the first
    // call), the step count at the last positioning call, and the kick time
    // in whole seconds (held in a double: any game time fits).
    int approachKickState = 0;
    double approachKickLastGameTime = 0;
    bool approachKickStarted = false;
    int approachKickStepCount = 0;
    double kickTime = 0;
    // sideKickApproach: state, the side of the ball the player takes
    // (+-pi/2 from the kick direction), the step count at the side stance,
    // game time of the previous call (taken at the first call).
    int sideKickState = 0;
    double sideAngle = 1.5707963267948966;
    int sideKickStepMark = 0;
    double sideKickLastGameTime = 0;
    bool sideKickStarted = false;
    // clearBall: the player is up (false from a fall until getUp finishes).
    bool clearBallStanding = true;
    StepPlan stepPlan;
  };
  FurtherBallSkillState furtherSkills;

  /// One cycle of walking at the ball and kicking it with the left foot.
  void approachAndKick();
  /// The same approach with narrower windows and strongKickTestC; prints its state.
  void approachAndKickVerbose();
  /// One cycle of taking a stance beside the ball and kicking it toward the
  /// field point `target` with altKickA or altKickB: 1 in the cycle the kick
  /// finishes, -1 while it kicks, else 0.
  int kickToPoint(Eigen::Vector3d const &target);
  /// One cycle of the omnidirectional gait toward the field pose (x, y,
  /// heading); true when within 5 cm and 15 degrees of it.
  bool goToPoseFast(Eigen::Vector3d const &pose);
  /// One cycle of the omnidirectional approach that stops beside the ball.
  void approachKick();
  /// One cycle of walking beside the ball and kicking it sideways toward
  /// `target`: 1 in the cycle the kick finishes, -1 while it kicks, else 0.
  int sideKickApproach(Eigen::Vector3d const &target);
  /// One cycle of pushing the ball toward the shoot target on the
  /// omnidirectional gait, getting up after a fall.
  void clearBall();
  /// One cycle of walking straight at the ball on planned step lengths, to
  /// stop 0.1 m short of it; 1 when the approach is complete.
  int planStepsToBall();
  /// Does nothing.
  void emptySkill() {}
  /// Always true.
  bool isKickFinished(int, int) { return true; }

private:
  /// A new plan of equal steps over the distance to the ball (planStepsToBall).
  void makeStepPlan(double ballX, double ballY);
  /// The plan after the current step refilled from the ball seen from the
  /// foot that supports next (planStepsToBall).
  void replanSteps();

public:
  // ---- test routines (KRASPActionTestRoutines.cpp) --------------------------

  /// Whether the timing test walks (true) or gets up (false).
  struct TimingTestState
  {
    bool walking = true;
  };
  TimingTestState timingTest;

  /// One cycle of the walking timing test: walks on the spot diagonally,
  /// printing the left foot's point; after a fall prints the game time and
  /// gets up. getUp's result where it ran, else false.
  bool walkTimingTest();
};

#endif
