// The status read over RS-232: the six queries, the reply assembly with its
// edge cases, the parsers, the full read with its progress and error boxes,
// the watchdog, and replies that are too long, garbled, cut off or hung up.
#include <sys/resource.h>

#include <QElapsedTimer>

#include "Displayunit.h"
#include "Info.h"
#include "SwitcherWindowFixture.h"
#include "TApdSLController.h"
#include "TTimer.h"
#include "TestResponder.h"
#include "link/Readparsestatusunit.h"

namespace {

// A switcher state with something in every record.
void FillState(emu::SwitcherState& s) {
  s.modelCode = 12;
  s.firmware = "3.1.4b";
  s.ip = {192, 168, 1, 200};
  s.reclockerMask = 0x8005;
  s.frontPanelLock = 1;
  s.viState = 1;
  for (int o = 0; o < 16; ++o) {
    s.routes[o] = {static_cast<uint8_t>((o * 3) % 16), static_cast<uint8_t>(o % 3 ? 1 : 0)};
    s.committed[o] = static_cast<uint8_t>((o + 1) % 16);
  }
  s.grouping.outputGroup[2] = 0;
  s.grouping.inputs[0][4] = 0;
  s.grouping.outputCount[0] = 1;
  s.grouping.inputCount[0] = 1;
  s.grouping.memberCount[0] = 2;
  for (int p = 0; p < 8; ++p) {
    s.presets[p].used = p % 2;
    s.presets[p].reclockerMask[0] = static_cast<uint8_t>(p);
    s.presets[p].routes[p] = {static_cast<uint8_t>(p), 1};
    s.presetGrouping[p].outputGroup[p] = static_cast<uint8_t>(p % 8);
  }
}

const char* const ErrorCaption = "Quorin Delvo - VX Control :Error reading from Vextral(s)";
const char* const SerialTimeout =
    "Error! Timeout occured. Unable to communicate with Vextral. Please verify that Serial Port is connected to "
    "Vextral.";

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

}  // namespace

TEST_F(SwitcherWindowTest, FromStartYesFindsTheSwitcherReadsEverythingAndRedraws) {
  SwitcherOn(1, Silent());
  EmulatedSwitcher& sw = SwitcherOn(2);
  ASSERT_FALSE(HasFatalFailure());
  sw.with([](emu::SwitcherProtocol& p) { FillState(p.state); });
  const emu::SwitcherState state = sw.state();

  // What the progress window says whenever a line goes out.
  std::vector<std::tuple<bool, QString, QString>> progress;
  QObject::connect(form->ApdComPort1, &TApdComPort::OnTransmit, [&] {
    progress.emplace_back(info->isVisible(), info->InfoLabel->text(), info->InfoProgressLabel->text());
  });
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  UnansweredWaitsRunFast({0, 1});  // COM1's
  form->show();

  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Delvo Quorin - VX Control :Establish COM port communication with VX SDI");
  EXPECT_EQ(boxes[0].text,
            "\tDo you want to connect to Vextral via the serial port?\n\n   \tSerial Port Connection - Click Yes\n   "
            "\tEthernet connection - Click No then go to Setup Tab\n   \tRS-485 - Not available\n   \tNo Connection "
            "- Click No");
  EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::YesNo);

  std::vector<QByteArray> expected = {"\r", "\r"};  // two bare CRs before the read
  for (const QByteArray& line : FullRead()) expected.push_back(line);
  EXPECT_EQ(sw.lines(), expected);

  EXPECT_EQ(Bytes(form->MatrixInfo), state.mainInfo());
  EXPECT_EQ(Bytes(form->RouteTable), state.outputStatus());
  EXPECT_EQ(Bytes(form->CommittedInput), state.prevOutputStatus());
  EXPECT_EQ(Bytes(form->Grouping), state.groupStatus());
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(Bytes(form->Presets[p]), state.presetStatus(p)) << p;
    EXPECT_EQ(Bytes(form->PresetGrouping[p]), state.presetGroupStatus(p)) << p;
  }
  EXPECT_EQ(form->ReclockerOn[0], 1);
  EXPECT_EQ(form->ReclockerOn[2], 1);
  EXPECT_EQ(form->ReclockerOn[15], 1);
  EXPECT_EQ(form->ReclockerOn[1], 0);
  EXPECT_EQ(form->windowTitle(), ModelCaption(*FindModel(12)));
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "3.1.4b");
  EXPECT_EQ(form->IPAddrEdit->text(), "192.168.1.200");
  EXPECT_TRUE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_TRUE(form->ReclockerCheckBoxes[15]->isChecked());
  EXPECT_EQ(form->Busy, 0);
  EXPECT_EQ(form->Updating, 0);
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_TRUE(form->ApdSLController1->Monitoring());
  EXPECT_TRUE(form->ReadfromVextrals1->isEnabled());
  EXPECT_FALSE(form->SearchForVextral1->isEnabled());
  EXPECT_TRUE(form->DisconnectSerialCommunication1->isEnabled());
  EXPECT_EQ(form->ComNumberLabel->text(), "2");
  EXPECT_FALSE(info->isVisible());
  EXPECT_FALSE(form->Timer1->enabled());

  // Three probes of the search, then the connect probe and the twenty queries.
  ASSERT_EQ(progress.size(), 3u + 1 + 20);
  const QString checking = "Checking COM port communication. Please wait....";
  const QString querying = "VX Control querying Vextral. Please wait....";
  EXPECT_FALSE(std::get<0>(progress[2]));
  EXPECT_EQ(progress[3], std::make_tuple(true, checking, QString()));
  std::vector<QString> dots = {"", ".", "..."};
  dots.insert(dots.end(), 8, "....");
  dots.insert(dots.end(), {".....", "......", "......"});
  dots.insert(dots.end(), 3, ".......");  // before presets 2, 3 and 4
  dots.insert(dots.end(), 3, "........");
  ASSERT_EQ(dots.size(), 20u);
  for (size_t k = 0; k < 20; ++k)
    EXPECT_EQ(progress[4 + k], std::make_tuple(true, querying, dots[k])) << expected[k + 2].constData();
}

TEST_F(SwitcherWindowTest, TheMarkerIsLookedForInTheFirstThirtyBytesAndOnlyCrLfPromptEndsAReply) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  QByteArray payload = sw.state().mainInfo();
  payload.replace(8, 3, "\r\n#");  // a prompt inside the payload, below its size
  const QByteArray trickyReply = QByteArray("\x01\x07", 2) + payload + "#\n#" + "\r\n#";

  struct Case {
    const char* name;
    QByteArray leading;
    QByteArray raw;
    int result;
  };
  const Case cases[] = {
      {"marker at 29", QByteArray(29, 'z'), {}, 1},
      {"marker at 0", {}, {}, 1},
      {"marker at 30", QByteArray(30, 'z'), {}, 0},
      {"prompts inside", {}, trickyReply, 1},
      {"garbage", {}, "\r\n#\xfe\xff garbage \x02\x03 no marker here at all....\x01\x05 late\r\n#", 0},
  };
  for (const Case& c : cases) {
    emu::Faults f;
    f.leading = c.leading;
    if (!c.raw.isEmpty()) f.rawReplyFor = {{"MINFOVX", c.raw}};
    sw.setFaults(f);
    form->MatrixInfo = {};
    form->MainStatusBar->setSimpleText({});
    EXPECT_EQ(ReadMainInfo(), c.result) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(Bytes(form->MatrixInfo), c.raw.isEmpty() ? sw.state().mainInfo() : payload) << c.name;
    } else {
      EXPECT_EQ(form->MainStatusBar->simpleText(), "Error parsing MINFOVX message....") << c.name;
      EXPECT_EQ(Bytes(form->MatrixInfo), QByteArray(20, '\0')) << c.name;
    }
  }
}

TEST_F(SwitcherWindowTest, WatchdogEndsACutOffReplyAfterItsBoxAndTheNextReplyStartsAtZero) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults cut;
  cut.cutOffFor = {"MINFOVX"};
  sw.setFaults(cut);
  bool receivingWhileBoxOpen = false;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) { receivingWhileBoxOpen = Link.Receiving; };
  form->MainStatusBar->setSimpleText({});

  // Only the watchdog ends this read, whenever the half reply comes: its
  // 9 s pass on a clock ten times as fast as the fixture's.
  Clock::SetSpeedFactor(10 * ConsolePromptWaitAt2s);
  EXPECT_EQ(ReadMainInfo(), 0);
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SerialTimeout});
  EXPECT_TRUE(receivingWhileBoxOpen);
  EXPECT_FALSE(form->Timer1->enabled());
  EXPECT_TRUE(Link.ReplyTimedOut);
  EXPECT_TRUE(Link.ConnectTimedOut);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "");  // no parse error of its own

  sw.setFaults({});
  EXPECT_EQ(ReadMainInfo(), 1);
  EXPECT_EQ(Bytes(form->MatrixInfo), sw.state().mainInfo());
  EXPECT_FALSE(Link.ConnectTimedOut);
}

TEST_F(SwitcherWindowTest, AnEightByEightModelReadsHalfTheOutputs) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_FALSE(HasFatalFailure());
  sw.with([](emu::SwitcherProtocol& p) {
    FillState(p.state);
    p.state.modelCode = 10;
    p.state.reclockerMask = 0x8005;
  });
  ASSERT_TRUE(Connect(sw, 1));
  for (int o = 8; o < 16; ++o) {
    form->RouteTable[o] = {5, 0};
    form->CommittedInput[o] = 7;
    form->ReclockerOn[o] = 1;
  }
  ASSERT_EQ(ReadMainInfo(), 1);
  EXPECT_EQ(form->NumOutputs, 8);
  EXPECT_EQ(form->NumInputs, 8);
  EXPECT_EQ(form->ReclockerOn[15], 1);  // beyond the outputs: untouched
  EXPECT_EQ(form->ReclockerOn[0], 1);
  EXPECT_EQ(form->ReclockerOn[1], 0);
  ASSERT_EQ(ReadOutputStatus(), 1);
  ASSERT_EQ(ReadPrevOutputStatus(), 1);
  const emu::SwitcherState state = sw.state();
  EXPECT_EQ(Bytes(form->RouteTable).left(16), state.outputStatus());
  EXPECT_EQ(Bytes(form->CommittedInput).left(8), state.prevOutputStatus());
  for (int o = 8; o < 16; ++o) {
    EXPECT_EQ(form->RouteTable[o].Input, 5);
    EXPECT_EQ(form->CommittedInput[o], 7);
  }
}

TEST_F(SwitcherWindowTest, EachLaterQueryWithoutMarkerGetsItsBoxAndTheReadGoesOn) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  const std::pair<const char*, const char*> cases[] = {
      {"OINFOVX", "VX Control unable to read Output Status. (NOTE: VX Control settings on Output will be invalid)"},
      {"OPINFOVX",
       "VX Control unable to read Prev Output Status. (NOTE: VX Control settings on Output will be invalid)"},
      {"PINFOVX", "VX Control unable to read Preset Status. (NOTE: VX Control settings will be invalid)"},
      {"GINFOVX", "VX Control unable to read Grouping Status. (NOTE: VX Control settings on Grouping will be invalid)"},
      {"PGINFOVX", "VX Control unable to read Preset Group Status. (NOTE: VX Control settings will be invalid)"},
  };
  for (const auto& [word, text] : cases) {
    emu::Faults f;
    f.noMarkerFor = {word};
    sw.setFaults(f);
    sw.clearRecord();
    bool infoShownAtBox = true;
    TestResponder::instance().whileOpen = [&](const Dialogs::Box&) { infoShownAtBox = info->isVisible(); };
    EXPECT_EQ(ReadAllStatus(), 1) << word;
    const auto boxes = TestResponder::instance().takeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << word;
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, ErrorCaption);
    EXPECT_EQ(boxes[0].owner, form.get());
    EXPECT_FALSE(infoShownAtBox);
    EXPECT_FALSE(info->isVisible());
    // A failed preset query does not ask for the later presets.
    const bool presets = word == std::string("PINFOVX") || word == std::string("PGINFOVX");
    const size_t expectedLines = presets ? 13 : 20;
    EXPECT_EQ(sw.lines().size(), expectedLines) << word;
  }
}

TEST_F(SwitcherWindowTest, MainInformationFailingEndsTheReadWithItsMessage) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults f;
  f.noMarkerFor = {"MINFOVX"};
  sw.setFaults(f);
  const QByteArray before = Bytes(form->MatrixInfo);
  form->UpdateStatus->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Vextral communication error! Please check Serial connections and try again (-1)"});
  EXPECT_EQ(sw.lines(), std::vector<QByteArray>{"MINFOVX\r"});
  EXPECT_EQ(Bytes(form->MatrixInfo), before);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "");
  EXPECT_EQ(form->Busy, 0);
  EXPECT_FALSE(info->isVisible());
}

TEST_F(SwitcherWindowTest, AReplyLongerThanTheBufferIsCutAtItsEnd) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults flood;
  flood.rawReplyFor = {{"MINFOVX", QByteArray(ReplyBufferSize + 3000, 'x')}};
  sw.setFaults(flood);
  // The watchdog ends the read; the 8 KB must have crossed the line in real
  // time before it: its 9 s last 2 s.
  Clock::SetSpeedFactor(SpeedKeeping(9000));
  EXPECT_EQ(ReadMainInfo(), 0);
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SerialTimeout});
  EXPECT_LE(Link.ReplyLength, ReplyBufferSize);
  EXPECT_EQ(Link.ReplyBuffer[ReplyBufferSize - 1], 'x');

  sw.setFaults({});
  EXPECT_EQ(ReadMainInfo(), 1);
  EXPECT_EQ(Bytes(form->MatrixInfo), sw.state().mainInfo());
}

TEST_F(SwitcherWindowTest, AHangUpDuringAReplyClosesThePortOnceWithoutSpinning) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  emu::Faults gone;
  gone.hangUpOn = "MINFOVX";
  sw.setFaults(gone);
  int closes = 0;
  QObject::connect(form->ApdComPort1, &TApdComPort::OnPortClose, [&] { ++closes; });

  QElapsedTimer wall;
  wall.start();
  const double cpuBefore = CpuMs();
  form->UpdateStatus->click();
  const double cpu = CpuMs() - cpuBefore;
  // The lost port ends the wait at once, without the watchdog.
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Vextral communication error! Please check Serial connections and try again (-1)"});
  EXPECT_TRUE(sw.hungUp());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form->SerialPortOpen, 0);
  EXPECT_LT(cpu, 0.5 * static_cast<double>(wall.elapsed()) + 100.0) << "the wait kept the CPU busy";
  RunForProgramTime(100);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form->Busy, 0);
}

TEST_F(SwitcherWindowTest, WatchdogNamesTheLinkThatIsBeingWaitedFor) {
  struct Case {
    int32_t connecting;
    uint8_t connected;
    const char* link;
  };
  // Only the watchdog runs, on a clock fast enough for its 9 s to pass in 9 ms.
  Clock::SetSpeedFactor(5 * ProgramTimersOnly);
  for (const Case& c : {Case{0, 0, "Serial Port"}, Case{1, 0, "Ethernet"}, Case{0, 1, "Ethernet"}}) {
    form->EthernetConnecting = c.connecting;
    form->EthernetConnected = c.connected;
    Link.ReplyTimedOut = false;
    Link.ConnectTimedOut = false;
    form->Timer1->setEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return !form->Timer1->enabled(); }));
    EXPECT_TRUE(Link.ReplyTimedOut);
    EXPECT_TRUE(Link.ConnectTimedOut);
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
              std::vector<QString>{QStringLiteral("Error! Timeout occured. Unable to communicate with Vextral. Please "
                                                  "verify that %1 is connected to Vextral.")
                                       .arg(c.link)});
  }
  form->EthernetConnecting = 0;
}

// The operator uses the menu and the window while the status read waits for
// a reply.
TEST_F(SwitcherWindowTest, DisconnectDuringAReadDoesNothingAndClosingEndsTheProgram) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  form->DisconnectSerialCommunication1->setEnabled(true);

  bool triggered = false;
  WhileBusy([&] {
    triggered = true;
    form->DisconnectSerialCommunication1->trigger();
  });
  form->UpdateStatus->click();
  EXPECT_TRUE(triggered);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());  // no time-out, no read errors
  EXPECT_TRUE(form->ApdComPort1->Open());
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_TRUE(form->DisconnectSerialCommunication1->isEnabled());

  // Closing the window in the middle of the read ends the program, the port closed.
  size_t linesAtClose = 0;
  bool portOpenAtEnd = true;
  Process::SetEndHandler([&](int code) {
    endRequests.push_back(code);
    portOpenAtEnd = form->ApdComPort1->Open();
    linesAtClose = sw.lines().size();
  });
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  WhileBusy([&] { form->close(); });
  form->UpdateStatus->click();
  EXPECT_EQ(endRequests, std::vector<int>{0});
  EXPECT_FALSE(portOpenAtEnd);
  EXPECT_EQ(sw.lines().size(), linesAtClose);  // nothing more went out
  TestResponder::instance().takeBoxes();       // what the read shows after the end, in this test only
}

// After the port hangs up under a command, a read goes to the recovery as a
// command does: while the switcher is away, its box alone, and Cancel gives
// the read up with nothing more shown. Once the switcher is back on its
// port, Read opens the port again and the window shows the switcher's state.
TEST_F(SwitcherWindowTest, AfterAHangUpReadFromVextralOpensThePortAgainOnceTheSwitcherIsBack) {
  ASSERT_TRUE(StartConnected());
  LoseUnitOn("TAKE");
  form->TakeButton->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  ASSERT_FALSE(form->ApdComPort1->Open());
  EXPECT_FALSE(form->SearchForVextral1->isEnabled());
  ASSERT_TRUE(form->ReadfromVextrals1->isEnabled());

  form->ReadfromVextrals1->trigger();
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "");
  EXPECT_FALSE(Application::IsHourglassCursor());
  EXPECT_FALSE(info->isVisible());
  EXPECT_EQ(form->Busy, 0);

  EmulatedSwitcher& back = SwitcherOn(1);
  ASSERT_FALSE(HasFatalFailure());
  back.with([](emu::SwitcherProtocol& p) { FillState(p.state); });
  form->ReadfromVextrals1->trigger();
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  std::vector<QByteArray> expected = {"\r"};  // the recovery's probe
  for (const QByteArray& line : FullRead()) expected.push_back(line);
  EXPECT_EQ(back.lines(), expected);
  EXPECT_EQ(Bytes(form->MatrixInfo), back.state().mainInfo());
  EXPECT_EQ(Bytes(form->Grouping), back.state().groupStatus());
  ExpectSwitcherMatchesWindow(back);
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "3.1.4b");
  EXPECT_TRUE(form->ApdComPort1->Open());
  EXPECT_EQ(form->Busy, 0);
}

// A read that loses the link stops at that query: one box (the watchdog's
// when it ended the wait, else the query's own), nothing more goes out, and
// the next read, with the switcher answering again on its port, reads
// everything.
TEST_F(SwitcherWindowTest, AReadThatLosesTheLinkStopsThereWithOneBoxAndTheNextReadWorks) {
  struct Case {
    const char* name;
    const char* word;  // the query that loses the link
    bool hangsUp;      // else it is left unanswered
    QString box;
  };
  const Case cases[] = {
      {"hangs up mid-reply", "OINFOVX", true,
       "VX Control unable to read Output Status. (NOTE: VX Control settings on Output will be invalid)"},
      {"falls silent", "OINFOVX", false, SerialTimeout},
      {"silent from the start", "MINFOVX", false, SerialTimeout},
  };
  ASSERT_TRUE(StartConnected());
  EmulatedSwitcher* sw = &Unit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emu::Faults f;
    if (c.hangsUp)
      f.hangUpOn = c.word;
    else
      f.noPromptFor = {c.word};
    sw->setFaults(f);
    sw->clearRecord();
    std::vector<QByteArray> sent = FullRead();
    const auto lost = std::find(sent.begin(), sent.end(), QByteArray(c.word) + '\r');
    sent.erase(lost + 1, sent.end());
    // Only the wait that nobody answers runs fast: the clock speeds up once
    // the reply before it has come. A hang-up ends its wait in real time,
    // within the wait's bound.
    const QByteArray before = lost == sent.begin() ? QByteArray() : lost[-1];
    const bool unanswered = !c.hangsUp;
    if (unanswered && before.isEmpty()) Clock::SetSpeedFactor(ProgramTimersOnly);
    const auto pace = QObject::connect(form->ApdComPort1, &TApdComPort::OnChunk, [&](const QByteArray&) {
      if (unanswered && !before.isEmpty() && QByteArray(Link.CommandBuffer.data()) == before)
        Clock::SetSpeedFactor(ProgramTimersOnly);
    });
    form->ReadfromVextrals1->trigger();
    QObject::disconnect(pace);
    Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{c.box});
    ASSERT_TRUE(sw->waitUntilQuiet());  // the line nobody answered has reached it
    EXPECT_EQ(sw->lines(), sent);
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(form->Busy, 0);

    if (c.hangsUp)
      sw = &SwitcherOn(1);
    else
      sw->setFaults({});
    ASSERT_FALSE(HasFatalFailure());
    sw->with([](emu::SwitcherProtocol& p) {
      FillState(p.state);
      for (emu::Route& route : p.state.routes) route.taken = 1;  // no "TAKE 0" before the next read
    });
    sw->clearRecord();
    form->ReadfromVextrals1->trigger();
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    std::vector<QByteArray> expected;
    if (c.hangsUp) expected.push_back("\r");  // the recovery's probe of the port
    for (const QByteArray& line : FullRead()) expected.push_back(line);
    EXPECT_EQ(sw->lines(), expected);
    EXPECT_EQ(Bytes(form->MatrixInfo), sw->state().mainInfo());
    EXPECT_EQ(Bytes(form->PresetGrouping[7]), sw->state().presetGroupStatus(7));
    ExpectSwitcherMatchesWindow(*sw);
  }
}
