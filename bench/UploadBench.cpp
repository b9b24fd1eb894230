// Uploads a 256 KiB file to the emulated loader unit, over a pseudo-terminal
// taken in at the pace of a 115200 baud line and over loopback TCP connected
// through the Ethernet dialog, and
// prints the throughput against the line rate and against the bound that the
// two 61 ms pauses around each 2000-byte block set.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Application.h"
#include "AutoAnswer.h"
#include "ClientSocketUnit.h"
#include "Dialogs.h"
#include "EmulatedLoaderUnit.h"
#include "MainUnit.h"
#include "Progress.h"
#include "SplashUnit.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "ui_ClientSocketForm.h"

namespace {

constexpr int FileBytes = 256 * 1024;
constexpr double SerialBytesPerSecond = 115200 / 10.0;  // 8 data bits, start and stop bit
constexpr double TcpBoundBytesPerSecond = 2000 / 0.122;

struct Result {
  bool ok = false;
  double transferSeconds = 0;  // until the unit holds the last byte
  double callSeconds = 0;      // the whole upload, prompt check included
};

// Announces the prepared file to the unit and times the transfer.
Result upload(EmulatedLoaderUnit& unit) {
  TRomcasterForm& form = *RomcasterForm;
  form.FormatUploadCommand();
  form.SendPendingCmd();
  unit.waitFor([](const emu::LoaderUnitProtocol& p) { return !p.uploads.empty(); }, 5000);

  QElapsedTimer clock;
  std::atomic<qint64> doneMs{-1};
  clock.start();
  std::thread watch([&] {
    if (unit.waitFor([](const emu::LoaderUnitProtocol& p) { return !p.uploads.empty() && p.uploads.back().complete(); },
                     600000))
      doneMs = clock.elapsed();
  });
  form.UploadButtonClick();
  const qint64 callMs = clock.elapsed();
  watch.join();

  Result r;
  const auto uploads = unit.uploads();
  r.ok = doneMs >= 0 && ProgressForm->CancelRequested == 0 && uploads.size() == 1 && uploads[0].received == FileBytes &&
         uploads[0].checksum == form.FileChecksum;
  r.transferSeconds = doneMs / 1000.0;
  r.callSeconds = callMs / 1000.0;
  return r;
}

void print(const char* link, const Result& r, const char* reference, double referenceRate) {
  const double rate = FileBytes / r.transferSeconds;
  std::printf("%-6s %s  transfer %.2f s  %.0f bytes/s  %.3f of %s (%.0f bytes/s)  whole upload %.2f s\n", link,
              r.ok ? "ok    " : "FAILED", r.transferSeconds, rate, rate / referenceRate, reference, referenceRate,
              r.callSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication app(argc, argv);
  Dialogs::SetResponder(&AutoAnswerResponder::instance());  // a failure box is printed, not waited for
  Application::SetTitle(QStringLiteral("Romcaster"));

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  QDir::setCurrent(dir.path());
  QByteArray content;
  content.reserve(FileBytes);
  for (int i = 0; i < FileBytes; ++i) content += static_cast<char>((i * 131 + i / 7) & 0xFF);
  QFile file(QStringLiteral("fw.bin"));
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return 1;
  file.close();

  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  SplashForm = new TSplashForm;
  ClientSocketForm = new TClientSocketForm;
  TRomcasterForm& form = *RomcasterForm;
  std::snprintf(form.FileName.data(), form.FileName.size(), "fw.bin");
  std::snprintf(form.LoadAddress.data(), form.LoadAddress.size(), "8000");
  std::snprintf(form.VersionText.data(), form.VersionText.size(), "BENCH");
  if (form.get_file_checksum() != 1) return 1;
  MainUnit::PostUploadPauseMs() = 0;
  MainUnit::ExpectedPrompt() = MainUnit::LoaderPromptChar();
  std::printf("upload of %d bytes in blocks of 2000\n", FileBytes);

  {
    auto unit = EmulatedLoaderUnit::OnCom(1);
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    unit->setReadPace(static_cast<int>(SerialBytesPerSecond));
    form.ApdComPort1->setComNumber(1);
    form.ApdComPort1->setBaud(115200);
    if (!form.ApdComPort1->setOpen(true)) return 1;
    print("serial", upload(*unit), "the line rate", SerialBytesPerSecond);
    form.ApdComPort1->setOpen(false);
  }
  {
    auto unit = EmulatedLoaderUnit::OnTcp("127.0.0.1");
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    // Connected as the technician does: the Ethernet dialog's fields and its Connect button.
    ClientSocketForm->SetAddress({127, 0, 0, 1});
    ClientSocketForm->SetPort(unit->port());
    ClientSocketForm->ui->ConnectButton->click();
    if (!form.ClientSocket1->Active()) return 1;
    print("tcp", upload(*unit), "the pause bound", TcpBoundBytesPerSecond);
    form.EnetDisconnect1Click();
  }
  return 0;
}
