#ifndef KRASP_AGENT_VARIANT_H
#define KRASP_AGENT_VARIANT_H

// Every difference between krasp3d and krasp3d-alt lives here, and only here.
// The player library is compiled twice, with KRASP_ALT=0 and KRASP_ALT=1; code
// elsewhere reads Variant::..., never the macro itself.

#ifndef KRASP_ALT
#error "KRASP_ALT must be defined (0 for krasp3d, 1 for krasp3d-alt)"
#endif

#include <array>

#include "model/Types.h"

struct Variant
{
  /// A kick-off place that replaces the main build's table entry of a player
  /// number and play mode: field x, y (m) and facing (degrees).
  struct KickOffPlace
  {
    int player;
    int playMode;
    double x, y, facing;
  };

  /// True in krasp3d-alt.
  static constexpr bool alt = KRASP_ALT != 0;

#if KRASP_ALT
  // --- walking engine: lateral foot spacing of a planned step ---
  /// Spacing when the step lies on the side of the sideways request
  /// (|sy| is added) and the base of the spacing on the other side (|sy| is subtracted), m.
  static constexpr double lateralBase = 0.11;
  /// On the other side, a sideways request above this uses the fixed narrow spacing, m.
  static constexpr double lateralNarrowThreshold = 0.02;
  /// The fixed narrow spacing for larger sideways requests, m.
  static constexpr double lateralNarrow = 0.09;

  // --- walking skills, step shaping and walk-target detours ---
  /// Largest forward step command the step shaping allows while the turn
  /// request is small, m per step.
  static constexpr double forwardStepLimit = 0.115;
  /// Largest sideways step command either way, m per step.
  static constexpr double sidewaysStepLimit = 0.07;
  /// Lift of the swing foot set by resetWalk, m.
  static constexpr double walkStepHeight = 0.05;
  /// Sideways offset from an obstacle in goToPose's detours, m.
  static constexpr double poseDetourWidth = 0.8;
  /// goAroundBall bends only a target farther than this from the ball's
  /// polar position (metres and radians summed).
  static constexpr double ballDetourMinOffset = 0.055;
  /// avoidObstacles keeps a player in the chain when it lies within
  /// obstacleCorridor of the line toward the current candidate (true), or
  /// within 15 degrees of the candidate's bearing (false).
  static constexpr bool obstacleCorridorTest = true;
  /// Half width of that corridor, m.
  static constexpr double obstacleCorridor = 0.41600000000000004;

  // --- team message, ball chaser and formation ---
  /// A fallen player's ball cost is raised only with the ball farther than this, m.
  static constexpr double fallenCostDistance = 1.0;
  /// The formation follows the teammate nearest the ball (else the ball itself),
  /// and a few of its places differ.
  static constexpr bool formationFollowsNearestTeammate = true;

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
  /// The chaser's quick kick at the goal centre needs the opponent in front
  /// within this lateral offset, m.
  static constexpr double chaserQuickKickLateral = 0.16;
  /// Farthest the goalkeeper's place on the line of the ball's resting point
  /// lies in front of its goal line, m.
  static constexpr double goalieMaxDepth = 1.0;
  /// Kick-off places that differ from the main build's table.
  static constexpr std::array<KickOffPlace, 5> kickOffPlaces = {{
    {7, dovu::Types::GOAL_THEM, -2, -0.3, 0},
    {10, dovu::Types::BEFORE_KICKOFF, -3, 0, 0},
    {10, dovu::Types::GOAL_THEM, -2.5, 1.5, 0},
    {11, dovu::Types::BEFORE_KICKOFF, -0.18686699307846907, -0.1101168783511928, 14.999999999999998},
    {11, dovu::Types::GOAL_THEM, -0.21589641468423343, 0.020826380542319632, 10.0},
  }};
#else
  // --- walking engine: lateral foot spacing of a planned step ---
  /// Spacing when the step lies on the side of the sideways request
  /// (|sy| is added) and the base of the spacing on the other side (|sy| is subtracted), m.
  static constexpr double lateralBase = 0.12;
  /// On the other side, a sideways request above this uses the fixed narrow spacing, m.
  static constexpr double lateralNarrowThreshold = 0.01;
  /// The fixed narrow spacing for larger sideways requests, m.
  static constexpr double lateralNarrow = 0.11;

  // --- walking skills, step shaping and walk-target detours ---
  /// Largest forward step command the step shaping allows while the turn
  /// request is small, m per step.
  static constexpr double forwardStepLimit = 0.11;
  /// Largest sideways step command either way, m per step.
  static constexpr double sidewaysStepLimit = 0.06;
  /// Lift of the swing foot set by resetWalk, m.
  static constexpr double walkStepHeight = 0.04;
  /// Sideways offset from an obstacle in goToPose's detours, m.
  static constexpr double poseDetourWidth = 0.5;
  /// goAroundBall bends only a target farther than this from the ball's
  /// polar position (metres and radians summed).
  static constexpr double ballDetourMinOffset = 0.015;
  /// avoidObstacles keeps a player in the chain when it lies within
  /// obstacleCorridor of the line toward the current candidate (true), or
  /// within 15 degrees of the candidate's bearing (false).
  static constexpr bool obstacleCorridorTest = false;
  /// Half width of that corridor, m.
  static constexpr double obstacleCorridor = 0.41600000000000004;

  // --- team message, ball chaser and formation ---
  /// A fallen player's ball cost is raised only with the ball farther than this, m.
  static constexpr double fallenCostDistance = 1.5;
  /// The formation follows the teammate nearest the ball (else the ball itself),
  /// and a few of its places differ.
  static constexpr bool formationFollowsNearestTeammate = false;

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
  /// The chaser's quick kick at the goal centre needs the opponent in front
  /// within this lateral offset, m.
  static constexpr double chaserQuickKickLateral = 0.18;
  /// Farthest the goalkeeper's place on the line of the ball's resting point
  /// lies in front of its goal line, m.
  static constexpr double goalieMaxDepth = 0.5;
  /// Kick-off places that differ from the main build's table: none.
  static constexpr std::array<KickOffPlace, 0> kickOffPlaces = {};
#endif
};

#endif
