// Main of the tests on a real X11 display: each test process starts its own
// Xvfb, so the suite needs no display and runs in parallel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "PseudoTerminal.h"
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
  const std::string runtime = QDir::tempPath().toStdString() + "/vextral-test-runtime";
  QDir().mkpath(QString::fromStdString(runtime));
  QFile::setPermissions(QString::fromStdString(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DesktopEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
