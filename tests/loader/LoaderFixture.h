#pragma once
// Builds the loader's four windows in a working directory of the test's own,
// with a sped-up clock and the process end recorded instead of carried out.
//
// How fast the clock runs (the speeds of support/Waits.h). Every test starts
// at LoaderReplyWaitAt2s: each bound that the emulated unit or the kernel
// must beat (a prompt, a reply, a connect or its refusal, a block taken in)
// then lasts 2 s of real time or more, the shortest of them, the serial reply
// wait of 6 s, 2 s. Over TCP, linked by the test and not by the program's own
// connect, the shortest is the watchdog of an upload (14 s):
// LoaderUploadWatchdogAt2s. Where only the program's own timers run (no unit,
// a silent one, a wait or a watchdog meant to run out), a test chooses
// ProgramTimersOnly.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Application.h"
#include "ClientSocketUnit.h"
#include "Clock.h"
#include "EmulatedLoaderUnit.h"
#include "MainUnit.h"
#include "Process.h"
#include "Progress.h"
#include "SetUpSteps.h"
#include "SplashUnit.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TClientSocket.h"
#include "TStatusBar.h"
#include "TTimer.h"
#include "TestResponder.h"
#include "Waits.h"
#include "ui_RomcasterForm.h"

class LoaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Clock::SetSpeedFactor(LoaderReplyWaitAt2s);
    Application::SetTitle(QStringLiteral("Romcaster"));
    // What the platform holds for the whole process, as at program start.
    Application::ArrowCursor();
    ShowPortsInUse = true;
    Process::SetEndHandler([this](int code) { endRequests.push_back(code); });
  }

  void TearDown() override {
    destroyForms();
    Process::SetEndHandler(nullptr);
    Clock::SetSpeedFactor(RealTime);
    QDir::setCurrent(previousDir);
  }

  void destroyForms() {
    delete ClientSocketForm;
    delete SplashForm;
    delete ProgressForm;
    delete RomcasterForm;
    ClientSocketForm = nullptr;
    SplashForm = nullptr;
    ProgressForm = nullptr;
    RomcasterForm = nullptr;
  }

  // False when the file could not be written.
  [[nodiscard]] static bool writeDefaults(const QByteArray& content) {
    QFile f(QStringLiteral("LoaderDefault.ini"));
    const bool written = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    EXPECT_TRUE(written) << "cannot write LoaderDefault.ini: " << f.errorString().toStdString();
    return written;
  }

  // The forms in the program's order; the main window not yet shown.
  TRomcasterForm& create() {
    RomcasterForm = new TRomcasterForm;
    ProgressForm = new TProgressForm;
    SplashForm = new TSplashForm;
    ClientSocketForm = new TClientSocketForm;
    return *RomcasterForm;
  }

  // Creates the forms and shows the main window: the start sequence runs.
  TRomcasterForm& start() {
    TRomcasterForm& form = create();
    form.show();
    return form;
  }

  // The prompt waits on the serial port that nobody answers, numbered from 0
  // in the order they start, run at ProgramTimersOnly; the others, which the
  // unit answers, at LoaderReplyWaitAt2s. What runs between two waits keeps
  // the speed of the wait before it.
  static QMetaObject::Connection UnansweredWaitsRunFast(std::vector<int> unanswered) {
    return ::UnansweredWaitsRunFast(RomcasterForm->ApdComPort1, RomcasterForm, std::move(unanswered),
                                    [](int) { return LoaderReplyWaitAt2s; });
  }

  Ui::RomcasterForm& ui() { return *RomcasterForm->ui; }
  QString status() { return ui().InfoStatusBar->simpleText(); }

  // The program's output handed to the line and the unit's line quiet since:
  // what the unit has received now is all it gets of what ran so far.
  static bool unitQuiet(EmulatedLoaderUnit& unit) {
    TApdComPort* port = RomcasterForm ? RomcasterForm->ApdComPort1 : nullptr;
    return RunUntil([port] { return !port || !port->Open() || port->OutBuffUsed() == 0; }) && unit.waitUntilQuiet();
  }

  // Connects ClientSocket1 to a unit on loopback TCP; false when it did not connect.
  [[nodiscard]] static bool connectTcp(EmulatedLoaderUnit& unit, const char* address) {
    RomcasterForm->ClientSocket1->Address = QString::fromLatin1(address);
    RomcasterForm->ClientSocket1->Port = unit.port();
    RomcasterForm->ClientSocket1->Open();
    const bool connected = RunUntil([] { return RomcasterForm->ClientSocket1->Active(); });
    EXPECT_TRUE(connected) << "no connection to " << address << " port " << unit.port();
    return connected;
  }

  std::vector<QString> takeBoxTexts() { return BoxTexts(TestResponder::instance().takeBoxes()); }

  QTemporaryDir dir;
  QString previousDir;
  std::vector<int> endRequests;
};
