// The command set over RS-232: every encoder's line, the COM search, the
// prompt waits with their retries and the recovery box.
#include <unistd.h>

#include <functional>

#include "Application.h"
#include "SwitcherWindowFixture.h"
#include "TestResponder.h"

namespace {

struct EncoderCase {
  std::function<void()> send;
  QByteArray line;
};

const std::vector<EncoderCase>& Encoders() {
  static const std::vector<EncoderCase> cases = {
      {[] { SendRouteTemp(4, -1); }, "RTEMP 5 0\r"},
      {[] { SendRouteTemp(0, 15); }, "RTEMP 1 16\r"},
      {[] { SendGroupClear(200); }, "GCLEAR 201\r"},
      {[] { SendGroupAdd(2, 100, 6); }, "GADD 3 101 7\r"},
      {[] { SendGroupDelete(0, 4, 100); }, "GDEL 1 5 101\r"},
      {[] { SendIpConfig(192, 168, 1, 20); }, "IPCONFIG 192 168 1 20\r"},
      {[] { SendReclock(15, 1); }, "RCLOCK 16 1\r"},
      {[] { SendRecallPreset(7, 0); }, "RPRST 8 0\r"},
      {[] { SendSavePreset(0); }, "PRST 1\r"},
      {[] { SendTake(); }, "TAKE 1\r"},
      {[] { SendCancelTake(); }, "TAKE 0\r"},
      {[] { SendVIState(1); }, "VISTATE 1\r"},
      {[] { SendFrontPanelLock(0); }, "FPLOCK 0\r"},
      {[] { SendSystemSave(); }, "UPSYS\r"},
      {[] { SendSystemRecall(); }, "RSYS\r"},
      {[] { SendClearAll(); }, "CLEAR\r"},
      {[] { SendResetToSaved(); }, "RESETVX R\r"},
      {[] { SendFactoryReset(); }, "RESETVX F\r"},
  };
  return cases;
}

// What the window shows at one moment of a wait.
struct Seen {
  QString status;
  bool pagesEnabled;
  bool hourglass;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* os) {
    *os << '"' << s.status.toStdString() << "\", pages " << (s.pagesEnabled ? "enabled" : "disabled") << ", "
        << (s.hourglass ? "hourglass" : "arrow");
  }
};

const QString RecoveryText =
    "Error! COM Port communication with Vextral has failed. Please check           the RS-232 cable. Click OK to "
    "retry. Click Cancel to FAIL communications.";

}  // namespace

TEST_F(SwitcherWindowTest, EveryEncoderSendsItsLineOverRs232EvenWithEthernetFlagged) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  form->EthernetConnected = 1;  // commands still prefer RS-232

  QByteArray expected;
  for (const EncoderCase& c : Encoders()) {
    c.send();
    expected += c.line;
    EXPECT_EQ(Comport.LastSerialResult, 1) << c.line.constData();
    EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
  }
  EXPECT_EQ(sw.received(), expected);
  std::vector<int> waits(Encoders().size() - 2, 80);
  waits.insert(waits.end(), {810, 810});
  EXPECT_EQ(ticks, waits);
  EXPECT_EQ(form->Busy, 0);
  EXPECT_TRUE(form->MainPageControl->isEnabled());
}

TEST_F(SwitcherWindowTest, NothingIsSentWithNeitherLinkUp) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  SetSerialConnected(false);
  for (const EncoderCase& c : Encoders()) c.send();
  EXPECT_FALSE(sw.waitForLines(1, 200));
  EXPECT_TRUE(ticks.empty());
}

// The link in use with its port closed (no operator can close it so, only a
// recovery that could not open it again): a command is not taken as
// answered; the recovery opens the port again and sends it.
TEST_F(SwitcherWindowTest, ACommandOnAClosedPortGoesToTheRecoveryWhichOpensItAgain) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  form->ApdComPort1->setOpen(false);
  SendTake();
  EXPECT_EQ(Comport.LastSerialResult, 1);
  EXPECT_FALSE(Comport.CommandGivenUp);
  EXPECT_TRUE(form->ApdComPort1->Open());
  ASSERT_TRUE(sw.waitForLines(1, 2000));
  EXPECT_EQ(sw.lines().back(), "TAKE 1\r");
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
}

TEST_F(SwitcherWindowTest, SearchProbesSilentPortsTwiceAndStopsAtTheFirstAnswer) {
  EmulatedSwitcher& com1 = SwitcherOn(1, Silent());
  EmulatedSwitcher& com2 = SwitcherOn(2, Silent());
  EmulatedSwitcher& com3 = SwitcherOn(3);
  EmulatedSwitcher& com4 = SwitcherOn(4);
  ASSERT_FALSE(HasFatalFailure());

  UnansweredWaitsRunFast({0, 1, 2, 3});  // COM1's and COM2's
  EXPECT_EQ(FindSerialDevice(0), 1);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "Established communication with Vextral on Com 3");
  EXPECT_EQ(form->ComNumberLabel->text(), "3");
  EXPECT_EQ(form->ApdComPort1->ComNumber(), 3);
  EXPECT_EQ(form->SerialPortOpen, 1);
  EXPECT_EQ(ticks, (std::vector<int>{10, 10, 10, 10, 10}));
  // What the silent ports were sent has reached them by now, however fast
  // their waits ran out.
  for (EmulatedSwitcher* sw : {&com1, &com2, &com4}) ASSERT_TRUE(sw->waitUntilQuiet());
  EXPECT_EQ(com1.lines(), (std::vector<QByteArray>{"\r", "\r"}));
  EXPECT_EQ(com2.lines(), (std::vector<QByteArray>{"\r", "\r"}));
  EXPECT_EQ(com3.lines(), std::vector<QByteArray>{"\r"});
  EXPECT_EQ(com4.lines(), std::vector<QByteArray>{});
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
  EXPECT_TRUE(form->MainPageControl->isEnabled());
}

TEST_F(SwitcherWindowTest, AnExplicitPortThatAnswersIsProbedOnce) {
  EmulatedSwitcher& sw = SwitcherOn(2);
  ASSERT_FALSE(HasFatalFailure());
  const ProbingSpeed probing;
  EXPECT_EQ(FindSerialDevice(2), 1);
  EXPECT_EQ(sw.lines(), std::vector<QByteArray>{"\r"});
  EXPECT_EQ(ticks, std::vector<int>{10});
}

TEST_F(SwitcherWindowTest, SearchWithoutAnswerClosesThePortAndShowsNone) {
  SwitcherOn(1, Silent());
  ASSERT_FALSE(HasFatalFailure());
  form->ComNumberLabel->setText("1");
  EXPECT_EQ(FindSerialDevice(0), -1);
  EXPECT_EQ(form->ComNumberLabel->text(), "None");
  EXPECT_FALSE(form->ApdComPort1->Open());
  EXPECT_EQ(form->SerialPortOpen, 0);
  EXPECT_EQ(Comport.LastSerialResult, ProbeNotAvailable);  // COM4 does not exist
  // COM2 was tried with the port still open on COM1, so without the port test.
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Note: COM Port #2 is not responding/being used by another application."});
  EXPECT_EQ(ticks, (std::vector<int>{10, 10}));
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
}

TEST_F(SwitcherWindowTest, UnansweredCommandRetriesTwiceThenRecoversAndResendsAt80Ticks) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults mute;
  mute.noPromptFor = {"RESETVX", ""};
  sw.setFaults(mute);
  // The command, its two CRs and the two re-probes go unanswered; the
  // operator fixes the cable while the box is up, then presses OK, and the
  // re-probe and the command are answered.
  UnansweredWaitsRunFast({0, 1, 2, 3, 4});
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) { sw.setFaults({}); };
  TestResponder::instance().answerNext(Dialogs::Answer::Ok);

  SendResetToSaved();
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "COM Port error");
  EXPECT_EQ(boxes[0].text, RecoveryText);
  EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::OkCancel);
  EXPECT_EQ(boxes[0].owner, form.get());
  // The command and its two CRs at 810, the re-probe at 10 twice, then after
  // OK once more, and the command again at 80.
  EXPECT_EQ(ticks, (std::vector<int>{810, 810, 810, 10, 10, 10, 80}));
  EXPECT_EQ(Comport.LastSerialResult, 1);
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
  EXPECT_EQ(sw.lines(), (std::vector<QByteArray>{"RESETVX R\r", "\r", "\r", "\r", "\r", "\r", "RESETVX R\r"}));

  ticks.clear();
  SendTake();
  EXPECT_EQ(ticks, std::vector<int>{80});
}

TEST_F(SwitcherWindowTest, CancelGivesTheCommandUp) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  Clock::SetSpeedFactor(ProgramTimersOnly);  // for the waits that nobody answers
  sw.setFaults(Silent());
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  SendRouteTemp(0, 0);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{RecoveryText});
  EXPECT_EQ(ticks, (std::vector<int>{80, 80, 80, 10, 10}));
  EXPECT_EQ(Comport.LastSerialResult, ProbeNoPrompt);
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(form->Busy, 0);
}

// A window made after one whose Take the operator gave up starts the link
// as the program does: nothing tried, nothing given up.
TEST_F(SwitcherWindowTest, ANewWindowStartsTheLinkAsAtProgramStart) {
  ASSERT_TRUE(StartConnected());
  Clock::SetSpeedFactor(ProgramTimersOnly);  // for the waits that nobody answers
  Unit().setFaults(Silent());
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
  form->TakeButton->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{RecoveryText});
  ASSERT_TRUE(Comport.CommandGivenUp);

  form.reset();
  form = std::make_unique<TMatrixForm>();
  EXPECT_FALSE(Comport.CommandGivenUp);
  EXPECT_EQ(Comport.LastSerialResult, 0);
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
  EXPECT_EQ(Link.AppPromptChar, '#');
  EXPECT_FALSE(Link.ReplyTimedOut);
  EXPECT_EQ(Link.ReplyLength, 0);
}

TEST_F(SwitcherWindowTest, RecoveryAsksAgainWhenTheProbeAnswersButTheCommandNever) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults f;
  f.noPromptFor = {"RTEMP", ""};
  sw.setFaults(f);
  // After the first box the bare CR is answered again, RTEMP never: the
  // re-probes after it are answered, RTEMP's wait is not.
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    emu::Faults g;
    g.noPromptFor = {"RTEMP"};
    sw.setFaults(g);
  };
  UnansweredWaitsRunFast({0, 1, 2, 3, 4, 6});
  TestResponder::instance().answerNext(Dialogs::Answer::Ok);
  TestResponder::instance().answerNext(Dialogs::Answer::Cancel);

  SendRouteTemp(2, 3);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), (std::vector<QString>{RecoveryText, RecoveryText}));
  EXPECT_EQ(ticks, (std::vector<int>{80, 80, 80, 10, 10, 10, 80, 10}));
  EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
}

TEST_F(SwitcherWindowTest, ATextAsLongAsTheFreeOutputSpaceIsRefused) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  form->ApdComPort1->setOutSize(16);
  ASSERT_EQ(form->ApdComPort1->OutBuffFree(), 16);
  WriteSerial("0123456789ABCDEF");
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Error! RS-232 communication port output buffer overflow. Please resend command."});
  WriteSerial("0123456789ABCD\r");
  ASSERT_TRUE(sw.waitForLines(1, 2000));
  EXPECT_EQ(sw.received(), "0123456789ABCD\r");
}

TEST_F(SwitcherWindowTest, ProbeOfAPortThatHangsUpIsAnError) {
  emu::Faults gone;
  gone.hangUpOn = "";
  SwitcherOn(1, gone);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(OpenAndProbeComPort(1), ProbeError);

  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Note: COM Port #1 is not responding."});
  EXPECT_TRUE(RunUntil([&] { return form->SerialPortOpen == 0; }));
}

// A recovery that cannot open its port again shows the note on the port
// before its box, unless the port hung up: then no other program holds it,
// and the box comes alone.
TEST_F(SwitcherWindowTest, ARecoveryThatCannotOpenThePortAgainNotesItUnlessThePortHungUp) {
  const QString note = "Note: COM Port #1 is not responding/being used by another application.";
  for (const bool hangsUp : {false, true}) {
    SCOPED_TRACE(hangsUp ? "hung up" : "gone without a hang-up");
    EmulatedSwitcher& sw = SwitcherOn(1);
    ASSERT_FALSE(HasFatalFailure());
    Clock::SetSpeedFactor(ConsolePromptWaitAt2s);  // after the silent port's run
    ASSERT_TRUE(Connect(sw, 1));
    // Nobody answers the silent port; the hang-up ends the command's wait in
    // real time, within its bound.
    if (!hangsUp) Clock::SetSpeedFactor(ProgramTimersOnly);
    if (hangsUp) {
      emu::Faults gone;
      gone.hangUpBefore = "TAKE";
      sw.setFaults(gone);
    } else {
      sw.setFaults(Silent());
      ASSERT_EQ(::unlink(sw.pty()->comPath().c_str()), 0);
    }
    TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
    SendTake();
    const std::vector<QString> boxes =
        hangsUp ? std::vector<QString>{RecoveryText} : std::vector<QString>{note, RecoveryText};
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), boxes);
    EXPECT_TRUE(Comport.CommandGivenUp);
    EXPECT_FALSE(form->ApdComPort1->Open());
  }
}

// The switcher comes back while the recovery's box is up, and hangs up
// again at the probe after OK: the box comes again, still without a note.
TEST_F(SwitcherWindowTest, AHangUpAtTheRecoverysProbeBringsTheBoxAgainWithoutANote) {
  ASSERT_TRUE(StartConnected());
  LoseUnitOn("TAKE");
  TestResponder::instance().whileOpen = [this](const Dialogs::Box&) {
    if (switchers.size() > 1) {
      TestResponder::instance().answerNext(Dialogs::Answer::Cancel);
      return;
    }
    emu::Faults again;
    again.hangUpOn = "";
    SwitcherOn(1, again);
    ASSERT_FALSE(HasFatalFailure());
    TestResponder::instance().answerNext(Dialogs::Answer::Ok);
  };
  form->TakeButton->click();
  ASSERT_FALSE(HasFatalFailure());  // the switcher that came back is there
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), (std::vector<QString>{RecoveryText, RecoveryText}));
  EXPECT_TRUE(switchers.back()->hungUp());
  EXPECT_TRUE(Comport.CommandGivenUp);
}

TEST_F(SwitcherWindowTest, ACommandAnsweredAtItsFirstBareCarriageReturnNeedsNoMoreTries) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  const struct {
    std::function<void()> send;
    const char* word;
    QByteArray line;
    int ticks;
  } cases[] = {
      {[] { SendTake(); }, "TAKE", "TAKE 1\r", 80},
      {[] { SendFactoryReset(); }, "RESETVX", "RESETVX F\r", 810},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    emu::Faults f;
    f.noPromptFor = {c.word};
    sw.setFaults(f);
    sw.clearRecord();
    ticks.clear();
    // Only the command's own wait, which nobody answers, runs fast.
    const auto pace = UnansweredWaitsRunFast({0});
    c.send();
    QObject::disconnect(pace);
    Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
    EXPECT_EQ(sw.lines(), (std::vector<QByteArray>{c.line, "\r"}));
    EXPECT_EQ(ticks, (std::vector<int>{c.ticks, c.ticks}));
    EXPECT_EQ(Comport.LastSerialResult, 1);
    EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(form->Busy, 0);
  }
}

// What the operator sees while the link waits: the status bar says what
// goes on, the pages take no other choice during a prompt wait, and the
// hourglass stands while a search, a command or a status read runs.
TEST_F(SwitcherWindowTest, WhileTheLinkWaitsTheWindowSaysSoAndTheArrowComesBackAfter) {
  Unit();
  ASSERT_FALSE(HasFatalFailure());
  const auto now = [&] {
    return Seen{form->MainStatusBar->simpleText(), form->MainPageControl->isEnabled(),
                Application::IsHourglassCursor()};
  };
  std::vector<Seen> waits;
  std::vector<Seen> replies;
  QObject::connect(form->ApdComPort1, &TApdComPort::OnWaitStart, [&](int) { waits.push_back(now()); });
  // Bytes of a status reply, as they come in while a query collects them.
  QObject::connect(form->ApdComPort1, &TApdComPort::OnChunk, [&](const QByteArray&) {
    if (Link.Receiving) replies.push_back(now());
  });
  const Seen sending{"Sending command....", false, true};
  const Seen after{"", true, false};

  {
    const ProbingSpeed probing;
    form->SearchForVextral1->trigger();
  }
  ASSERT_TRUE(Comport.SerialConnected);
  // The probe of COM1 in the search, then the check after it; the search has
  // shown the arrow again by then.
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0], sending);
  EXPECT_EQ(waits[1], (Seen{"Sending command....", false, false}));
  ASSERT_FALSE(replies.empty());
  for (const Seen& s : replies) EXPECT_EQ(s, (Seen{"Querying Vextral. Please wait....", true, true}));
  EXPECT_EQ(now(), after);

  waits.clear();
  Unit().clearRecord();
  form->TakeButton->click();
  EXPECT_EQ(Sent(), std::vector<std::string>{"TAKE 1"});
  EXPECT_EQ(waits, std::vector<Seen>{sending});
  EXPECT_EQ(now(), after);
}
