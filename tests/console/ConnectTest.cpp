// Connection management over RS-232: the question at start, the search,
// the COM items with their check marks, the disconnect and IPSave.ini.
#include <QFile>
#include <QTimer>

#include "SwitcherWindowFixture.h"
#include "TAdTerminal.h"
#include "TApdSLController.h"
#include "TestResponder.h"
#include "link/Readparsestatusunit.h"

namespace {

const char* const ToConnectLater =
    "To connect later:\n\n      \tSerial port - go to 'Serial Port->Connect to Vextral' menu item\n      \tEthernet - "
    "go to Setup Tab, enter IP Address and choose Ethernet\n      \tOr refer to Vextral manual for help with VX "
    "Control connections";

QString ConnectFailed(const char* check) {
  return QStringLiteral(
             "\tSerial Port Connection Failed.\n\n      \t1) Please check %1.\n      \t2) Make sure COM port is not in "
             "use.\n      \t3) Make sure Vextral boot-up initialization has been completed.\n      \t4) Go to 'Serial "
             "Port->Connect to Vextral' menu item to connect later.")
      .arg(check);
}

// False when the file could not be written.
[[nodiscard]] bool WriteFile(const char* name, const QByteArray& bytes) {
  QFile file(name);
  const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  EXPECT_TRUE(written) << "cannot write " << name << ": " << file.errorString().toStdString();
  return written;
}

std::vector<bool> ComMarks(TMatrixForm& form) {
  return {form.COM11->isChecked(), form.COM21->isChecked(), form.COM31->isChecked(), form.COM41->isChecked()};
}

}  // namespace

TEST_F(SwitcherWindowTest, NoAtStartReadsTheLastAddressFromIPSave) {
  struct Case {
    QByteArray file;  // empty: no file
    QString edit;
    const char* error;
  };
  const Case cases[] = {
      {QByteArray("192.168.001.020\0", 16), "192.168.001.020", nullptr},
      {"10.0.0.1234567890123456 more", "10.0.0.123456789012", nullptr},  // the first 19 characters
      {{}, "unchanged", "Error! Unable to open IPSave.ini file."},
  };
  for (const Case& c : cases) {
    form = std::make_unique<TMatrixForm>();
    form->IPAddrEdit->setText("unchanged");
    QFile::remove("IPSave.ini");
    if (!c.file.isEmpty()) {
      ASSERT_TRUE(WriteFile("IPSave.ini", c.file));
    }
    TestResponder::instance().answerNext(Dialogs::Answer::No);
    form->show();
    std::vector<QString> texts = BoxTexts(TestResponder::instance().takeBoxes());
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], ToConnectLater);
    EXPECT_EQ(texts.size(), c.error ? 3u : 2u);
    if (c.error) {
      EXPECT_EQ(texts.back(), c.error);
    }
    EXPECT_EQ(form->IPAddrEdit->text(), c.edit);
    EXPECT_EQ(form->Updating, 1);  // until a status read succeeds
    EXPECT_FALSE(Comport.SerialConnected);
  }
}

TEST_F(SwitcherWindowTest, AFailedSearchReportsItAndReadsTheLastAddress) {
  ASSERT_TRUE(WriteFile("IPSave.ini", QByteArray("10.1.2.3\0", 9)));
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  form->show();
  const auto texts = BoxTexts(TestResponder::instance().takeBoxes());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], ConnectFailed("RS-232 cable"));
  EXPECT_EQ(form->IPAddrEdit->text(), "10.1.2.3");
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_FALSE(form->ApdSLController1->Monitoring());
  EXPECT_TRUE(form->SearchForVextral1->isEnabled());
  EXPECT_FALSE(form->DisconnectSerialCommunication1->isEnabled());
  EXPECT_EQ(form->ComNumberLabel->text(), "None");
}

TEST_F(SwitcherWindowTest, ASuccessfulSearchEndsWithBusyClearEvenWhenItsReadFails) {
  emu::Faults f;
  f.noMarkerFor = {"MINFOVX"};
  EmulatedSwitcher& sw = SwitcherOn(1, f);
  ASSERT_FALSE(HasFatalFailure());
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  const ProbingSpeed probing;
  form->show();
  const auto texts = BoxTexts(TestResponder::instance().takeBoxes());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Vextral communication error! Please check Serial connections and try again (-1)");
  EXPECT_EQ(sw.lines(), (std::vector<QByteArray>{"\r", "\r", "MINFOVX\r"}));
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(form->Busy, 0);
  EXPECT_EQ(form->Updating, 1);  // no successful read yet
}

TEST_F(SwitcherWindowTest, ChoosingACOMItemMovesTheMarkOnlyWhenThePortAnswers) {
  SwitcherOn(1);
  EmulatedSwitcher& com3 = SwitcherOn(3, Silent());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ComMarks(*form), (std::vector<bool>{true, false, false, false}));

  // COM3 silent: COM1's mark goes, and none comes.
  form->COM31->trigger();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{ConnectFailed("COM port selection and RS-232 cable")});
  EXPECT_EQ(ComMarks(*form), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_TRUE(form->SearchForVextral1->isEnabled());
  EXPECT_FALSE(form->DisconnectSerialCommunication1->isEnabled());
  ASSERT_TRUE(com3.waitUntilQuiet());  // the probes nobody answered have reached it
  EXPECT_EQ(com3.lines().size(), 2u);

  // COM3 answering: its mark comes, with a whole status read.
  com3.setFaults({});
  com3.clearRecord();
  const ProbingSpeed probing;
  form->COM31->trigger();
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(ComMarks(*form), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(com3.lines().size(), 2u + 20);
  EXPECT_EQ(form->Busy, 0);
  EXPECT_FALSE(form->SearchForVextral1->isEnabled());
  EXPECT_TRUE(form->ReadfromVextrals1->isEnabled());

  // Then COM1: COM3's mark moves to COM1.
  form->COM11->trigger();
  EXPECT_EQ(ComMarks(*form), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(form->ComNumberLabel->text(), "1");

  form->DisconnectSerialCommunication1->trigger();
  EXPECT_FALSE(form->ApdComPort1->Open());
  EXPECT_EQ(form->SerialPortOpen, 0);
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_FALSE(form->ApdSLController1->Monitoring());
  EXPECT_FALSE(form->ReadfromVextrals1->isEnabled());
  EXPECT_TRUE(form->SearchForVextral1->isEnabled());
  EXPECT_FALSE(form->DisconnectSerialCommunication1->isEnabled());
}

// A connect started from the menu while a status read waits for its reply
// would take the port from under that wait, and the read's wait would lose
// its watchdog: the connect items do nothing until the read has ended.
TEST_F(SwitcherWindowTest, ConnectItemsChosenDuringAStatusReadDoNothing) {
  EmulatedSwitcher& com1 = SwitcherOn(1);
  EmulatedSwitcher& com2 = SwitcherOn(2);
  ASSERT_TRUE(Connect(com1, 1));
  form->SearchForVextral1->setEnabled(true);
  bool chosen = false;
  WhileBusy([&] {
    chosen = true;
    form->COM21->trigger();
    form->SearchForVextral1->trigger();
  });
  // Ends a wait left without its watchdog, so that a fault fails here
  // instead of hanging.
  QTimer::singleShot(20000, form.get(), [] { Link.ReplyTimedOut = true; });
  form->UpdateStatus->click();
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(com1.lines().size(), 20u);
  EXPECT_EQ(com2.lines(), std::vector<QByteArray>{});
  EXPECT_EQ(form->ApdComPort1->ComNumber(), 1);
  EXPECT_EQ(ComMarks(*form), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(form->Busy, 0);
  EXPECT_EQ(form->Updating, 0);
}

TEST_F(SwitcherWindowTest, AStatusReadWhileAnotherRunsReturnsAtOnce) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  // The button pressed while the first read waits for a reply.
  bool nestedRan = false;
  QObject::connect(form->ApdComPort1, &TApdComPort::OnTriggerAvail, [&] {
    if (nestedRan) return;
    nestedRan = true;
    form->UpdateStatus->click();
  });
  form->UpdateStatus->click();
  EXPECT_TRUE(nestedRan);
  EXPECT_EQ(sw.lines().size(), 20u);
  EXPECT_EQ(form->Busy, 0);
}

// The About page's terminal shows what the switcher sends outside a status
// reply; the reply itself stays with the status read.
TEST_F(SwitcherWindowTest, AboutPageTerminalShowsWhatTheReplyAssemblyLeaves) {
  EmulatedSwitcher& sw = SwitcherOn(1);
  ASSERT_TRUE(Connect(sw, 1));
  SendTake();
  const QString prompt = QStringLiteral("|#") + QString("|").repeated(13);
  EXPECT_TRUE(RunUntil([&] { return form->AdTerminal1->lines().join('|') == prompt; }))
      << form->AdTerminal1->lines().join('|').toStdString();
  ASSERT_EQ(ReadMainInfo(), 1);
  RunForProgramTime(100);
  EXPECT_EQ(form->AdTerminal1->lines().join('|'), prompt);
}
