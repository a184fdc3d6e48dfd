#ifndef KRASP_MOTION_KICKTABLES_H
#define KRASP_MOTION_KICKTABLES_H

// The tables of the ten kick sequences the ball skills use, as five
// left/right pairs. Each accessor builds its table once; KickEngine runs them.

#include "motion/KickEngine.h"

namespace KickTables {

/// Sideways swing of the left or right leg (sole targets, scaled drive x1.3).
KickSequence const &sideKickLeft();
KickSequence const &sideKickRight();
/// Strong kick with the left or right leg (ankle targets, approach drive under a drive mode).
KickSequence const &strongKickLeft();
KickSequence const &strongKickRight();
/// Kick with the left or right foot behind the captured ball (sole targets, gain drive 300).
KickSequence const &kickLeft();
KickSequence const &kickRight();
/// Kick with the left or right foot, ball beside the foot (sole targets, scaled drive x1).
KickSequence const &besideKickAimLeft();
KickSequence const &besideKickAimRight();
/// Kick with the right (AimLeft) or left (AimRight) foot, ball in front (scaled drive x1.5).
KickSequence const &frontKickAimLeft();
KickSequence const &frontKickAimRight();

}  // namespace KickTables

#endif
