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
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Clock.h"

// The least real time a bound that a real-time party must beat lasts in a test.
inline constexpr int64_t RealTimeBoundMs = 2000;

// The fastest clock at which a bound of shortestBoundMs (program time), the
// shortest that a real-time party must beat, still lasts RealTimeBoundMs.
constexpr double SpeedKeeping(int64_t shortestBoundMs) {
  return static_cast<double>(shortestBoundMs) / RealTimeBoundMs;
}

// The speeds the tests run the clock at. Each ...At2s one is the fastest at
// which the bound in its name, the shortest a real-time party must beat
// where it is used, still lasts RealTimeBoundMs.
inline constexpr double RealTime = 1;
// The loader's serial reply wait (6 s), the shortest bound over its serial
// link: every test starts here.
inline constexpr double LoaderReplyWaitAt2s = SpeedKeeping(6000);
// The loader's upload watchdog (14 s), the shortest bound over TCP where the
// test and not the program's own connect links it.
inline constexpr double LoaderUploadWatchdogAt2s = SpeedKeeping(14000);
// The console's prompt wait after a command (80 ticks, 4.4 s: 2.2 s).
inline constexpr double ConsolePromptWaitAt2s = 2;
// The console's probe of a port (10 ticks, 550 ms): slower than real time.
inline constexpr double ConsoleProbeAt2s = SpeedKeeping(10 * 55);
// The console's stream wait for data over TCP (5 s).
inline constexpr double ConsoleStreamWaitAt2s = SpeedKeeping(5000);
// Where only the program's own timers run (no device, a silent one, a wait
// or a watchdog meant to run out): an 80-tick wait passes in 22 ms.
inline constexpr double ProgramTimersOnly = 200;

// The prompt waits that port starts from now on, numbered from 0 in their
// order: those in unanswered, which nobody answers, run at
// ProgramTimersOnly; every other one at answered(its ticks), a speed that
// keeps its bound. What runs between two waits keeps the speed of the wait
// before it. Ends with context, or when the connection is disconnected.
template <class Port, class Answered>
QMetaObject::Connection UnansweredWaitsRunFast(Port* port, QObject* context, std::vector<int> unanswered,
                                               Answered answered) {
  auto started = std::make_shared<int>(0);
  return QObject::connect(port, &Port::OnWaitStart, context,
                          [started, unanswered = std::move(unanswered), answered](int ticks) {
                            const bool nobody = std::count(unanswered.begin(), unanswered.end(), (*started)++) > 0;
                            Clock::SetSpeedFactor(nobody ? ProgramTimersOnly : answered(ticks));
                          });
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
