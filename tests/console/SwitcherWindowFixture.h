#pragma once
// The console's windows with emulated switchers on pseudo-terminals mapped
// as COM ports, and a sped-up clock. Tests either set up the ports they need
// (SwitcherOn) and drive the link themselves, or start the program against
// one switcher on COM1 (StartConnected) and click the window's controls,
// reading back both the window and that switcher (Unit).
#include <QByteArray>
#include <QColor>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Clock.h"
#include "Colors.h"
#include "EmulatedSwitcher.h"
#include "LoopbackAddress.h"
#include "MatrixFormFixture.h"
#include "TApdComPort.h"
#include "Waits.h"
#include "link/Comportunit.h"
#include "link/Socketunit.h"

// The nineteen queries of a full status read, in order, each with its CR.
inline std::vector<QByteArray> FullRead() {
  std::vector<QByteArray> lines = {"MINFOVX\r", "OINFOVX\r", "OPINFOVX\r"};
  for (int n = 0; n < 8; ++n) lines.push_back("PINFOVX " + QByteArray::number(n) + "\r");
  lines.push_back("GINFOVX\r");
  for (int n = 0; n < 8; ++n) lines.push_back("PGINFOVX " + QByteArray::number(n) + "\r");
  return lines;
}

// A state record's bytes as they go over the link.
template <class Record>
QByteArray Bytes(const Record& record) {
  return emu::SwitcherState::bytesOf(record);
}

class SwitcherWindowTest : public MatrixFormTest {
 protected:
  // ConsoleProbeAt2s for its lifetime, and then the speed before.
  struct ProbingSpeed {
    ProbingSpeed() : before(Clock::SpeedFactor()) { Clock::SetSpeedFactor(ConsoleProbeAt2s); }
    ~ProbingSpeed() { Clock::SetSpeedFactor(before); }
    ProbingSpeed(const ProbingSpeed&) = delete;
    ProbingSpeed& operator=(const ProbingSpeed&) = delete;
    double before;
  };

  // How fast the clock runs (the speeds of support/Waits.h). Tests start at
  // ConsolePromptWaitAt2s: a command's prompt wait (80 ticks), the shortest
  // bound but the probe's that the switcher must beat, lasts 2.2 s of real
  // time, the read's watchdog 4.5 s. A probe that the switcher must answer
  // runs at ConsoleProbeAt2s, slower than real time; StartConnected and
  // Connect probe so. Where only the program's own timers run (nobody
  // answers), ProgramTimersOnly.
  static constexpr int ProbeTicks = 10;
  static_assert(ConsoleProbeAt2s == SpeedKeeping(ProbeTicks * 55));

  void SetUp() override {
    MatrixFormTest::SetUp();
    Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
    // Switchers on TCP listen at addresses of the test's own at this port,
    // which needs no privilege, unlike the switcher's own port 23.
    SocketSettings.SwitcherPort = OwnLoopbackPort;
    QObject::connect(form->ApdComPort1, &TApdComPort::OnWaitStart, [this](int t) { ticks.push_back(t); });
  }
  void TearDown() override {
    MatrixFormTest::TearDown();
    switchers.clear();
    Clock::SetSpeedFactor(RealTime);
    SocketSettings.SwitcherPort = 23;
  }

  // A switcher on com with these faults. When it cannot be attached the
  // test has failed fatally: the body stops at ASSERT_FALSE(HasFatalFailure())
  // or at the set-up helper after it (Connect, StartConnected).
  EmulatedSwitcher& SwitcherOn(int com, const emu::Faults& faults = {}) {
    switchers.push_back(std::make_unique<EmulatedSwitcher>());
    EmulatedSwitcher& sw = *switchers.back();
    [&] { ASSERT_TRUE(sw.attachToCom(com)) << "no emulated switcher on COM" << com; }();
    sw.setFaults(faults);
    return sw;
  }

  // Each prompt wait that starts from now on runs at ConsoleProbeAt2s if it
  // is a probe, else at ConsolePromptWaitAt2s: for a switcher that answers
  // both.
  QMetaObject::Connection AnsweredWaitsAt2s() { return UnansweredWaitsRunFast({}); }

  // The prompt waits that nobody answers, numbered from 0 in the order they
  // start, run at ProgramTimersOnly; the probes among the others, which the
  // switcher answers, at ConsoleProbeAt2s, and the rest at
  // ConsolePromptWaitAt2s.
  QMetaObject::Connection UnansweredWaitsRunFast(std::vector<int> unanswered) {
    return ::UnansweredWaitsRunFast(form->ApdComPort1, form.get(), std::move(unanswered),
                                    [](int t) { return t == ProbeTicks ? ConsoleProbeAt2s : ConsolePromptWaitAt2s; });
  }

  // The serial link up on com, as a COM item leaves it before its status
  // read; false when the switcher was not found there.
  [[nodiscard]] bool Connect(EmulatedSwitcher& sw, int com) {
    const ProbingSpeed probing;
    return Completed([&] {
      ASSERT_EQ(FindSerialDevice(com), 1);
      SetSerialConnected(true);
      sw.clearRecord();
      ticks.clear();
    });
  }

  // Runs action once, from the message loop, as soon as an operation that
  // holds Busy pumps it: as an operator's click during a status read is
  // handled.
  void WhileBusy(std::function<void()> action) {
    ::WhileBusy(
        form.get(), [this] { return form->Busy != 0; }, std::move(action));
  }

  static emu::Faults Silent() {
    emu::Faults f;
    f.silent = true;
    return f;
  }

  // ---- The program against one switcher on COM1 ----

  // The switcher on COM1, attached on first use.
  EmulatedSwitcher& Unit() {
    if (!unit) unit = &SwitcherOn(1);
    return *unit;
  }

  // Changes the unit's state before the window reads it.
  template <class F>
  void Prepare(F change) {
    Unit().with([&](emu::SwitcherProtocol& p) { change(p.state); });
  }

  // The start of the program up to its first status read; the lines of the
  // search and the read are forgotten. False when the start did not get there.
  [[nodiscard]] bool StartConnected() {
    EmulatedSwitcher& sw = Unit();
    TestResponder::instance().answerNext(Dialogs::Answer::Yes);
    const ProbingSpeed probing;
    form->show();
    const auto boxes = TestResponder::instance().takeBoxes();
    sw.clearRecord();
    return Completed([&] {
      ASSERT_EQ(boxes.size(), 1u);  // the connect question
      ASSERT_TRUE(Comport.SerialConnected);
      ASSERT_EQ(form->Busy, 0);
      ASSERT_EQ(form->Updating, 0);
    });
  }

  // The lines the unit received since the last call, without their CR.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const QByteArray& line : Unit().lines()) {
      EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
      out.push_back(line.chopped(1).toStdString());
    }
    Unit().clearRecord();
    return out;
  }

  // The unit's routes and the window agree: each output's pending or
  // committed route is what its video label shows, and the state records
  // hold the same.
  void ExpectSwitcherMatchesWindow() { ExpectSwitcherMatchesWindow(Unit()); }
  void ExpectSwitcherMatchesWindow(EmulatedSwitcher& sw) {
    const emu::SwitcherState state = sw.state();
    for (int o = 0; o < form->NumOutputs; ++o) {
      SCOPED_TRACE("output " + std::to_string(o + 1));
      const emu::Route route = state.routes[o];
      EXPECT_EQ(form->RouteTable[o].Input, route.input);
      EXPECT_EQ(form->RouteTable[o].Taken, route.taken);
      EXPECT_EQ(form->CommittedInput[o], state.committed[o]);
      const QString text = route.input == emu::None ? QStringLiteral("--") : QString::number(route.input + 1);
      EXPECT_EQ(form->VideoLabels[o]->text(), text);
      const QColor colour = route.taken == 0 ? clRed : route.input == emu::None ? clBtnFace : clLime;
      EXPECT_EQ(form->VideoLabels[o]->color(), colour);
    }
  }

  // The unit goes away as a line with this first word comes, without taking
  // it; from then on the operator gives up every retry of the link.
  void LoseUnitOn(const char* word) {
    emu::Faults gone;
    gone.hangUpBefore = word;
    Unit().setFaults(gone);
    TestResponder::instance().whileOpen = [](const Dialogs::Box& box) {
      if (box.caption == "COM Port error") TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
    };
  }
  // The retry questions of the link shown since the last call; after a
  // hang-up they are the only boxes (no note on the port comes with them).
  static int RetryBoxesShown() {
    int retries = 0;
    for (const Dialogs::Box& box : TestResponder::instance().takeBoxes()) {
      retries += box.caption == "COM Port error";
      EXPECT_EQ(box.caption, "COM Port error") << box.text.toStdString();
    }
    return retries;
  }

  std::vector<int> ticks;  // the time-out of every prompt wait, in order
  std::vector<std::unique_ptr<EmulatedSwitcher>> switchers;

 private:
  EmulatedSwitcher* unit = nullptr;
};
