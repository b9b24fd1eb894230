#pragma once
// The preset sequence of the Sequencing page: up to eight steps, each a
// preset recalled directly and held for its dwell time, in a cycle until
// Stop. The handlers are TMatrixForm's; this is what they share.
#include <array>
#include <cstdint>

inline constexpr int MaxSequenceSteps = 8;

struct SequenceData {
  int32_t SeqStep = 0;                                 // the step recalled last
  int32_t SeqStepCount = 0;                            // enabled steps, counted by Start
  std::array<int32_t, MaxSequenceSteps> SeqPreset{};   // 1-based preset number; 0 = step off
  std::array<int32_t, MaxSequenceSteps> SeqDelayMs{};  // dwell time of the step
  bool GivingFocusBack = false;                        // a failed check is giving the focus back to its edit
};

extern SequenceData Sequence;

// Timer off, light out, step rows editable again. Sends nothing.
void StopSequence();

// The check of a step's preset edit (step 0..7): its message, the focus
// back and Tag 1 when the text is no preset number 1 to 8, else Tag 0.
void CheckSequencePreset(int step);

// The same for the step's delay edit and 3 to 9999 seconds.
void CheckSequenceDelay(int step);
