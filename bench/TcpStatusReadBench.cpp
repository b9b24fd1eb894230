// Times full status reads over TCP: the console's own code against the
// emulated switcher listening on a loopback address of its own, reached
// through the window's Ethernet choice. Each of the twenty queries pauses
// 100 ms before it is sent, so a read cannot take less than 2000 ms; prints
// each read's time and its ratio to that floor.
// Usage: tcp_status_read_bench [reads]
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "Clock.h"
#include "ConsoleBench.h"
#include "EmulatedSwitcher.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "TClientSocket.h"
#include "TRadioGroup.h"
#include "link/Readparsestatusunit.h"
#include "link/Socketunit.h"

namespace {

constexpr int QueriesPerRead = 20;

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  PrepareHeadlessConsole();
  TApplication app(argc, argv);
  PrintingResponder responder;
  Dialogs::SetResponder(&responder);

  // The connect keeps the address in IPSave.ini, in the working directory.
  QTemporaryDir workDir;
  QDir::setCurrent(workDir.path());

  // The switcher listens at a port that needs no privilege; the console dials it there.
  EmulatedSwitcher sw;
  if (!sw.listenOnOwnAddress()) {
    std::fprintf(stderr, "cannot listen on a loopback address of this process's own\n");
    return 1;
  }
  SocketSettings.SwitcherPort = sw.port();

  auto form = std::make_unique<TMatrixForm>();
  auto info = std::make_unique<TInfoForm>();
  InfoForm = info.get();
  form->IPAddrEdit->setText(QString::fromStdString(sw.address()));
  form->SerialModeRadioGroup->setItemIndex(1);  // the Ethernet connect and its first read
  if (!form->ClientSocket1->Active() || form->EthernetConnected != 1 || responder.boxes) {
    std::fprintf(stderr, "the emulated switcher did not answer over TCP\n");
    return 1;
  }

  const double floorMs = QueriesPerRead * TcpQueryPauseMs;
  std::printf("full status read over loopback TCP, %d reads; floor %d x %d ms = %.0f ms\n", reads, QueriesPerRead,
              TcpQueryPauseMs, floorMs);
  std::printf("%6s %8s %8s %10s %8s\n", "read", "sent", "replied", "took ms", "ratio");
  double totalRatio = 0;
  for (int r = 1; r <= reads; ++r) {
    sw.clearRecord();
    const int64_t sentBefore = sw.bytesSent();
    QElapsedTimer clock;
    clock.start();
    const int32_t result = ReadAllStatus();
    const double took = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // The switcher counts a reply only after its send returns: let the last one settle.
    for (int64_t seen = -1; seen != sw.bytesSent();) {
      seen = sw.bytesSent();
      Sleep(5);
    }
    const auto lines = sw.lines().size();
    if (result != 1 || responder.boxes || lines != static_cast<size_t>(QueriesPerRead)) {
      std::fprintf(stderr, "read %d failed (%zu queries)\n", r, lines);
      return 1;
    }
    totalRatio += took / floorMs;
    std::printf("%6d %8lld %8lld %10.1f %8.3f\n", r, static_cast<long long>(sw.received().size()),
                static_cast<long long>(sw.bytesSent() - sentBefore), took, took / floorMs);
  }
  std::printf("mean ratio of time to the floor: %.3f\n", totalRatio / reads);
  form->ClientSocket1->Close();
  InfoForm = nullptr;
  return 0;
}
