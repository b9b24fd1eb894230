#pragma once
// What the console's benchmarks share: a headless start without serial
// devices, and a dialog responder that prints every box, each of which is a
// failure there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Dialogs.h"
#include "PseudoTerminal.h"
#include "RuntimeFolder.h"

class PrintingResponder : public Dialogs::Responder {
 public:
  int boxes = 0;
  Dialogs::Answer box(const Dialogs::Box& b) override {
    ++boxes;
    std::fprintf(stderr, "box: %s\n", b.text.toLocal8Bit().constData());
    return b.buttons == Dialogs::Buttons::YesNo ? Dialogs::Answer::No : Dialogs::Answer::Cancel;
  }
  std::optional<QString> file(const Dialogs::FileRequest&) override { return std::nullopt; }
  std::optional<QFont> font(const QFont&) override { return std::nullopt; }
  void about(const Dialogs::AboutContent&) override {}
};

// Before the application object: no display, a runtime folder and
// pseudo-terminals of the process's own, and every COM port absent.
inline void PrepareHeadlessConsole() {
  UseOwnPseudoTerminals();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  UseOwnRuntimeFolder();
  for (int n = 1; n <= 16; ++n) setenv(("SERIAL_COM" + std::to_string(n)).c_str(), AbsentDevice, 1);
}
