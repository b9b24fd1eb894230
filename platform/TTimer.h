#pragma once
// A timer with an interval and an enabled switch; its interval runs on the
// program clock, so sped-up tests shorten it too.
#include <QObject>
#include <QTimer>

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr, int intervalMs = 1000, bool enabled = false);

  int interval() const { return intervalMs; }
  void setInterval(int ms);  // restarts the count when enabled
  bool enabled() const { return timer.isActive(); }
  void setEnabled(bool on);

 signals:
  void OnTimer();

 private:
  void restart();

  QTimer timer;
  int intervalMs;
};
