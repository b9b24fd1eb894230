// Routing with Take and Cancel, Clear All and the reclockers, clicked on the
// window against the emulated Unit().
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTabBar>
#include <QTimer>
#include <functional>

#include "Displayunit.h"
#include "DrawnColour.h"
#include "LabelFit.h"
#include "SwitcherWindowFixture.h"
#include "TApdStatusLight.h"
#include "TColorLabel.h"

namespace {

using Lines = std::vector<std::string>;

class RoutingTest : public SwitcherWindowTest {
 protected:
  void Route(int output, int input) {
    form->OutputButtons[output - 1]->click();
    form->InputButtons[input - 1]->click();
  }
  // The 1-based numbers of the yellow input buttons.
  std::vector<int> YellowInputs() const {
    std::vector<int> yellow;
    for (int i = 0; i < 16; ++i)
      if (form->InputButtons[i]->color() == clYellow) yellow.push_back(i + 1);
    return yellow;
  }
  // Picks a page as the operator does, by its tab.
  void ChoosePage(QWidget* page) {
    form->MainPageControl->tabBar()->setCurrentIndex(form->MainPageControl->indexOf(page));
  }
  void ExpectNothingSelected() {
    EXPECT_EQ(form->SelectedOutput, NoneIndex);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(form->OutputButtons[k]->color(), clBtnFace) << k + 1;
      EXPECT_EQ(form->InputButtons[k]->color(), clBtnFace) << k + 1;
    }
  }
};

}  // namespace

TEST_F(RoutingTest, OneOutputThroughPendingRouteBackToCommittedInputAndDisconnect) {
  Prepare([](emu::SwitcherState& s) {
    s.routes[1] = {3, 1};
    s.committed[1] = 3;
  });
  ASSERT_TRUE(StartConnected());

  form->InputButtons[6]->click();  // no output selected yet
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->RouteTable[1].Input, 3);

  form->OutputButtons[1]->click();
  EXPECT_EQ(form->OutputButtons[1]->color(), clYellow);
  EXPECT_EQ(YellowInputs(), std::vector<int>{4});
  form->OutputButtons[1]->click();  // a second click neither deselects nor sends
  EXPECT_EQ(form->SelectedOutput, 1);
  EXPECT_EQ(form->OutputButtons[1]->color(), clYellow);
  EXPECT_EQ(Sent(), Lines{});

  struct Step {
    int input;
    const char* line;
    const char* label;
    std::vector<int> yellow;
  };
  const Step walk[] = {
      {7, "RTEMP 2 7", "7", {7}},
      {4, "RTEMP 2 4", "4", {4}},  // the committed input while pending: still pending
      {4, "RTEMP 2 0", "--", {}},  // the committed input again: a pending disconnect
  };
  for (const Step& step : walk) {
    SCOPED_TRACE(step.line);
    form->InputButtons[step.input - 1]->click();
    EXPECT_EQ(Sent(), Lines{step.line});
    EXPECT_EQ(form->VideoLabels[1]->text(), step.label);
    EXPECT_EQ(form->VideoLabels[1]->color(), clRed);
    EXPECT_EQ(YellowInputs(), step.yellow);
    EXPECT_EQ(form->OutputButtons[1]->color(), clYellow);
    ExpectSwitcherMatchesWindow();
  }

  form->TakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 1"});
  EXPECT_EQ(form->VideoLabels[1]->text(), "--");
  EXPECT_EQ(form->VideoLabels[1]->color(), clBtnFace);
  EXPECT_EQ(form->CommittedInput[1], NoneIndex);
  EXPECT_EQ(form->SelectedOutput, 1);
  ExpectSwitcherMatchesWindow();
}

// Withdrawing one output's pending route: the switcher can only drop all
// pending routes, so the others are set again and both sides agree.
TEST_F(RoutingTest, WithdrawingOnePendingRouteKeepsTheOthersPendingAtTheSwitcher) {
  Prepare([](emu::SwitcherState& s) {
    for (auto [output, input] : {std::pair{0, 1}, {1, 4}, {2, 6}}) {
      s.routes[output] = {static_cast<uint8_t>(input), 1};
      s.committed[output] = static_cast<uint8_t>(input);
    }
  });
  ASSERT_TRUE(StartConnected());
  Route(1, 3);
  Route(3, 7);  // its committed input: pending disconnect
  Route(2, 9);
  EXPECT_EQ(Sent(), (Lines{"RTEMP 1 3", "RTEMP 3 0", "RTEMP 2 9"}));

  form->InputButtons[8]->click();
  EXPECT_EQ(Sent(), (Lines{"TAKE 0", "RTEMP 1 3", "RTEMP 3 0"}));
  EXPECT_EQ(form->VideoLabels[1]->text(), "5");
  EXPECT_EQ(form->VideoLabels[1]->color(), clLime);
  EXPECT_EQ(YellowInputs(), std::vector<int>{5});
  EXPECT_EQ(form->SelectedOutput, 1);
  ExpectSwitcherMatchesWindow();

  form->TakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 1"});
  EXPECT_EQ(form->CommittedInput[0], 2);
  EXPECT_EQ(form->CommittedInput[1], 4);
  EXPECT_EQ(form->CommittedInput[2], NoneIndex);
  ExpectSwitcherMatchesWindow();
}

TEST_F(RoutingTest, TakeAlwaysSendsAndCancelSendsOnlyWhenSomethingWasPending) {
  ASSERT_TRUE(StartConnected());
  form->TakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 1"});
  EXPECT_FALSE(form->ApdStatusLight1->lit());

  form->OutputButtons[3]->click();
  form->CancelTakeButton->click();
  EXPECT_EQ(Sent(), Lines{});
  ExpectNothingSelected();

  Route(4, 2);
  Route(6, 3);
  form->CancelTakeButton->click();
  EXPECT_EQ(Sent(), (Lines{"RTEMP 4 2", "RTEMP 6 3", "TAKE 0"}));
  ExpectNothingSelected();
  ExpectSwitcherMatchesWindow();
}

TEST_F(RoutingTest, ReturningToVideoSwitchingCancelsPendingRoutes) {
  ASSERT_TRUE(StartConnected());
  const auto leaveAndReturn = [&] {
    ChoosePage(form->LabelTabSheet);
    EXPECT_EQ(Sent(), Lines{});
    ChoosePage(form->ControlTabSheet);
  };
  Route(2, 3);
  Route(5, 6);
  Sent();
  leaveAndReturn();
  EXPECT_EQ(Sent(), Lines{"TAKE 0"});
  ExpectNothingSelected();
  ExpectSwitcherMatchesWindow();

  form->OutputButtons[0]->click();  // selected, nothing pending
  leaveAndReturn();
  EXPECT_EQ(Sent(), Lines{});
  ExpectNothingSelected();
}

TEST_F(RoutingTest, ClearAllDropsPendingRoutesFirstThenClears) {
  Prepare([](emu::SwitcherState& s) {
    s.routes[0] = {5, 1};
    s.committed[0] = 5;
  });
  ASSERT_TRUE(StartConnected());
  Route(2, 3);
  Route(7, 8);
  Sent();
  form->ClearAllRoutingButton->click();
  EXPECT_EQ(Sent(), (Lines{"TAKE 0", "CLEAR"}));
  ExpectNothingSelected();
  for (int o = 0; o < 16; ++o) {
    EXPECT_EQ(form->VideoLabels[o]->text(), "--");
    EXPECT_EQ(form->CommittedInput[o], NoneIndex);
  }
  ExpectSwitcherMatchesWindow();

  form->OutputButtons[0]->click();
  form->ClearAllRoutingButton->click();
  EXPECT_EQ(Sent(), Lines{"CLEAR"});
  ExpectNothingSelected();
  ExpectSwitcherMatchesWindow();
}

// A box clicked while a guard was held shows a mark its reclocker does not
// have. Clear All redraws the rows: the box follows the state again, and
// setting it runs its handler inside Clear All's guard, so no RCLOCK goes out.
TEST_F(RoutingTest, ClearAllPutsAReclockerBoxOutOfStepBackWithoutSwitchingIt) {
  Prepare([](emu::SwitcherState& s) { s.reclockerMask = 1u << 2; });  // output 3 on
  ASSERT_TRUE(StartConnected());
  QCheckBox* on = form->ReclockerCheckBoxes[2];
  QCheckBox* off = form->ReclockerCheckBoxes[6];
  ASSERT_TRUE(on->isChecked());
  ASSERT_FALSE(off->isChecked());
  form->Updating = 1;
  on->click();
  off->click();
  form->Updating = 0;
  ASSERT_FALSE(on->isChecked());
  ASSERT_TRUE(off->isChecked());
  ASSERT_EQ(Sent(), Lines{});

  form->ClearAllRoutingButton->click();
  EXPECT_EQ(Sent(), Lines{"CLEAR"});
  EXPECT_TRUE(on->isChecked());
  EXPECT_FALSE(off->isChecked());
  EXPECT_EQ(form->ReclockerOn[2], 1);
  EXPECT_EQ(form->ReclockerOn[6], 0);
  EXPECT_EQ(Unit().state().reclockerMask, 1u << 2);
  EXPECT_EQ(form->Busy, 0);

  // The boxes answer the operator again.
  off->click();
  EXPECT_EQ(Sent(), Lines{"RCLOCK 7 1"});
}

// The program sets a box when the state changes under it; that runs the
// box's handler as a click would, and the guards decide what it sends.
TEST_F(RoutingTest, AReclockerBoxTheProgramSetsSendsItsStateOnlyOutsideTheGuards) {
  ASSERT_TRUE(StartConnected());
  form->ReclockerOn[4] = 1;
  ShowOutputReclock(4);
  EXPECT_TRUE(form->ReclockerCheckBoxes[4]->isChecked());
  EXPECT_EQ(Sent(), Lines{"RCLOCK 5 1"});
  EXPECT_EQ(Unit().state().reclockerMask, 1u << 4);

  form->Updating = 1;
  form->ReclockerOn[4] = 0;
  ShowOutputReclock(4);
  form->Updating = 0;
  EXPECT_FALSE(form->ReclockerCheckBoxes[4]->isChecked());
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Unit().state().reclockerMask, 1u << 4);
}

TEST_F(RoutingTest, EightByEightModelLeavesEntriesNineToSixteenAlone) {
  Prepare([](emu::SwitcherState& s) { s.modelCode = 10; });
  ASSERT_TRUE(StartConnected());
  ASSERT_EQ(form->NumOutputs, 8);
  // What an earlier 16 x 16 state left in the upper entries.
  for (int o = 8; o < 16; ++o) {
    form->RouteTable[o] = {5, 0};
    form->CommittedInput[o] = 6;
  }
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"Take", [&] { form->TakeButton->click(); }},
      {"Cancel", [&] { form->CancelTakeButton->click(); }},
      {"Clear All", [&] { form->ClearAllRoutingButton->click(); }},
  };
  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    Route(1, 2);
    run();
    for (int o = 8; o < 16; ++o) {
      EXPECT_EQ(form->RouteTable[o].Input, 5);
      EXPECT_EQ(form->RouteTable[o].Taken, 0);
      EXPECT_EQ(form->CommittedInput[o], 6);
    }
    ExpectSwitcherMatchesWindow();
  }
}

TEST_F(RoutingTest, ReclockerBoxSwitchesItsOutputUnlessAGuardIsHeld) {
  ASSERT_TRUE(StartConnected());
  const uint16_t mask = form->MatrixInfo.ReclockerMask;
  QCheckBox* box = form->ReclockerCheckBoxes[4];
  ASSERT_FALSE(box->isChecked());
  box->click();
  EXPECT_EQ(Sent(), Lines{"RCLOCK 5 1"});
  EXPECT_EQ(form->ReclockerOn[4], 1);
  EXPECT_EQ(form->MatrixInfo.ReclockerMask, mask);
  EXPECT_EQ(Unit().state().reclockerMask, 1u << 4);

  const std::pair<const char*, std::function<void(int)>> guards[] = {
      {"Updating", [&](int on) { form->Updating = static_cast<uint8_t>(on); }},
      {"Busy", [&](int on) { form->Busy = on; }},
  };
  for (const auto& [name, hold] : guards) {
    SCOPED_TRACE(name);
    hold(1);
    box->click();
    EXPECT_FALSE(box->isChecked());  // the mark toggles, nothing else
    EXPECT_EQ(form->ReclockerOn[4], 1);
    EXPECT_EQ(Sent(), Lines{});
    box->click();
    hold(0);
  }
  box->click();
  EXPECT_EQ(Sent(), Lines{"RCLOCK 5 0"});
  EXPECT_EQ(form->ReclockerOn[4], 0);
}

// Take and Cancel hold no guard but wait for no other operation: while one
// holds Busy they are ignored.
TEST_F(RoutingTest, TakeAndCancelAreIgnoredWhileAnotherOperationHoldsTheLink) {
  ASSERT_TRUE(StartConnected());
  Route(3, 4);
  Sent();
  form->Busy = 1;
  form->TakeButton->click();
  form->CancelTakeButton->click();
  form->ClearAllRoutingButton->click();
  form->Busy = 0;
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->RouteTable[2].Taken, 0);
  EXPECT_EQ(form->SelectedOutput, 2);
  ExpectSwitcherMatchesWindow();
}

// During a preset preview Take and Cancel end the preview instead: neither
// "TAKE 1" nor "TAKE 0" goes out.
TEST_F(RoutingTest, TakeAndCancelLeaveAPresetPreviewToThePresetBox) {
  ASSERT_TRUE(StartConnected());
  Route(3, 4);
  Sent();
  for (QPushButton* button : {form->CancelTakeButton, form->TakeButton}) {
    SCOPED_TRACE(button->objectName().toStdString());
    form->PresetRecallPending = 1;
    button->click();
    for (const std::string& line : Sent()) EXPECT_NE(line.rfind("TAKE", 0), 0u) << line;
  }
}

TEST_F(RoutingTest, TakeClickedDuringAStatusReadSendsNothingIntoIt) {
  ASSERT_TRUE(StartConnected());
  Route(5, 6);
  Sent();
  bool clicked = false;
  WhileBusy([&] {
    clicked = true;
    form->TakeButton->click();
    form->CancelTakeButton->click();
  });
  form->UpdateStatus->click();
  ASSERT_TRUE(clicked);
  const Lines lines = Sent();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "TAKE 0");  // the read's own cancel
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_NE(lines[k].rfind("TAKE", 0), 0u) << lines[k];
  EXPECT_EQ(lines.back(), "PGINFOVX 7");
  EXPECT_EQ(form->Busy, 0);
  ExpectSwitcherMatchesWindow();
}

TEST_F(RoutingTest, StatusLightIsLitWhileTakeWaitsAndTakeDoesNotReenter) {
  ASSERT_TRUE(StartConnected());
  Clock::SetSpeedFactor(10 * ConsolePromptWaitAt2s);  // nobody answers from here on
  Unit().setFaults([] {
    emu::Faults f;
    f.silent = true;
    return f;
  }());
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  bool litMeanwhile = false;
  size_t linesMeanwhile = 0;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    litMeanwhile = form->ApdStatusLight1->lit();
    // What went out before the box has reached the switcher; the clicks send nothing.
    EXPECT_TRUE(Unit().waitUntilQuiet());
    linesMeanwhile = Unit().lines().size();
    form->TakeButton->click();
    form->CancelTakeButton->click();
    EXPECT_TRUE(Unit().waitUntilQuiet());
    EXPECT_EQ(Unit().lines().size(), linesMeanwhile);
  };
  form->TakeButton->click();
  TestResponder::instance().whileOpen = nullptr;
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "COM Port error");
  EXPECT_TRUE(litMeanwhile);
  EXPECT_FALSE(form->ApdStatusLight1->lit());
  EXPECT_EQ(Unit().lines().size(), linesMeanwhile);
  EXPECT_EQ(Sent().front(), "TAKE 1");
  EXPECT_EQ(form->Busy, 0);
}

// What the operator sees of each route state is the colour drawn behind its
// video label: lime committed, red pending, the button face unrouted. A
// picture of the page is kept in the build tree for a person to look at.
TEST_F(RoutingTest, VideoLabelsAreDrawnInTheColoursOfTheirRouteStates) {
  Prepare([](emu::SwitcherState& s) {
    for (auto [output, input] : {std::pair{0, 2}, {1, 4}, {3, 0}, {8, 11}}) {
      s.routes[output] = {static_cast<uint8_t>(input), 1};
      s.committed[output] = static_cast<uint8_t>(input);
    }
  });
  ASSERT_TRUE(StartConnected());
  Route(6, 2);
  Route(4, 1);  // its committed input again: a pending disconnect
  const QImage page = form->grab().toImage();
  const struct {
    int output;
    const char* text;
    QColor colour;
  } cases[] = {
      {1, "3", clLime}, {2, "5", clLime},     {9, "12", clLime},     {6, "2", clRed},
      {4, "--", clRed}, {5, "--", clBtnFace}, {16, "--", clBtnFace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("output " + std::to_string(c.output));
    TColorLabel* label = form->VideoLabels[c.output - 1];
    EXPECT_EQ(label->text(), c.text);
    const QRect drawn(label->mapTo(form.get(), QPoint(0, 0)), label->size());
    int same = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
      for (int x = drawn.left(); x <= drawn.right(); ++x) same += page.pixelColor(x, y) == c.colour ? 1 : 0;
    // The caption covers a little of the label; the rest is its colour.
    EXPECT_GT(same, drawn.width() * drawn.height() / 2);
  }
  ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
  page.save(QStringLiteral(SCREENSHOT_DIR "/Routing-VideoSwitching.png"));
  Sent();
}

// The colours as drawn on the screen, not only as the controls hold them.
TEST_F(RoutingTest, TheWindowDrawsTheStateColoursExactly) {
  Prepare([](emu::SwitcherState& s) {
    s.routes[0] = {2, 1};
    s.committed[0] = 2;
  });
  ASSERT_TRUE(StartConnected());
  Route(6, 2);
  form->OutputButtons[0]->click();
  const auto drawn = [](QWidget* w) { return DrawnColour(w).name().toStdString(); };
  EXPECT_EQ(drawn(form->OutputButtons[0]), "#ffff00");  // selected
  EXPECT_EQ(drawn(form->InputButtons[2]), "#ffff00");   // routed to the selected output
  EXPECT_EQ(drawn(form->OutputButtons[1]), clBtnFace.name().toStdString());
  EXPECT_EQ(drawn(form->VideoLabels[5]), "#ff0000");  // pending
  EXPECT_EQ(drawn(form->VideoLabels[0]), "#00ff00");  // committed
  EXPECT_EQ(drawn(form->OutputFirstLabel), "#00ffff");

  ChoosePage(form->GroupingTabSheet);
  form->GroupOutputButtons[3]->click();
  EXPECT_EQ(drawn(form->GroupOutputButtons[3]), "#ffff00");
  Sent();
}

TEST_F(RoutingTest, AfterAReadNoLabelCutsWhatTheUnitFilledIn) {
  Prepare([](emu::SwitcherState& s) {
    s.modelCode = 20;       // the longest caption
    s.firmware = "V10.27";  // the longest version the label shows
    for (uint8_t o = 0; o < 16; ++o) s.routes[o] = {static_cast<uint8_t>(15 - o), 1};
  });
  ASSERT_TRUE(StartConnected());
  EXPECT_EQ(ClippedLabels(form.get()), std::vector<std::string>{});
  EXPECT_EQ(ClippedLabels(InfoForm), std::vector<std::string>{});
}

namespace {
const QString Recovery =
    "Error! COM Port communication with Vextral has failed. Please check           the RS-232 cable. Click OK to "
    "retry. Click Cancel to FAIL communications.";
}  // namespace

// After the switcher's port hangs up, every command goes to the recovery box
// and what was never sent is not shown as done.
TEST_F(RoutingTest, AfterAHangUpCommandsGoToTheRecoveryAndNothingUnsentShowsAsDone) {
  ASSERT_TRUE(StartConnected());
  Route(3, 5);  // pending at the switcher
  EXPECT_EQ(Sent(), (Lines{"RTEMP 3 5"}));
  emu::Faults gone;
  gone.hangUpOn = "TAKE";
  Unit().setFaults(gone);

  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  form->TakeButton->click();
  // The recovery's box alone: no other program holds the port.
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{Recovery});
  ASSERT_TRUE(RunUntil([&] { return form->SerialLinkLost != 0; }));
  EXPECT_EQ(form->SerialLinkLost, 1);
  EXPECT_EQ(form->VideoLabels[2]->color(), clRed);  // still pending, not committed
  EXPECT_EQ(form->CommittedInput[2], NoneIndex);

  // A routing click: the box again, and the route stays as the switcher had it.
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  Route(4, 7);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{Recovery});
  EXPECT_EQ(form->VideoLabels[3]->text(), "--");
  EXPECT_EQ(form->VideoLabels[3]->color(), clBtnFace);
  EXPECT_EQ(form->RouteTable[3].Input, NoneIndex);
  EXPECT_EQ(YellowInputs(), std::vector<int>{});

  // The switcher is back while the box is open: OK sends the command again.
  EmulatedSwitcher* back = nullptr;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    if (!back) back = &SwitcherOn(1);
  };
  TestResponder::instance().answerNext(Dialogs::Answer::Ok);
  form->TakeButton->click();
  TestResponder::instance().whileOpen = nullptr;
  ASSERT_FALSE(HasFatalFailure());  // the switcher that came back is there
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{Recovery});
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(form->SerialLinkLost, 0);
  EXPECT_TRUE(back->waitForLines(2, 2000));
  const auto lines = back->lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "TAKE 1\r");
  EXPECT_EQ(form->VideoLabels[2]->color(), clLime);
  EXPECT_EQ(form->CommittedInput[2], 4);

  // Clear All that is given up clears nothing in the window.
  back->setFaults([] {
    emu::Faults f;
    f.hangUpOn = "CLEAR";
    return f;
  }());
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  form->ClearAllRoutingButton->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{Recovery});
  EXPECT_EQ(form->VideoLabels[2]->text(), "5");
  EXPECT_EQ(form->VideoLabels[2]->color(), clLime);
  EXPECT_EQ(form->CommittedInput[2], 4);
}

// A read whose "TAKE 0" for a pending route the switcher never gets goes no
// further: the recovery's box is the read's one box, and the route stays
// pending as the switcher has it.
TEST_F(RoutingTest, AReadWhoseCancelOfPendingRoutesIsGivenUpGoesNoFurther) {
  ASSERT_TRUE(StartConnected());
  Route(3, 5);
  EXPECT_EQ(Sent(), (Lines{"RTEMP 3 5"}));
  LoseUnitOn("TAKE");
  form->ReadfromVextrals1->trigger();
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_EQ(form->VideoLabels[2]->text(), "5");
  EXPECT_EQ(form->VideoLabels[2]->color(), clRed);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "");
  EXPECT_FALSE(Application::IsHourglassCursor());
  EXPECT_EQ(form->Busy, 0);
}

// Cancel, Clear All and a reclocker box whose command the switcher never
// gets: the window keeps what the switcher has, and an action stops at its
// first lost line.
TEST_F(RoutingTest, GivenUpCancelClearAllAndReclockerLeaveTheWindowAsTheSwitcherHasIt) {
  ASSERT_TRUE(StartConnected());
  Route(3, 5);
  EXPECT_EQ(Sent(), (Lines{"RTEMP 3 5"}));
  LoseUnitOn("TAKE");

  form->CancelTakeButton->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_EQ(form->VideoLabels[2]->text(), "5");
  EXPECT_EQ(form->VideoLabels[2]->color(), clRed);  // still pending there
  ExpectSwitcherMatchesWindow();

  form->ClearAllRoutingButton->click();
  EXPECT_EQ(RetryBoxesShown(), 1);  // its "TAKE 0"; no "CLEAR" is tried
  EXPECT_EQ(Sent(), (Lines{"TAKE 0"}));
  ExpectSwitcherMatchesWindow();

  form->ReclockerCheckBoxes[5]->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_FALSE(form->ReclockerCheckBoxes[5]->isChecked());
  EXPECT_EQ(form->ReclockerOn[5], 0);
  EXPECT_EQ(Unit().state().reclockerMask, 0);
  EXPECT_EQ(form->Busy, 0);
}
