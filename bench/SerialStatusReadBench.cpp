// Times full status reads over RS-232: the console's own code against the
// emulated switcher on a pseudo-terminal, whose replies are paced at 57600
// baud (10 bits a byte). Prints each read's time and its ratio to the wire
// time of the bytes exchanged in both directions, and to that of the replies
// alone (a pseudo-terminal does not pace what the console sends).
// Usage: serial_status_read_bench [reads]
#include <QElapsedTimer>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "ConsoleBench.h"
#include "EmulatedSwitcher.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"
#include "link/Readparsestatusunit.h"

namespace {

constexpr int Baud = 57600;

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  PrepareHeadlessConsole();
  TApplication app(argc, argv);
  PrintingResponder responder;
  Dialogs::SetResponder(&responder);

  EmulatedSwitcher sw;
  if (!sw.attachToCom(1)) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  emu::Faults paced;
  paced.baud = Baud;
  sw.setFaults(paced);

  auto form = std::make_unique<TMatrixForm>();
  auto info = std::make_unique<TInfoForm>();
  InfoForm = info.get();
  if (FindSerialDevice(1) != 1) {
    std::fprintf(stderr, "the emulated switcher did not answer\n");
    return 1;
  }
  SetSerialConnected(true);

  std::printf("full status read over RS-232 at %d baud, %d reads\n", Baud, reads);
  std::printf("%6s %8s %8s %10s %10s %10s %8s %8s\n", "read", "sent", "replied", "wire ms", "reply ms", "took ms",
              "ratio", "to reply");
  double totalRatio = 0;
  for (int r = 1; r <= reads; ++r) {
    sw.clearRecord();
    const int64_t sentBefore = sw.bytesSent();
    QElapsedTimer clock;
    clock.start();
    const int32_t result = ReadAllStatus();
    const double took = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const int64_t sent = sw.received().size();
    const int64_t replied = sw.bytesSent() - sentBefore;
    const double wire = static_cast<double>(sent + replied) * 10.0 * 1000.0 / Baud;
    const double replyWire = static_cast<double>(replied) * 10.0 * 1000.0 / Baud;
    if (result != 1 || responder.boxes) {
      std::fprintf(stderr, "read %d failed\n", r);
      return 1;
    }
    totalRatio += took / wire;
    std::printf("%6d %8lld %8lld %10.1f %10.1f %10.1f %8.2f %8.2f\n", r, static_cast<long long>(sent),
                static_cast<long long>(replied), wire, replyWire, took, took / wire, took / replyWire);
  }
  std::printf("mean ratio of time to wire time: %.2f\n", totalRatio / reads);
  InfoForm = nullptr;
  return 0;
}
