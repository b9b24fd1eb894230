#include "Application.h"

#include <QCursor>
#include <QFont>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <exception>

#include "Clock.h"
#include "Dialogs.h"

// The fonts the forms name are Windows fonts; these free ones (installed by
// the set-up) are drawn in their place, with about the same metrics.
TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // A write past the file-size limit then fails as on a full disk, and the
  // program reports it, instead of the process being killed.
  std::signal(SIGXFSZ, SIG_IGN);
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    Application::ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    Application::ShowException(QStringLiteral("Unknown exception."));
  }
  return false;
}

namespace Application {

// The application name only: a display name would be appended to every
// window title the window manager shows.
void SetTitle(const QString& title) { QApplication::setApplicationName(title); }

QString Title() { return QApplication::applicationName(); }

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool PumpUntil(const std::function<bool()>& done, int64_t deadlineMs) {
  // The timer only wakes the wait when nothing else comes before the deadline.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  for (;;) {
    if (done()) return true;
    if (deadlineMs == NoDeadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      continue;
    }
    const int64_t remaining = deadlineMs - Clock::NowMs();
    if (remaining <= 0) return false;
    deadline.start(static_cast<int>(std::min<int64_t>(Clock::RealMs(remaining), INT32_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

int Run() { return QApplication::exec(); }

void HourglassCursor() {
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  else
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool IsHourglassCursor() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

void ArrowCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void ShowException(const QString& message) {
  Dialogs::MessageBox(nullptr, message, Title(), Dialogs::Buttons::Ok, Dialogs::Icon::Error);
}

}  // namespace Application
