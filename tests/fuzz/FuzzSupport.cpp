/*
 * Gives the fuzz targets one offscreen application made on first use, a Qt message handler that
 * drops every message except fatal ones, and a responder that answers dialogs from a rotating
 * pattern of bits. It also provides a reader that walks the input bytes from the front. Both
 * failure paths remove the runtime folder before aborting.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "RuntimeFolder.h"

namespace Fuzz {

namespace {
void Silent(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "qt fatal: %s\n", message.toLocal8Bit().constData());
    RemoveOwnRuntimeFolder();
    std::abort();
  }
}
}  // namespace

void CheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  RemoveOwnRuntimeFolder();
  std::abort();
}

void StartApplication() {
  static TApplication* application = nullptr;
  if (application) return;
  // Every port from COM1 to COM16 is pointed at a path that does not exist.
  for (int n = 1; n <= 16; ++n)
    setenv(("SERIAL_COM" + std::to_string(n)).c_str(), "/nonexistent/vextral-fuzz-no-port", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's own event dispatcher pumps an empty queue faster than GLib's.
  setenv("QT_NO_GLIB", "1", 1);
  // The runtime folder must exist before the application is constructed.
  if (!UseOwnRuntimeFolder()) {
    std::fprintf(stderr, "cannot make a runtime folder in %s\n", qPrintable(QDir::tempPath()));
    std::abort();
  }
  qInstallMessageHandler(Silent);
  // Kept static because the application holds on to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  application = new TApplication(argc, argv);
  Dialogs::SetResponder(&Responder());
}

QuietResponder& Responder() {
  static QuietResponder responder;
  return responder;
}

Dialogs::Answer QuietResponder::box(const Dialogs::Box& box) {
  ++boxes;
  lastText = box.text;
  if (box.buttons == Dialogs::Buttons::Ok) return Dialogs::Answer::Ok;
  const bool yes = (answerBits & 1) != 0;
  // Rotates right by one, so the bit just used moves to bit 31 and the pattern repeats every 32
  // boxes that offer a choice; boxes with only OK use no bit.
  answerBits = answerBits >> 1 | (answerBits & 1) << 31;
  if (box.buttons == Dialogs::Buttons::YesNo) return yes ? Dialogs::Answer::Yes : Dialogs::Answer::No;
  return yes ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel;
}

uint8_t Input::Byte() {
  const auto b = Take(1);
  return b.empty() ? 0 : b[0];
}

uint16_t Input::Word() {
  // Reading the low byte in its own statement fixes the order of the reads: bytes 0x34, 0x12 give
  // 0x1234.
  const uint16_t low = Byte();
  return static_cast<uint16_t>(low | Byte() << 8);
}

std::span<const uint8_t> Input::Take(size_t count) {
  // Near the end this takes only what is left, and past the end it takes nothing.
  const auto taken = bytes.first(std::min(count, bytes.size()));
  bytes = bytes.subspan(taken.size());
  return taken;
}

}  // namespace Fuzz
