#pragma once
// The preset sequence of the Sequencing page: up to eight steps, each a
// preset recalled directly and held for its dwell time, in a cycle until
// Stop. The handlers are TMatrixForm's; this is what they share.
#include <cstdint>

// Timer off, light out, step rows editable again. Sends nothing.
void StopSequence();

// The check of a step's preset edit (step 0..7): its message, the focus
// back and Tag 1 when the text is no preset number 1 to 8, else Tag 0.
void CheckSequencePreset(int step);

// The same for the step's delay edit and 3 to 9999 seconds.
void CheckSequenceDelay(int step);
