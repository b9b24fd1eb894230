#pragma once
// How every test waits on the program, and how fast it lets the program's
// clock run.
//
// A test speeds the clock up (Clock::SetSpeedFactor) so that the program's
// long timers pass quickly. The bounds that something running in real time
// must beat (the emulated unit or switcher answering, the kernel connecting,
// refusing or carrying bytes) shrink with them; on a loaded machine each of
// them must still last RealTimeBoundMs of real time. Where only the
// program's own timers run (nobody answers, a watchdog is meant to fire),
// the clock may run as fast as the test likes.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>

#include "Clock.h"

// The least real time a bound that a real-time party must beat lasts in a test.
inline constexpr int64_t RealTimeBoundMs = 2000;

// The fastest clock at which a bound of shortestBoundMs (program time), the
// shortest that a real-time party must beat, still lasts RealTimeBoundMs.
constexpr double SpeedKeeping(int64_t shortestBoundMs) {
  return static_cast<double>(shortestBoundMs) / RealTimeBoundMs;
}

// Runs the message loop for ms of real time, without spinning.
inline void RunLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the message loop for nominalMs of program time, however fast the
// clock runs: the window in which a fault would have shown.
inline void RunForProgramTime(int64_t nominalMs) {
  const int64_t until = Clock::NowMs() + nominalMs;
  for (int64_t left = nominalMs; left > 0; left = until - Clock::NowMs())
    RunLoop(static_cast<int>(Clock::RealMs(left)));
}

// Runs the message loop until done() holds; false when it still does not
// after boundMs of real time.
template <class F>
bool RunUntil(F done, int boundMs = 5000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > boundMs) return false;
    RunLoop(1);
  }
  return true;
}

// Runs action once, from the message loop, as soon as busy() holds there:
// as an operator's click is handled while an operation that pumps the loop
// runs. The watch ends with context.
inline void WhileBusy(QObject* context, std::function<bool()> busy, std::function<void()> action) {
  auto* watch = new QTimer(context);
  QObject::connect(watch, &QTimer::timeout, context, [watch, busy = std::move(busy), action = std::move(action)] {
    if (!busy()) return;
    watch->stop();
    watch->deleteLater();
    action();
  });
  watch->start(0);
}
