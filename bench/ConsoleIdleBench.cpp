// Counts how often the console's window thread wakes while nothing happens:
// connected at start to the emulated switcher on a pseudo-terminal, with the
// line lights following the port, the switcher then silent. A wake-up is a
// voluntary context switch of the window thread (the thread blocked and was
// woken); its processor time is given as a share of one core, and that of
// the whole process (the emulated switcher's thread included) beside it.
// Usage: console_idle_bench [seconds]
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Application.h"
#include "ConsoleBench.h"
#include "EmulatedSwitcher.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "link/Comportunit.h"

namespace {

constexpr int SettleMs = 2000;

struct ThreadUsage {
  long wakeups = 0;
  double cpuMs = 0;
  double processCpuMs = 0;
};

double CpuMs(const rusage& u) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

ThreadUsage Usage() {
  rusage thread{}, process{};
  getrusage(RUSAGE_THREAD, &thread);
  getrusage(RUSAGE_SELF, &process);
  return {thread.ru_nvcsw, CpuMs(thread), CpuMs(process)};
}

// The window's loop left to itself for ms.
void RunLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window's loop left to itself for that long, after a while to settle
// (the start's last paints and deferred work).
void MeasureIdle(const char* what, int seconds) {
  RunLoop(SettleMs);
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  const ThreadUsage before = Usage();
  clock.start();
  loop.exec();
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const ThreadUsage after = Usage();
  const long wakeups = after.wakeups - before.wakeups;
  std::printf("%-34s %7.2f s %8ld wake-ups %8.1f /s %7.3f %% of a core (process %.3f %%)\n", what, elapsed, wakeups,
              wakeups / elapsed, (after.cpuMs - before.cpuMs) / elapsed / 10.0,
              (after.processCpuMs - before.processCpuMs) / elapsed / 10.0);
  std::fflush(stdout);
}

// Yes to the question at start whether to connect over the serial port;
// any other box is printed and counts as a failure.
class StartResponder : public PrintingResponder {
 public:
  bool asked = false;
  Dialogs::Answer box(const Dialogs::Box& b) override {
    if (!asked && b.buttons == Dialogs::Buttons::YesNo) {
      asked = true;
      return Dialogs::Answer::Yes;
    }
    return PrintingResponder::box(b);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  PrepareHeadlessConsole();
  TApplication app(argc, argv);
  StartResponder responder;
  Dialogs::SetResponder(&responder);
  // The console reads IPSave.ini from its working directory.
  QTemporaryDir workDir;
  QDir::setCurrent(workDir.path());
  std::printf("wake-ups of the console's window thread, idle %d s; goal under 0.3 %% of a core\n", seconds);

  EmulatedSwitcher sw;
  if (!sw.attachToCom(1)) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  auto form = std::make_unique<TMatrixForm>();
  auto info = std::make_unique<TInfoForm>();
  InfoForm = info.get();
  form->show();
  if (!responder.asked || !Comport.SerialConnected || !form->ApdSLController1->Monitoring() || responder.boxes) {
    std::fprintf(stderr, "the console did not connect to the emulated switcher\n");
    return 1;
  }
  emu::Faults silent;
  silent.silent = true;
  sw.setFaults(silent);
  MeasureIdle("serial link open, silent switcher", seconds);
  InfoForm = nullptr;
  return responder.boxes == 0 ? 0 : 1;
}
