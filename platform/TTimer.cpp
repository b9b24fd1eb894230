/*
 * Wraps a precise QTimer whose period is the interval passed through Clock::RealMs, so each start
 * turns program-clock milliseconds into real ones.
 */
#include "TTimer.h"

#include "Clock.h"

TTimer::TTimer(QObject* parent, int ms, bool on) : QObject(parent), intervalMs(ms) {
  timer.setTimerType(Qt::PreciseTimer);
  connect(&timer, &QTimer::timeout, this, &TTimer::OnTimer);
  setEnabled(on);
}

void TTimer::setInterval(int ms) {
  intervalMs = ms;
  if (timer.isActive()) restart();
}

void TTimer::setEnabled(bool on) {
  if (on)
    restart();
  else
    timer.stop();
}

void TTimer::restart() { timer.start(static_cast<int>(Clock::RealMs(intervalMs))); }
