// Uploads a 256 KiB file to the emulated loader unit, over a pseudo-terminal
// taken in at the pace of a 115200 baud line and over loopback TCP connected
// through the Ethernet dialog, and
// prints the throughput against the line rate and against the bound that the
// two 61 ms pauses around each 2000-byte block set. The throughput counts the
// pause before the first block and the full pauses of the short last one; over
// TCP the pace of the blocks is printed as well: the time from the unit's
// first byte to its last, a share for each block after the first, against the
// 122 ms of the two pauses.
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "LoaderBench.h"

namespace {

constexpr int FileBytes = 256 * 1024;
constexpr double SerialBytesPerSecond = 115200 / 10.0;  // 8 data bits, start and stop bit
constexpr int BlockBytes = 2000;
constexpr double TcpBlockBoundMs = 2 * 61;
constexpr double TcpBoundBytesPerSecond = BlockBytes * 1000 / TcpBlockBoundMs;
constexpr int Blocks = (FileBytes + BlockBytes - 1) / BlockBytes;

struct Result {
  bool ok = false;
  double transferSeconds = 0;  // until the unit holds the last byte
  double streamSeconds = 0;    // from the unit's first byte to its last
  double callSeconds = 0;      // the whole upload, prompt check included
};

// Announces the prepared file to the unit and times the transfer.
Result upload(EmulatedLoaderUnit& unit) {
  TRomcasterForm& form = *RomcasterForm;
  AnnounceUpload(unit);

  QElapsedTimer clock;
  std::atomic<qint64> firstMs{-1};
  std::atomic<qint64> doneMs{-1};
  clock.start();
  std::thread watch([&] {
    if (unit.waitFor(
            [](const emu::LoaderUnitProtocol& p) { return !p.uploads.empty() && p.uploads.back().received > 0; },
            600000))
      firstMs = clock.elapsed();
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
  r.streamSeconds = (doneMs - firstMs) / 1000.0;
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
  PrepareHeadlessLoader();
  TApplication app(argc, argv);
  if (!PrepareLoaderForms(FileBytes)) return 1;
  TRomcasterForm& form = *RomcasterForm;
  std::printf("upload of %d bytes in blocks of 2000\n", FileBytes);

  {
    auto unit = EmulatedLoaderUnit::OnCom(1);
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    unit->setReadPace(static_cast<int>(SerialBytesPerSecond));
    if (!OpenSerial(1)) return 1;
    print("serial", upload(*unit), "the line rate", SerialBytesPerSecond);
    form.ApdComPort1->setOpen(false);
  }
  {
    auto unit = UnitOnOwnAddress();
    if (!unit->ok()) return 1;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    if (!ConnectThroughDialog(*unit)) return 1;
    const Result r = upload(*unit);
    print("tcp", r, "the pause bound", TcpBoundBytesPerSecond);
    const double paceMs = r.streamSeconds * 1000 / (Blocks - 1);
    std::printf("tcp    block pace %.2f ms  %.4f of the pause bound (%.0f ms a block)\n", paceMs,
                TcpBlockBoundMs / paceMs, TcpBlockBoundMs);
    form.EnetDisconnect1Click();
  }
  return 0;
}
