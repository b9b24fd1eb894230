// The loader's choice of COM port: the probe at start, the search over the
// ports, the COM, None and Search items, the baud items and the Use COM box.
#include <QAction>
#include <QMenu>
#include <QSerialPort>

#include "LoaderFixture.h"
#include "TAdTerminal.h"
#include "TApdSLController.h"

namespace {

const QString ItemFailure = QStringLiteral(
    "Unable to open Hardware thru COM ports. Select new COM port/check RS232 connection before proceeding");
// The Search item's word when no port is configured and none answered.
const QString SearchFailure =
    QStringLiteral("Unable to open Hardware through COM ports. Select new COM port before proceeding");

// Builds an emulated unit on COM<com> that records the lines it is sent but never answers them, so
// a probe of that port waits out its full time.
std::unique_ptr<EmulatedLoaderUnit> silentUnit(int com) {
  auto unit = EmulatedLoaderUnit::OnCom(com);
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  return unit;
}

}  // namespace

using ComSelection = LoaderFixture;

// No emulated unit exists, so every port is missing. The search ends on the failure status, leaves
// the port closed and Use COM unchecked, and raises no box.
TEST_F(ComSelection, NoPortAtAllStopsTheSearchAtCom1WithoutAMessage) {
  TRomcasterForm& form = create();
  ui().SearchAllMenu->trigger();
  EXPECT_EQ(status(), SearchFailure);
  EXPECT_FALSE(form.ApdComPort1->Open());
  EXPECT_FALSE(ui().ComCheckBox->isChecked());
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(ComSelection, ASilentCom1AndAMissingCom2EndTheSearchWithCom1Open) {
  // Only the program's own timers run fast, so the unanswered prompt waits end quickly.
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  auto unit = silentUnit(1);
  TRomcasterForm& form = create();
  ui().SearchAllMenu->trigger();
  EXPECT_EQ(status(), SearchFailure);
  ASSERT_TRUE(unit->waitUntilQuiet());                           // the probes nobody answered have reached it
  EXPECT_EQ(unit->lines(), (std::vector<std::string>{"", ""}));  // both prompts awaited
  // The silent port is not closed after the failed search: COM1 stays open, yet the label reads
  // None.
  EXPECT_TRUE(form.ApdComPort1->Open());
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 1);
  EXPECT_EQ(ui().ComNumberLabel->text(), "None");
  // After the search the expected prompt is '>' and ProbingPort is 0, so no probe state is left
  // behind.
  EXPECT_EQ(MainUnit.ExpectedPrompt, '>');
  EXPECT_EQ(MainUnit.ProbingPort, 0);
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(ComSelection, APortHeldElsewhereIsNotedAndTheSearchGoesOnToTheLoaderPrompt) {
  // COM1 has a unit, but the QSerialPort opened below takes its device first, so the loader cannot
  // use that port.
  auto held = EmulatedLoaderUnit::OnCom(1);
  QSerialPort other;
  other.setPortName(TApdComPort::DeviceForCom(1));
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  auto unit = EmulatedLoaderUnit::OnCom(2);
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  TRomcasterForm& form = create();
  UnansweredWaitsRunFast({0});  // COM2's for the normal prompt, which its unit in loader mode never sends

  ui().SearchAllMenu->trigger();
  EXPECT_TRUE(ui().PickButton->isEnabled());
  // The port held elsewhere gives exactly one note, and the search still goes on to COM2.
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Note: COM Port #1 is not responding/being used by other applications."});
  EXPECT_EQ(MainUnit.ExpectedPrompt, '>');
  // COM2 answered, so it becomes the last good port. Its label, the Use COM box and the status all
  // name it, and the Ethernet menu is turned off.
  EXPECT_EQ(form.LastGoodComPort, 2);
  EXPECT_EQ(ui().ComNumberLabel->text(), "2");
  EXPECT_EQ(status(), "Established communication on COM 2");
  EXPECT_TRUE(ui().ComCheckBox->isChecked());
  EXPECT_FALSE(form.Ethernet1->menuAction()->isEnabled());
}

// Eleven silent units are placed on COM1 to COM11 to show where the search stops.
TEST_F(ComSelection, TenSilentPortsAreAllProbedAndCom11IsNever) {
  std::vector<std::unique_ptr<EmulatedLoaderUnit>> units;
  for (int n = 1; n <= 11; ++n) units.push_back(silentUnit(n));
  TRomcasterForm& form = create();
  Clock::SetSpeedFactor(ProgramTimersOnly);  // no port answers
  ui().SearchAllMenu->trigger();
  EXPECT_EQ(status(), SearchFailure);
  for (const auto& unit : units) ASSERT_TRUE(unit->waitUntilQuiet());
  // Units index n holds COM n+1, and each of the first ten got two prompt lines.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(units[static_cast<size_t>(n)]->lines().size(), 2u) << "COM" << n + 1;
  // COM11 received no bytes at all, so the search never reached it.
  EXPECT_EQ(units[10]->received(), QByteArray());
  // The port is left set to the last number probed.
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 10);
}

// Before any success, None reports "Never". After COM3 answers, None reports 3, closes the port,
// zeroes its number, hands the menu over to Ethernet and disables the script button.
TEST_F(ComSelection, NoneTellsTheLastGoodPortAndHandsOverToEthernet) {
  auto unit = EmulatedLoaderUnit::OnCom(3);
  TRomcasterForm& form = create();
  ui().NoneMenu->trigger();
  EXPECT_EQ(status(), "Note: Last successful COM port used is: Never");

  ui().COM31->trigger();
  EXPECT_EQ(status(), "Established communication on COM 3");
  EXPECT_FALSE(form.Ethernet1->menuAction()->isEnabled());
  EXPECT_TRUE(ui().PickButton->isEnabled());

  ui().NoneMenu->trigger();
  EXPECT_EQ(status(), "Note: Last successful COM port used is: 3");
  EXPECT_FALSE(form.ApdComPort1->Open());
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 0);
  EXPECT_EQ(ui().ComNumberLabel->text(), "None");
  EXPECT_TRUE(form.Ethernet1->menuAction()->isEnabled());
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_TRUE(ui().ComCheckBox->isChecked());  // left as it was
  // Monitoring of the serial lines keeps running after None.
  EXPECT_TRUE(form.ApdSLController1->Monitoring());
}

TEST_F(ComSelection, AComItemThatAnswersClearsTheTerminalAndEnablesTheButtons) {
  auto unit = EmulatedLoaderUnit::OnCom(16);
  TRomcasterForm& form = create();
  // The buttons are turned off first, so an enabled Pick button afterwards shows that the item
  // itself turned it on.
  form.disable_btns();
  // Text written beforehand shows that an item that answers clears the terminal.
  form.AdTerminal1->WriteString("old text");
  ui().COM161->trigger();
  EXPECT_EQ(status(), "Established communication on COM 16");
  EXPECT_EQ(form.AdTerminal1->lines().join("").trimmed(), "");
  EXPECT_TRUE(ui().ComCheckBox->isChecked());
  EXPECT_TRUE(form.ApdSLController1->Monitoring());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_EQ(ui().ComNumberLabel->text(), "16");
  EXPECT_TRUE(takeBoxTexts().empty());
}

// A silent port makes the item fail, with a status and a box, yet the port stays open, the label
// shows 5 and the buttons are enabled.
TEST_F(ComSelection, AComItemForASilentPortReportsYetEnablesTheButtons) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  auto unit = silentUnit(5);
  TRomcasterForm& form = create();
  form.disable_btns();
  ui().COM33->trigger();
  EXPECT_EQ(status(), ItemFailure);
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error! Cannot establish communication using COM 5. Please check RS232 connection"});
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_TRUE(form.ApdSLController1->Monitoring());
  EXPECT_EQ(ui().ComNumberLabel->text(), "5");
  EXPECT_TRUE(form.ApdComPort1->Open());
}

// COM1 is opened first through its item, so the check can show what a later item for a missing
// port leaves behind.
TEST_F(ComSelection, AComItemForAMissingPortLeavesThePortAndDisablesTheButtons) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  TRomcasterForm& form = create();
  ui().COM1Menu->trigger();
  ASSERT_TRUE(form.ApdComPort1->Open());
  ui().COM91->trigger();
  EXPECT_EQ(status(), ItemFailure);
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error! Cannot establish communication using COM 9. Please check RS232 connection"});
  // For a missing port the buttons go off and the label reads None, while COM1 stays open on its
  // number.
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_EQ(ui().ComNumberLabel->text(), "None");
  EXPECT_TRUE(form.ApdComPort1->Open());
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 1);
}

TEST_F(ComSelection, SearchFailureReportsTheConfiguredPortAndKeepsItOpen) {
  auto unit = silentUnit(2);
  // The defaults name COM2, where the unit stays silent.
  ASSERT_TRUE(writeDefaults("Port=COM2\nBaud=38400\n"));
  TRomcasterForm& form = create();
  // The file is read explicitly after create(), before the search runs.
  form.ReadLoaderDefaults();
  ui().SearchAllMenu->trigger();
  // With a configured port, the failed search gives this wording rather than SearchFailure. It
  // keeps COM2 open and labelled, disables Pick and stops monitoring.
  EXPECT_EQ(status(),
            "Error opening Hardware via COM ports. Select new COM port/check RS232 connection before proceeding");
  EXPECT_TRUE(form.ApdComPort1->Open());
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 2);
  EXPECT_EQ(ui().ComNumberLabel->text(), "2");
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(form.ApdSLController1->Monitoring());
}

TEST_F(ComSelection, SearchSuccessDisablesTheHiddenBoxAndKeepsTheTerminal) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  TRomcasterForm& form = create();
  form.AdTerminal1->WriteString("kept");
  ui().SearchAllMenu->trigger();
  // A successful search turns the Use COM box off as a control, unlike a COM item.
  EXPECT_FALSE(ui().ComCheckBox->isEnabled());
  EXPECT_TRUE(form.ApdSLController1->Monitoring());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  // The text written before the search is still at the start of the first terminal line, so the
  // search does not clear the terminal.
  EXPECT_EQ(form.AdTerminal1->lines().front().left(4), "kept");
}

TEST_F(ComSelection, BaudItemsSetTheRateOfAnOpenPortAtOnce) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  TRomcasterForm& form = create();
  ui().COM1Menu->trigger();
  ASSERT_TRUE(form.ApdComPort1->Open());
  // A baud item changes the rate and its label while the port stays open.
  ui().N1152001->trigger();
  EXPECT_EQ(form.ApdComPort1->Baud(), 115200);
  EXPECT_EQ(ui().ComBaudLabel->text(), "115200");
  EXPECT_TRUE(form.ApdComPort1->Open());
  ui().N12001->trigger();
  EXPECT_EQ(ui().ComBaudLabel->text(), "1200");
}

// Unchecking Use COM closes the port. Checking it again with no unit fails: the box unchecks
// itself and a single box explains why.
TEST_F(ComSelection, UncheckingUseComClosesThePortAndAFailedCheckSaysSo) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  TRomcasterForm& form = create();
  ui().COM1Menu->trigger();
  ASSERT_TRUE(ui().ComCheckBox->isChecked());
  ui().ComCheckBox->setChecked(false);
  EXPECT_FALSE(form.ApdComPort1->Open());

  unit.reset();  // COM1 gone: the search fails
  ui().ComCheckBox->setChecked(true);
  EXPECT_FALSE(ui().ComCheckBox->isChecked());
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Unable to use Com Ports. Please make sure no one else is using "
                                                 "the Hardware thru the Com Ports"});
}

// The search tells of the lost port in its note; the COM item, whose own box
// tells of the failure, shows that box alone.
TEST_F(ComSelection, APortThatGoesAwayDuringTheProbeIsToldOnce) {
  // Each case pairs an item getter with the status and the one box it should leave. The getter is
  // a plain function pointer, which the captureless lambdas convert to.
  const struct {
    QAction* (*item)(Ui::RomcasterForm&);
    QString status, box;
  } cases[] = {
      {[](Ui::RomcasterForm& u) { return u.SearchAllMenu; }, SearchFailure, "Note: COM Port #1 is not responding."},
      {[](Ui::RomcasterForm& u) { return u.COM1Menu; }, ItemFailure,
       "Error! Cannot establish communication using COM 1. Please check RS232 connection"},
  };
  // Each case builds its own unit and form and destroys the forms at the end, so the next create()
  // starts clean.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box.toStdString());
    auto unit = EmulatedLoaderUnit::OnCom(1);
    // The unit hangs up after its first line, so the loader's first probe arrives and the line is
    // then lost.
    unit->with([](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = 1; });
    TRomcasterForm& form = create();
    c.item(ui())->trigger();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{c.box});
    EXPECT_EQ(unit->lines().size(), 1u);  // no second probe on a lost line
    // The port closes later, through the event loop, so the check waits for it instead of testing
    // at once.
    EXPECT_TRUE(RunUntil([&] { return !form.ApdComPort1->Open(); }));
    EXPECT_EQ(MainUnit.ProbingPort, 0);
    destroyForms();
  }
}
