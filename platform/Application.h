#pragma once
// The application object: title, message loop, one pump, cursors and the
// standard display of an exception that escapes an event handler.
#include <QApplication>
#include <QString>
#include <cstdint>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  // Catches what a handler throws, shows it and goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

namespace Application {

void SetTitle(const QString& title);
QString Title();

// Pumps the pending window messages once.
void ProcessMessages();

// Processes window messages as they come and sleeps while none come, until
// done() holds or the program clock (Clock::NowMs) reaches deadlineMs. done()
// is asked first and after each batch of messages, so it must turn true only
// through a message (an event, a timer, a queued call). True when it did.
// Without a deadline something that runs meanwhile (a watchdog timer, an
// event) must end the wait.
constexpr int64_t NoDeadline = INT64_MAX;
bool PumpUntil(const std::function<bool()>& done, int64_t deadlineMs = NoDeadline);

// Runs the message loop until the main window closes; returns the exit code.
int Run();

void HourglassCursor();
void ArrowCursor();
bool IsHourglassCursor();

// Standard display of an escaped exception: its message in a box, then go on.
void ShowException(const QString& message);

}  // namespace Application
