// The further kick sequences: each method runs one cycle of its table.

#include "motion/KickTablesFurther.h"
#include "motion/Motion.h"

// Runs through Motion::runKickSequence, the same path as the ball-skill kicks, but with a
// KickTablesFurther table and a furtherKickMemories field, so its progress stays apart from
// kickMemories.
bool Motion::footPlacementTest()
{
  return runKickSequence(KickTablesFurther::footPlacementTest(), furtherKickMemories.footPlacementTest);
}

bool Motion::forwardKick() { return runKickSequence(KickTablesFurther::forwardKick(), furtherKickMemories.forwardKick); }

// The mirror has its own memory field, separate from forwardKick's, so running one does not move
// the other's progress.
bool Motion::forwardKickMirror()
{
  return runKickSequence(KickTablesFurther::forwardKickMirror(), furtherKickMemories.forwardKickMirror);
}

bool Motion::stepKickA() { return runKickSequence(KickTablesFurther::stepKickA(), furtherKickMemories.stepKickA); }

bool Motion::stepKickB() { return runKickSequence(KickTablesFurther::stepKickB(), furtherKickMemories.stepKickB); }

bool Motion::strongKickTestA()
{
  return runKickSequence(KickTablesFurther::strongKickTestA(), furtherKickMemories.strongKickTestA);
}

// Each of the three strongKickTest methods holds its own memory, one field per table.
bool Motion::strongKickTestB()
{
  return runKickSequence(KickTablesFurther::strongKickTestB(), furtherKickMemories.strongKickTestB);
}

bool Motion::strongKickTestC()
{
  return runKickSequence(KickTablesFurther::strongKickTestC(), furtherKickMemories.strongKickTestC);
}

bool Motion::kickSequenceTest()
{
  return runKickSequence(KickTablesFurther::kickSequenceTest(), furtherKickMemories.kickSequenceTest);
}

// One cycle per call: the caller repeats the call, and the position in the sequence is carried by
// the memory field, not by this method.
bool Motion::altKickA() { return runKickSequence(KickTablesFurther::altKickA(), furtherKickMemories.altKickA); }

bool Motion::altKickB() { return runKickSequence(KickTablesFurther::altKickB(), furtherKickMemories.altKickB); }

bool Motion::kickVariantA()
{
  return runKickSequence(KickTablesFurther::kickVariantA(), furtherKickMemories.kickVariantA);
}

bool Motion::kickVariantB()
{
  return runKickSequence(KickTablesFurther::kickVariantB(), furtherKickMemories.kickVariantB);
}

bool Motion::kneeKick() { return runKickSequence(KickTablesFurther::kneeKick(), furtherKickMemories.kneeKick); }

bool Motion::kickSequencePrintTest()
{
  return runKickSequence(KickTablesFurther::kickSequencePrintTest(), furtherKickMemories.kickSequencePrintTest);
}

// Like every method here, the ikKick pair returns KickEngine::step's result unchanged through
// runKickSequence.
bool Motion::ikKickA() { return runKickSequence(KickTablesFurther::ikKickA(), furtherKickMemories.ikKickA); }

bool Motion::ikKickB() { return runKickSequence(KickTablesFurther::ikKickB(), furtherKickMemories.ikKickB); }
