#pragma once
// The console window started against an emulated switcher on COM1: the
// operator answers Yes to the connect question, the search finds the unit
// and the status read fills the window. Tests then click the window's
// controls and read back both the window and the switcher.
#include <QString>
#include <string>
#include <vector>

#include "Clock.h"
#include "Colors.h"
#include "Comportunit.h"
#include "EmulatedSwitcher.h"
#include "MatrixFormFixture.h"

class SwitcherWindowTest : public MatrixFormTest {
 protected:
  void SetUp() override {
    MatrixFormTest::SetUp();
    Clock::SetSpeedFactor(5);
    ASSERT_TRUE(switcher.attachToCom(1));
  }
  void TearDown() override {
    MatrixFormTest::TearDown();
    switcher.stop();
    Clock::SetSpeedFactor(1);
  }

  // Changes the switcher's state before the window reads it.
  template <class F>
  void Prepare(F change) {
    switcher.with([&](emu::SwitcherProtocol& p) { change(p.state); });
  }

  // The start of the program up to its first status read; the lines of the
  // search and the read are forgotten.
  void StartConnected() {
    TestResponder::instance().answerNext(Dialogs::Answer::Yes);
    form->show();
    const auto boxes = TestResponder::instance().takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);  // the connect question
    ASSERT_TRUE(IsSerialConnected());
    ASSERT_EQ(form->Busy, 0);
    ASSERT_EQ(form->Updating, 0);
    switcher.clearRecord();
  }

  // The lines the switcher received since the last call, without their CR.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const QByteArray& line : switcher.lines()) {
      EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
      out.push_back(line.chopped(1).toStdString());
    }
    switcher.clearRecord();
    return out;
  }

  // The switcher's routes and the window agree: each output's pending or
  // committed route is what its video label shows, and the state records
  // hold the same.
  void ExpectSwitcherMatchesWindow() {
    const emu::SwitcherState unit = switcher.state();
    for (int o = 0; o < form->NumOutputs; ++o) {
      SCOPED_TRACE("output " + std::to_string(o + 1));
      const emu::Route route = unit.routes[o];
      EXPECT_EQ(form->RouteTable[o].Input, route.input);
      EXPECT_EQ(form->RouteTable[o].Taken, route.taken);
      EXPECT_EQ(form->CommittedInput[o], unit.committed[o]);
      const QString text = route.input == emu::None ? QStringLiteral("--") : QString::number(route.input + 1);
      EXPECT_EQ(form->VideoLabels[o]->text(), text);
      const QColor colour = route.taken == 0 ? clRed : route.input == emu::None ? clBtnFace : clLime;
      EXPECT_EQ(form->VideoLabels[o]->color(), colour);
    }
  }

  EmulatedSwitcher switcher;
};
