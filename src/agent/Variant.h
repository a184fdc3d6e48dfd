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

  // --- team message, ball chaser and formation ---

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
  /// The chaser's quick kick at the goal centre needs the opponent in front
  /// within this lateral offset, m.
  static constexpr double chaserQuickKickLateral = 0.16;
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

  // --- team message, ball chaser and formation ---

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
  /// The chaser's quick kick at the goal centre needs the opponent in front
  /// within this lateral offset, m.
  static constexpr double chaserQuickKickLateral = 0.18;
  /// Kick-off places that differ from the main build's table: none.
  static constexpr std::array<KickOffPlace, 0> kickOffPlaces = {};
#endif
};

#endif
