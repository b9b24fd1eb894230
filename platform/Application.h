#pragma once
// The application object: title, message loop, one pump, cursors and the
// standard display of an exception that escapes an event handler.
#include <QApplication>
#include <QString>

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

// Processes window messages until done() holds, sleeping while none come.
// Something that runs meanwhile (a watchdog timer, an event) must end it.
template <typename Done>
void PumpUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the message loop until the main window closes; returns the exit code.
int Run();

void HourglassCursor();
void ArrowCursor();
bool IsHourglassCursor();

// Standard display of an escaped exception: its message in a box, then go on.
void ShowException(const QString& message);

}  // namespace Application
