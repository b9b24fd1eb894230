// Main of the tests on a real X11 display: each test process starts its own
// Xvfb, so the suite needs no display and runs in parallel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "PseudoTerminal.h"
#include "RuntimeFolder.h"
#include "X11Display.h"

namespace {

class DesktopEnvironment : public ::testing::Environment {
 public:
  DesktopEnvironment(int& argc, char** argv) : argc(argc), argv(argv) {}

  void SetUp() override {
    ASSERT_TRUE(display.Start()) << "Xvfb did not start";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    application = std::make_unique<TApplication>(argc, argv);
  }

  void TearDown() override {
    application.reset();
    display.Stop();
  }

 private:
  int& argc;
  char** argv;
  X11Display display;
  std::unique_ptr<TApplication> application;
};

}  // namespace

int main(int argc, char** argv) {
  // The programs these tests start find no serial port.
  for (int n = 1; n <= 16; ++n) setenv(("SERIAL_COM" + std::to_string(n)).c_str(), AbsentDevice, 1);
  // Theirs and this process's own runtime folder.
  if (!UseOwnRuntimeFolder()) {
    std::fprintf(stderr, "cannot make a runtime folder in %s\n", qPrintable(QDir::tempPath()));
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DesktopEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
