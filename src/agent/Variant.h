#ifndef KRASP_AGENT_VARIANT_H
#define KRASP_AGENT_VARIANT_H

// Every difference between krasp3d and krasp3d-alt lives here, and only here.
// The player library is compiled twice, with KRASP_ALT=0 and KRASP_ALT=1; code
// elsewhere reads Variant::..., never the macro itself.

#ifndef KRASP_ALT
#error "KRASP_ALT must be defined (0 for krasp3d, 1 for krasp3d-alt)"
#endif

struct Variant
{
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
  /// A fallen player's ball cost is raised only with the ball farther than this, m.
  static constexpr double fallenCostDistance = 1.0;
  /// The formation follows the teammate nearest the ball (else the ball itself),
  /// and a few of its places differ.
  static constexpr bool formationFollowsNearestTeammate = true;

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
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
  /// A fallen player's ball cost is raised only with the ball farther than this, m.
  static constexpr double fallenCostDistance = 1.5;
  /// The formation follows the teammate nearest the ball (else the ball itself),
  /// and a few of its places differ.
  static constexpr bool formationFollowsNearestTeammate = false;

  // --- kicks and ball-handling skills ---

  // --- roles, goalkeeper, chaser and kick-off places ---
#endif
};

#endif
