// Counts how often the loader's window thread wakes while it waits: on a
// silent unit for a prompt over the serial port, for a reply over the serial
// port and over TCP until the watchdog gives up, during a connect that is
// refused, and during uploads over a pseudo-terminal taken in at the pace
// of a 115200 baud line and over loopback TCP. A wake-up is a voluntary
// context switch of the window thread (the thread blocked and was woken);
// the thread's processor time shows a wait that spins instead.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#include "LoaderBench.h"
#include "TTimer.h"

namespace {

constexpr int FileBytes = 64 * 1024;
constexpr int WatchdogMs = 3000;
constexpr int PromptTicks = 55;  // about 3 s

struct ThreadUsage {
  long wakeups = 0;
  double cpuMs = 0;
};

ThreadUsage Usage() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return {u.ru_nvcsw, ms(u.ru_utime) + ms(u.ru_stime)};
}

void Measure(const char* what, const std::function<bool()>& run) {
  QElapsedTimer clock;
  const ThreadUsage before = Usage();
  clock.start();
  const bool ok = run();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const ThreadUsage after = Usage();
  const long wakeups = after.wakeups - before.wakeups;
  std::printf("%-34s %s %7.2f s %8ld wake-ups %8.1f /s %7.1f ms cpu/s\n", what, ok ? "ok    " : "FAILED", seconds,
              wakeups, wakeups / seconds, (after.cpuMs - before.cpuMs) / seconds);
  std::fflush(stdout);
}

// A reply wait that the watchdog ends (an upload sets its interval anew).
bool ReplyWait() {
  RomcasterForm->CommandTimer->setInterval(WatchdogMs);
  RomcasterForm->SetCommandBuffer("VER");
  RomcasterForm->SendCmdCollectReply();
  return MainUnit.ReplyTimedOut == 1;
}

// The announced file goes out whole and the unit takes all of it.
bool Upload(EmulatedLoaderUnit& unit) {
  if (!AnnounceUpload(unit)) return false;
  RomcasterForm->UploadButtonClick();
  const auto uploads = unit.uploads();
  return ProgressForm->CancelRequested == 0 && uploads.size() == 1 && uploads[0].received == FileBytes;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareHeadlessLoader();
  TApplication app(argc, argv);
  if (!PrepareLoaderForms(FileBytes)) return 1;
  TRomcasterForm& form = *RomcasterForm;
  std::printf("wake-ups of the window thread; watchdog %d ms, prompt wait %d ticks, uploads of %d bytes\n", WatchdogMs,
              PromptTicks, FileBytes);

  {
    auto unit = EmulatedLoaderUnit::OnCom(1);
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
    if (!OpenSerial(1)) return 1;
    MainUnit.PromptTimeoutTicks = PromptTicks;
    Measure("serial prompt wait, silent unit", [&] { return !form.SendCOMCmd_GetPrompt("\r"); });
    Measure("serial reply wait, silent unit", ReplyWait);
    form.ApdComPort1->setOpen(false);
  }
  {
    auto unit = EmulatedLoaderUnit::OnCom(1);
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    unit->setReadPace(115200 / 10);
    if (!OpenSerial(1)) return 1;
    Measure("serial upload", [&] { return Upload(*unit); });
    form.ApdComPort1->setOpen(false);
  }
  {
    auto unit = UnitOnOwnAddress();
    if (!unit->ok() || !ConnectThroughDialog(*unit)) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
    MainUnit.EthernetRetried = 1;  // the watchdog gives up at once instead of reconnecting
    Measure("tcp reply wait, silent unit", ReplyWait);
    form.EnetDisconnect1Click();
    MainUnit.EthernetRetried = 0;
  }
  {
    auto unit = UnitOnOwnAddress();
    if (!unit->ok() || !ConnectThroughDialog(*unit)) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    Measure("tcp upload", [&] { return Upload(*unit); });
    form.EnetDisconnect1Click();
    unit->setRefusing(true);
    Measure("tcp connect, refused", [&] { return !ConnectThroughDialog(*unit); });
  }
  return 0;
}
