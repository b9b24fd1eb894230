// The Setup page's commands clicked on the window against the emulated
// Unit(): lockout, vertical switching, resets, system save and recall and
// the IP address change.
#include <QDir>
#include <QFile>
#include <QTest>

#include "FileFaults.h"
#include "SwitcherWindowFixture.h"

namespace {

using Lines = std::vector<std::string>;

const char* const ResetQuestion =
    "Resetting the Vextral will reset settings to saved values. Are you sure you want to reset the Vextral?";
const char* const FactoryResetQuestion =
    "Resetting the Vextral will reset settings to factory values. Are you sure you want to factory reset the "
    "Vextral?";
const char* const NotFourNumbers =
    "IP Address must be four numbers separated by dots, not 0.0.0.0, such as 192.168.1.20";
const char* const PartAbove255 = "IP Address segments cannot be > 255";

QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SetupTest : public SwitcherWindowTest {
 protected:
  bool MenusEnabled() const {
    return form->File1->menuAction()->isEnabled() && form->Search1->menuAction()->isEnabled();
  }
  // The link up while the window still counts as being written by the
  // program: a COM item found the switcher but its status read failed.
  // False when it did not get there.
  [[nodiscard]] bool ConnectWithFailedRead() {
    return Completed([&] {
      ASSERT_TRUE(ShowWithoutConnecting());
      emu::Faults noMainInfo;
      noMainInfo.noMarkerFor = {"MINFOVX"};
      Unit().setFaults(noMainInfo);
      const ProbingSpeed probing;
      form->COM11->trigger();
      EXPECT_EQ(
          BoxTexts(TestResponder::instance().takeBoxes()),
          std::vector<QString>{"Vextral communication error! Please check Serial connections and try again (-1)"});
      Unit().setFaults({});
      ASSERT_TRUE(Comport.SerialConnected);
      ASSERT_EQ(form->Updating, 1);
      Sent();
    });
  }
  void TypeAddress(const QString& text) {
    form->IPAddrEdit->clear();
    QTest::keyClicks(form->IPAddrEdit, text);
    EXPECT_EQ(form->IPAddrEdit->text(), text);
  }
  // "IPSave.ini" as an earlier run left it.
  static void WriteIPSave(const QByteArray& content) {
    QFile file("IPSave.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The boxes of one click on "Change IP Address".
  std::vector<QString> ChangeAddress(const QString& text) {
    TypeAddress(text);
    form->IPAddressButton->click();
    return BoxTexts(TestResponder::instance().takeBoxes());
  }
};

}  // namespace

TEST_F(SetupTest, LockoutAndVerticalSwitchingSendTheBoxStateAndTheSwitcherFollows) {
  ASSERT_TRUE(StartConnected());
  struct Step {
    QCheckBox* box;
    const char* line;
    uint8_t lock, vi;  // the unit's and MatrixInfo's state afterwards
  };
  const Step steps[] = {
      {form->FrontPanelLockCheckBox, "FPLOCK 1", 1, 0},
      {form->VIStateCheckBox, "VISTATE 1", 1, 1},
      {form->FrontPanelLockCheckBox, "FPLOCK 0", 0, 1},
      {form->VIStateCheckBox, "VISTATE 0", 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    step.box->click();
    EXPECT_EQ(Sent(), Lines{step.line});
    EXPECT_EQ(Unit().state().frontPanelLock, step.lock);
    EXPECT_EQ(Unit().state().viState, step.vi);
    EXPECT_EQ(form->MatrixInfo.FrontPanelLock, step.lock);
    EXPECT_EQ(form->MatrixInfo.VIState, step.vi);
  }
  EXPECT_EQ(form->Busy, 0);
}

// A switch the switcher never gets is put back as the switcher has it.
TEST_F(SetupTest, AGivenUpSwitchPutsItsBoxBack) {
  ASSERT_TRUE(StartConnected());
  LoseUnitOn("VISTATE");
  form->VIStateCheckBox->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_FALSE(form->VIStateCheckBox->isChecked());
  EXPECT_EQ(form->MatrixInfo.VIState, 0);
  form->FrontPanelLockCheckBox->click();  // the link is gone for every command now
  EXPECT_EQ(RetryBoxesShown(), 1);
  EXPECT_FALSE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_EQ(form->MatrixInfo.FrontPanelLock, 0);
  EXPECT_EQ(form->Busy, 0);
}

TEST_F(SetupTest, WithoutALinkTheGuardedControlsToggleAndSendNothing) {
  ASSERT_TRUE(StartConnected());
  form->DisconnectSerialCommunication1->trigger();
  ASSERT_FALSE(Comport.SerialConnected);
  ASSERT_EQ(form->Updating, 0);
  form->FrontPanelLockCheckBox->click();
  form->VIStateCheckBox->click();
  EXPECT_TRUE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_TRUE(form->VIStateCheckBox->isChecked());
  EXPECT_EQ(form->MatrixInfo.FrontPanelLock, 0);
  EXPECT_EQ(form->MatrixInfo.VIState, 0);
  form->ResetButton->click();
  form->FactoryResetButton->click();
  form->SystemSaveButton->click();
  form->SystemRecallButton->click();
  EXPECT_TRUE(MenusEnabled());
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Unit().state().frontPanelLock, 0);
}

TEST_F(SetupTest, WhileTheWindowIsWrittenByTheProgramTheGuardedControlsSendNothing) {
  ASSERT_TRUE(ConnectWithFailedRead());
  form->FrontPanelLockCheckBox->click();
  form->VIStateCheckBox->click();
  EXPECT_TRUE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_EQ(form->MatrixInfo.FrontPanelLock, 0);
  form->ResetButton->click();
  form->FactoryResetButton->click();
  EXPECT_TRUE(MenusEnabled());
  form->SystemSaveButton->click();
  form->SystemRecallButton->click();
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(Sent(), Lines{});
  // The address change is not held back by it.
  EXPECT_TRUE(ChangeAddress("10.1.2.3").empty());
  EXPECT_EQ(Sent(), Lines{"IPCONFIG 10 1 2 3"});
}

TEST_F(SetupTest, ResetAsksAndSendsOnlyOnYesWithTheLongPromptWaitAndTheMenusComeBack) {
  ASSERT_TRUE(StartConnected());
  struct Case {
    QPushButton* button;
    Dialogs::Answer answer;
    const char* question;
    Lines sent;
  };
  const Case cases[] = {
      {form->ResetButton, Dialogs::Answer::No, ResetQuestion, {}},
      {form->FactoryResetButton, Dialogs::Answer::No, FactoryResetQuestion, {}},
      {form->ResetButton, Dialogs::Answer::Yes, ResetQuestion, {"RESETVX R"}},
      {form->FactoryResetButton, Dialogs::Answer::Yes, FactoryResetQuestion, {"RESETVX F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + std::string(c.answer == Dialogs::Answer::Yes ? ": Yes" : ": No"));
    bool menusAtQuestion = true;
    TestResponder::instance().whileOpen = [&](const Dialogs::Box&) { menusAtQuestion = MenusEnabled(); };
    // What the progress window says while the command waits for its prompt.
    std::vector<std::pair<bool, QString>> progress;
    const auto watch = QObject::connect(form->ApdComPort1, &TApdComPort::OnWaitStart, [&](int) {
      progress.emplace_back(info->isVisible(), info->InfoLabel->text());
    });
    ticks.clear();
    TestResponder::instance().answerNext(c.answer);
    c.button->click();
    QObject::disconnect(watch);
    TestResponder::instance().whileOpen = nullptr;

    const auto boxes = TestResponder::instance().takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "VX Control - Reset Verification");
    EXPECT_EQ(boxes[0].text, c.question);
    EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(boxes[0].owner, form.get());
    EXPECT_FALSE(menusAtQuestion);
    EXPECT_TRUE(MenusEnabled());
    EXPECT_EQ(Sent(), c.sent);
    if (c.sent.empty()) {
      EXPECT_TRUE(ticks.empty());
    } else {
      EXPECT_EQ(ticks, std::vector<int>{810});
      EXPECT_EQ(progress,
                (std::vector<std::pair<bool, QString>>{{true, "Vextral reset in progress. Please wait...."}}));
    }
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(Comport.PromptTimeoutTicks, 80);
    EXPECT_EQ(form->Busy, 0);
  }
}

TEST_F(SetupTest, SystemRecallReadsTheMainInformationAgainAndRedrawsTheSetupPage) {
  ASSERT_TRUE(StartConnected());
  Unit().with([](emu::SwitcherProtocol& p) { p.state.firmware = "3.10"; });
  form->FrontPanelLockCheckBox->click();
  form->VIStateCheckBox->click();
  form->SystemSaveButton->click();
  form->FrontPanelLockCheckBox->click();
  form->VIStateCheckBox->click();
  EXPECT_EQ(Sent(), (Lines{"FPLOCK 1", "VISTATE 1", "UPSYS", "FPLOCK 0", "VISTATE 0"}));
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "2.07");
  form->IPAddrEdit->setText("typed");

  form->SystemRecallButton->click();
  // The redraw sets both boxes; their handlers send nothing then.
  EXPECT_EQ(Sent(), (Lines{"RSYS", "MINFOVX"}));
  EXPECT_TRUE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_TRUE(form->VIStateCheckBox->isChecked());
  EXPECT_EQ(form->MatrixInfo.FrontPanelLock, 1);
  EXPECT_EQ(form->MatrixInfo.VIState, 1);
  EXPECT_EQ(form->IPAddrEdit->text(), "192.168.1.100");
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "3.10");
  EXPECT_EQ(Unit().state().frontPanelLock, 1);
  EXPECT_EQ(form->Busy, 0);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
}

TEST_F(SetupTest, AChangedAddressGoesOutOverRs232AndIsKeptWithoutAReconnect) {
  ASSERT_TRUE(StartConnected());
  struct Case {
    const char* typed;
    Lines sent;
    std::array<uint8_t, 4> unit;
  };
  const Case cases[] = {
      {"192.0.2.20", {"IPCONFIG 192 0 2 20"}, {192, 0, 2, 20}},
      {"010.000.001.255", {"IPCONFIG 10 0 1 255"}, {10, 0, 1, 255}},  // decimal, not octal
      {"+10.0. 0.1", {"IPCONFIG 10 0 0 1"}, {10, 0, 0, 1}},           // read as the C library reads numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_TRUE(ChangeAddress(c.typed).empty());
    EXPECT_EQ(Sent(), c.sent);  // and no status read: no reconnect
    EXPECT_EQ(Unit().state().ip, c.unit);
    EXPECT_EQ(FileBytes("IPSave.ini"), QByteArray(c.typed, static_cast<int>(std::strlen(c.typed)) + 1));
    EXPECT_EQ(form->IPAddrEdit->text(), c.typed);
    EXPECT_TRUE(Comport.SerialConnected);
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    EXPECT_EQ(form->Busy, 0);
  }
}

// Refused, it is not kept either: the file holds the address the switcher took.
TEST_F(SetupTest, AnAddressThatIsNotFourNumbersUpTo255IsRefusedAndNotKept) {
  ASSERT_TRUE(StartConnected());
  EXPECT_TRUE(ChangeAddress("10.9.8.7").empty());
  EXPECT_EQ(Sent(), Lines{"IPCONFIG 10 9 8 7"});
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"10.0.0.300", PartAbove255},  {"256.1.1.1", PartAbove255},    {"1.2.3.99999999999999999999", PartAbove255},
      {"10.0.0", NotFourNumbers},    {"10.0.0.1.5", NotFourNumbers}, {"10..0.1", NotFourNumbers},
      {"10.0.0.", NotFourNumbers},   {"a.b.c.d", NotFourNumbers},    {"10.0.0.1x", NotFourNumbers},
      {"10.0.0.-1", NotFourNumbers}, {"0.0.0.0", NotFourNumbers},    {"10.0.0.1 ", NotFourNumbers},
      {"10.0.0.+", NotFourNumbers},  {"", NotFourNumbers},           {"300.1.1", NotFourNumbers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    EXPECT_EQ(ChangeAddress(c.typed), std::vector<QString>{c.message});
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(FileBytes("IPSave.ini"), QByteArray("10.9.8.7\0", 9));
  }
  EXPECT_EQ(Unit().state().ip, (std::array<uint8_t, 4>{10, 9, 8, 7}));
}

TEST_F(SetupTest, TheAddressChangeWithoutALinkSaysSoAndWritesNoFile) {
  ASSERT_TRUE(ShowWithoutConnecting());
  EXPECT_EQ(ChangeAddress("192.0.2.20"), std::vector<QString>{"Must have connection to change IP Address"});
  EXPECT_FALSE(QFile::exists("IPSave.ini"));
  EXPECT_EQ(Sent(), Lines{});
}

// A command sent while a status read waits for its reply would land in the
// middle of that exchange: the change does nothing then.
TEST_F(SetupTest, TheAddressChangeDuringAStatusReadDoesNothing) {
  ASSERT_TRUE(StartConnected());
  TypeAddress("192.0.2.20");
  bool clicked = false;
  QObject::connect(form->ApdComPort1, &TApdComPort::OnTriggerAvail, [&] {
    if (clicked) return;
    clicked = true;
    form->IPAddressButton->click();
  });
  form->UpdateStatus->click();
  ASSERT_TRUE(clicked);
  const Lines sent = Sent();
  EXPECT_EQ(sent.size(), 20u);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "IPCONFIG 192 0 2 20"), 0);
  EXPECT_FALSE(QFile::exists("IPSave.ini"));
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(form->Busy, 0);
  // Afterwards it goes through.
  EXPECT_TRUE(ChangeAddress("192.0.2.20").empty());
  EXPECT_EQ(Sent(), Lines{"IPCONFIG 192 0 2 20"});
}

// The address is kept only once the switcher has taken it: a change given
// up in the recovery box leaves the last one for the next connect, shown
// again in the edit, and one that reaches the switcher (back on its port)
// replaces it.
TEST_F(SetupTest, AGivenUpAddressChangeLeavesIPSaveAsItWas) {
  ASSERT_TRUE(StartConnected());
  const QByteArray earlier("10.9.8.7\0", 9);
  WriteIPSave(earlier);
  LoseUnitOn("IPCONFIG");
  EXPECT_EQ(ChangeAddress("192.0.2.20"),
            std::vector<QString>{"Error! COM Port communication with Vextral has failed. Please check           the "
                                 "RS-232 cable. Click OK to retry. Click Cancel to FAIL communications."});
  EXPECT_EQ(FileBytes("IPSave.ini"), earlier);
  EXPECT_EQ(form->IPAddrEdit->text(), "10.9.8.7");

  EmulatedSwitcher& back = SwitcherOn(1);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(ChangeAddress("192.0.2.21").empty());
  EXPECT_EQ(back.lines(), (std::vector<QByteArray>{"\r", "IPCONFIG 192 0 2 21\r"}));
  EXPECT_EQ(back.state().ip, (std::array<uint8_t, 4>{192, 0, 2, 21}));
  EXPECT_EQ(FileBytes("IPSave.ini"), QByteArray("192.0.2.21\0", 11));
}

// "IPSave.ini" is replaced only when written whole; a failure is reported
// and the change goes on.
TEST_F(SetupTest, AnIPSaveFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  ASSERT_TRUE(StartConnected());
  const QByteArray earlier("10.9.8.7\0", 9);
  WriteIPSave(earlier);
  {
    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(ChangeAddress("192.0.2.20"),
              std::vector<QString>{"Error! Unable to write IPSave.ini file. Check if disk is full."});
  }
  EXPECT_EQ(Sent(), Lines{"IPCONFIG 192 0 2 20"});
  EXPECT_EQ(FileBytes("IPSave.ini"), earlier);
  EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"IPSave.ini"});

  // A folder in its place: it cannot be created.
  ASSERT_TRUE(QFile::remove("IPSave.ini"));
  ASSERT_TRUE(QDir().mkdir("IPSave.ini"));
  EXPECT_EQ(ChangeAddress("192.0.2.21"),
            std::vector<QString>{"Error! Unable to create IPSave.ini file. Check if disk is write-protected"});
  EXPECT_EQ(Sent(), Lines{"IPCONFIG 192 0 2 21"});
  EXPECT_TRUE(QFileInfo("IPSave.ini").isDir());
}
