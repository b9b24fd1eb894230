/*
 * Keeps a program clock that runs at a settable multiple of real time, and pauses measured on it.
 * NowUs adds the real time since the last speed change, scaled by the current factor, to the
 * nominal time gathered before that change. SetSpeedFactor folds the span so far into that sum
 * before switching, so the clock does not jump back. Sleep and SleepUntil turn nominal pauses into
 * real ones through RealUs, unless a sleep hook is set, which gets each pause instead.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<double> speedFactor{1.0};
std::atomic<Clock::SleepHook> sleepHook{nullptr};

// Nominal time accumulated before the last change of speed, and the real
// time of that change, so that NowMs stays monotonic across changes.
struct Epoch {
  QElapsedTimer real;
  double nominalAtStart = 0;
  Epoch() { real.start(); }
};
Epoch& epoch() {
  static Epoch e;
  return e;
}
}  // namespace

namespace Clock {

void SetSpeedFactor(double factor) {
  Epoch& e = epoch();
  // At factor 100, 2000 real ms since the last change add 200000 nominal ms.
  e.nominalAtStart += e.real.nsecsElapsed() / 1e6 * speedFactor.load();
  e.real.restart();
  // A zero or negative factor falls back to real time.
  speedFactor.store(factor > 0 ? factor : 1.0);
}

double SpeedFactor() { return speedFactor.load(); }

int64_t RealMs(int64_t nominalMs) {
  if (nominalMs <= 0) return 0;
  // At factor 100 a 5 ms delay gives 0.05, which rounds to 0; the floor below makes it 1.
  const auto real = static_cast<int64_t>(std::llround(nominalMs / speedFactor.load()));
  return std::max<int64_t>(1, real);
}

int64_t RealUs(int64_t nominalUs) {
  if (nominalUs <= 0) return 0;
  const auto real = static_cast<int64_t>(std::llround(static_cast<double>(nominalUs) / speedFactor.load()));
  return std::max<int64_t>(1, real);
}

int64_t NowMs() { return NowUs() / 1000; }

int64_t NowUs() {
  Epoch& e = epoch();
  return static_cast<int64_t>((e.nominalAtStart + e.real.nsecsElapsed() / 1e6 * speedFactor.load()) * 1000);
}

void SetSleepHook(SleepHook hook) { sleepHook.store(hook); }

}  // namespace Clock

namespace {

void SleepUs(int64_t nominalUs) {
  if (const Clock::SleepHook hook = sleepHook.load()) {
    // A positive pause is rounded up to whole ms, so 1500 us reach the hook as 2 and 1 us as 1.
    hook(nominalUs > 0 ? (nominalUs + 999) / 1000 : nominalUs / 1000);
    return;
  }
  if (nominalUs <= 0) return;
  QThread::usleep(static_cast<unsigned long>(Clock::RealUs(nominalUs)));
}

}  // namespace

void Sleep(int64_t nominalMs) { SleepUs(nominalMs * 1000); }

void SleepUntil(int64_t nominalUs) {
  const int64_t left = nominalUs - Clock::NowUs();
  if (left > 0) SleepUs(left);
}
