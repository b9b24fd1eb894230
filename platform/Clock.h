#pragma once
// One clock for ticks, pauses and timers. Tests may speed it up so that
// long waits (a 9000 ms watchdog, a port search) run in milliseconds.
#include <cstdint>

namespace Clock {

// 1 = real time; 100 = every delay lasts a hundredth of its nominal length.
void SetSpeedFactor(double factor);
double SpeedFactor();

// Real milliseconds for a nominal delay (never 0 for a positive delay), for
// timers; a pause (Sleep) is sped up below 1 ms as well.
int64_t RealMs(int64_t nominalMs);
// The real microseconds a pause of that many nominal ones takes: below a
// millisecond too, so waits counted in pauses of 1 ms speed up as much as
// every other wait. At least 1 for a pause at all.
int64_t RealUs(int64_t nominalUs);

// Nominal milliseconds elapsed since the program started.
int64_t NowMs();
// The same in microseconds, for pauses counted from their start.
int64_t NowUs();

// Takes the place of every pause of Sleep; nullptr puts the real pause back.
// A fuzz target runs a script's seconds of pauses as none.
using SleepHook = void (*)(int64_t nominalMs);
void SetSleepHook(SleepHook hook);

}  // namespace Clock

// A pause that pumps no window messages (the Windows Sleep of the original programs).
void Sleep(int64_t nominalMs);
// The same pause ending at a moment of the program clock (Clock::NowUs), so
// that work done since it began counts against it; none once that has passed.
void SleepUntil(int64_t nominalUs);
