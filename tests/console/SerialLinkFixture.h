#pragma once
// The console's windows with emulated switchers on pseudo-terminals mapped
// as COM ports, and a sped-up clock.
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "Clock.h"
#include "Comportunit.h"
#include "EmulatedSwitcher.h"
#include "MatrixFormFixture.h"
#include "TApdComPort.h"

class SerialLinkTest : public MatrixFormTest {
 protected:
  // Five times as fast: the emulated switcher still answers well within a
  // 10-tick probe on a loaded machine.
  static constexpr double Speed = 5;

  void SetUp() override {
    MatrixFormTest::SetUp();
    Clock::SetSpeedFactor(Speed);
    QObject::connect(form->ApdComPort1, &TApdComPort::OnWaitStart, [this](int t) { ticks.push_back(t); });
  }
  void TearDown() override {
    MatrixFormTest::TearDown();
    switchers.clear();
    Clock::SetSpeedFactor(1);
  }

  EmulatedSwitcher& SwitcherOn(int com, const emu::Faults& faults = {}) {
    switchers.push_back(std::make_unique<EmulatedSwitcher>());
    EmulatedSwitcher& sw = *switchers.back();
    EXPECT_TRUE(sw.attachToCom(com));
    sw.setFaults(faults);
    return sw;
  }

  // The serial link up on com, as a COM item leaves it before its status read.
  void Connect(EmulatedSwitcher& sw, int com) {
    ASSERT_EQ(FindSerialDevice(com), 1);
    SetSerialConnected(true);
    sw.clearRecord();
    ticks.clear();
  }

  // Runs the message loop for ms of real time.
  static void RunLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  static emu::Faults Silent() {
    emu::Faults f;
    f.silent = true;
    return f;
  }

  std::vector<int> ticks;  // the time-out of every prompt wait, in order
  std::vector<std::unique_ptr<EmulatedSwitcher>> switchers;
};
