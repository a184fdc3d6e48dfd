#ifndef KRASP_MOTION_KICKTABLESFURTHER_H
#define KRASP_MOTION_KICKTABLESFURTHER_H

// The tables of the further kick sequences, which no playing behaviour calls:
// test motions, kicks of the further ball skills and experimental kicks. Each
// accessor builds its table once; KickEngine runs them. States whose work the
// plain row kinds do not describe are Custom rows reading a step table
// (KickSteps).

#include "motion/KickEngine.h"

namespace KickTablesFurther {

/// Stance, shift left, then hold with the right foot under its force centre (prints; never ends).
KickSequence const &footPlacementTest();
/// Right-foot kick behind the captured ball, swing to -70 degrees hip pitch.
KickSequence const &forwardKick();
/// The same with the left foot.
KickSequence const &forwardKickMirror();
/// Step kick of the right foot toward the ball, ending with a hip roll.
KickSequence const &stepKickA();
/// Step kick of the left foot.
KickSequence const &stepKickB();
/// Strong kick with the left leg in velocity states (prints its state).
KickSequence const &strongKickTestA();
/// Step forward with the left foot, then a strong kick with the right leg.
KickSequence const &strongKickTestB();
/// Step forward with the right foot, then a strong kick with the left leg.
KickSequence const &strongKickTestC();
/// Left-foot swing behind the captured ball to -70 degrees hip pitch.
KickSequence const &kickSequenceTest();
/// Right foot beside the ball, hip-roll swing (the left leg supports).
KickSequence const &altKickA();
/// The same with the left foot.
KickSequence const &altKickB();
/// Step forward, lift the right foot, four full-speed cycles of legs and shoulders.
KickSequence const &kickVariantA();
/// Shift left and lift the right foot, then velocity cycles of both legs.
KickSequence const &kickVariantB();
/// Raise the left knee, full-speed cycles, back to the initial pose.
KickSequence const &kneeKick();
/// Two stances, then a held right-leg pose (prints its state).
KickSequence const &kickSequencePrintTest();
/// Right-foot kick whose target follows the ball, swung by the synchronised drive.
KickSequence const &ikKickA();
/// The same with the left foot.
KickSequence const &ikKickB();

}  // namespace KickTablesFurther

#endif
