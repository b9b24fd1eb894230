// Shared main of every test program: runs the real widgets offscreen, fails
// any test on a Qt warning (a form connection to a missing slot is one) and
// answers every dialog through the test responder.
#include <gtest/gtest.h>

#include <QDir>
#include <QStyleFactory>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "Dialogs.h"
#include "PseudoTerminal.h"
#include "RuntimeFolder.h"
#include "TestResponder.h"

namespace {

void failOnWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::string text = message.toStdString();
  if (type == QtDebugMsg || type == QtInfoMsg) {
    fprintf(stderr, "qt: %s\n", text.c_str());
    return;
  }
  // Noise of the offscreen platform itself, not of our code.
  if (message.contains("does not support propagateSizeHints")) return;
  if (message.contains("does not support raise()")) return;  // showing a stay-on-top window
  fprintf(stderr, "qt warning: %s\n", text.c_str());
  if (::testing::UnitTest::GetInstance()->current_test_info()) ADD_FAILURE() << "Qt warning: " << text;
  if (type == QtFatalMsg) {
    RemoveOwnRuntimeFolder();
    std::abort();
  }
}

class ResponderCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { TestResponder::instance().reset(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: no process outside this run can reach its lines.
  if (!UseOwnPseudoTerminals()) fprintf(stderr, "note: the pseudo-terminals are the machine's (no user namespace)\n");
  // No test ever opens a real serial device: every COM port is absent until
  // a test maps it to a pseudo-terminal of its own.
  for (int n = 1; n <= 16; ++n) setenv(("SERIAL_COM" + std::to_string(n)).c_str(), AbsentDevice, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!UseOwnRuntimeFolder()) {
    fprintf(stderr, "cannot make a runtime folder in %s\n", qPrintable(QDir::tempPath()));
    return 1;
  }

  ::testing::InitGoogleTest(&argc, argv);
  TApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  qInstallMessageHandler(failOnWarning);
  Dialogs::SetResponder(&TestResponder::instance());
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResponderCheck);
  return RUN_ALL_TESTS();
}
