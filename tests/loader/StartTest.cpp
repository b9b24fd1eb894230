// The loader's start: the port it finds, unattended runs and their exit codes,
// closing, the main window, its Terminal menu and the labels of every window.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSerialPort>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Colors.h"
#include "DrawnColour.h"
#include "FileFaults.h"
#include "LabelFit.h"
#include "LoaderFixture.h"
#include "TAdTerminal.h"
#include "ui_ProgressForm.h"

namespace {
const QByteArray EthernetOnly =
    "a=\nb=38400\nc=\nd=\ne=\nf=\ng=\nh=\ni=\nj=\nk=\nl=\nm=\nn=\no=\np=\nq=\nr=\ns=\n"
    "t=\nu=\nv=\nw=\nx=\ny=TRUE\n";
}

class StartTest : public LoaderFixture {
 protected:
  // False when the file could not be written.
  [[nodiscard]] static bool writeScript(const QByteArray& content) {
    QFile script(QStringLiteral("auto.sld"));
    const bool written = script.open(QIODevice::WriteOnly) && script.write(content) == content.size();
    EXPECT_TRUE(written) << "cannot write auto.sld: " << script.errorString().toStdString();
    return written;
  }
};

TEST_F(StartTest, WithoutDefaultsTheSearchBeginsAtCom1AndTheLoaderRunsInteractively) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  TRomcasterForm& form = start();

  EXPECT_EQ(ui().VersionLabel->text(), "Version : 1.11");
  EXPECT_EQ(status(), "Established communication on COM 1");
  EXPECT_EQ(ui().ComNumberLabel->text(), "1");
  EXPECT_EQ(form.LastGoodComPort, 1);
  EXPECT_TRUE(form.ApdComPort1->Open());
  EXPECT_TRUE(ui().ComCheckBox->isChecked());
  EXPECT_FALSE(ui().ComCheckBox->isEnabled());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_FALSE(form.Ethernet1->menuAction()->isEnabled());
  EXPECT_TRUE(form.ApdSLController1->Monitoring());
  EXPECT_EQ(MainUnit.ExpectedPrompt, '#');  // the normal prompt answered first
  EXPECT_EQ(unit->lines(), std::vector<std::string>{""});
  EXPECT_TRUE(SplashForm->isHidden());
  EXPECT_TRUE(endRequests.empty());
}

TEST_F(StartTest, WithoutAnyPortTheFailureIsReportedAndTheButtonsDisabled) {
  TRomcasterForm& form = start();
  EXPECT_EQ(status(), "Unable to open Hardware through COM ports. Select new COM port before proceeding");
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(ui().UploadButton->isEnabled());
  EXPECT_TRUE(ui().ComCheckBox->isEnabled());
  EXPECT_FALSE(form.ApdSLController1->Monitoring());
  EXPECT_EQ(MainUnit.ExpectedPrompt, '>');
  EXPECT_TRUE(takeBoxTexts().empty());
  EXPECT_TRUE(endRequests.empty());
}

TEST_F(StartTest, EthernetOnlyTouchesNoPortAndDisablesBothButtons) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(writeDefaults(EthernetOnly));
  TRomcasterForm& form = start();
  EXPECT_EQ(MainUnit.NoComProbe, 1);
  EXPECT_FALSE(form.ApdComPort1->Open());
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(ui().UploadButton->isEnabled());
  EXPECT_TRUE(SplashForm->isHidden());
  EXPECT_EQ(status(), "");
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->received(), QByteArray());
}

TEST_F(StartTest, AConfiguredPortThatAnswersIsUsedWithoutASearch) {
  auto first = EmulatedLoaderUnit::OnCom(1);
  auto configured = EmulatedLoaderUnit::OnCom(3);
  configured->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  ASSERT_TRUE(writeDefaults("Port=COM3\nBaud=38400\n"));
  TRomcasterForm& form = create();
  UnansweredWaitsRunFast({0});  // the normal prompt, which a unit in its loader mode never sends
  form.show();
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 3);
  EXPECT_EQ(ui().ComNumberLabel->text(), "3");
  EXPECT_EQ(MainUnit.ExpectedPrompt, '>');
  EXPECT_EQ(configured->lines(), (std::vector<std::string>{"", ""}));  // "#" then ">" awaited
  ASSERT_TRUE(unitQuiet(*first));
  EXPECT_EQ(first->received(), QByteArray());
}

TEST_F(StartTest, AConfiguredPortWithoutPromptLeadsToTheSearchFromCom1) {
  auto answering = EmulatedLoaderUnit::OnCom(1);
  auto silent = EmulatedLoaderUnit::OnCom(4);
  silent->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  ASSERT_TRUE(writeDefaults("Port=4\nBaud=38400\n"));
  TRomcasterForm& form = create();
  UnansweredWaitsRunFast({0, 1});  // the silent port's two
  form.show();
  ASSERT_TRUE(silent->waitUntilQuiet());  // the probes nobody answered have reached it
  EXPECT_EQ(silent->lines().size(), 2u);
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 1);
  EXPECT_EQ(form.LastGoodComPort, 1);
}

TEST_F(StartTest, UnattendedWithAnAnsweringPortRunsTheScriptAndEnds) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(writeDefaults("Port=\nBaud=38400\nc=\nd=\ne=\nScript= auto.sld\ng=\nMode=AUTOMATIC\n"));
  ASSERT_TRUE(writeScript("_SC \"HELLO\"\n"));
  TRomcasterForm& form = start();
  EXPECT_STREQ(form.ScriptPath, "auto.sld");
  EXPECT_TRUE(
      unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.lines.empty() && p.lines.back() == "HELLO"; }));
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(status(), " ");
  EXPECT_FALSE(ui().ComCheckBox->isEnabled());
  EXPECT_TRUE(takeBoxTexts().empty());
  ASSERT_TRUE(RunUntil([&] { return !endRequests.empty(); }));
  EXPECT_EQ(endRequests.front(), 0);
  EXPECT_TRUE(form.isHidden());
}

TEST_F(StartTest, UnattendedWithoutAnsweringPortShowsTheErrorAndEnds) {
  ASSERT_TRUE(writeDefaults("Port=\nBaud=38400\nc=\nd=\ne=\nScript=auto.sld\ng=\nMode=automatic\n"));
  start();
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error!! COM port communication failed. Please check RS232 connection/INI "
                                 "settings. Exiting application"});
  EXPECT_EQ(status(), "");  // no failure report
  ASSERT_TRUE(RunUntil([&] { return !endRequests.empty(); }));
  EXPECT_EQ(endRequests, std::vector<int>{ExitNoComPort});
}

struct UnattendedCase {
  const char* name;
  QByteArray script;  // empty: no script file
  std::function<void(emu::LoaderUnitProtocol&)> unit;
  std::vector<QString> boxes;
  int exitCode;
  std::vector<int> unansweredWaits = {};  // the prompt waits that nobody answers
};

// The calling process learns how the run ended; the boxes are those of an
// interactive run.
TEST_F(StartTest, UnattendedRunsEndWithACodeThatSaysHowTheyEnded) {
  const auto none = [](emu::LoaderUnitProtocol&) {};
  const UnattendedCase cases[] = {
      {"ToTheEnd", "_SC \"HELLO\"\n", none, {}, ExitScriptComplete},
      {"Finished", "_SC \"HELLO\"\n_FI\n_DM \"not shown\"\n", none, {}, ExitScriptComplete},
      {"NoScriptFile", "", none, {"Error opening file auto.sld for read."}, ExitScriptFailed},
      {"ALineStops",
       "_TC \"^M\"\n_SC \"NEXT\"\n",
       [](emu::LoaderUnitProtocol& p) { p.entryCommand = "NEVER"; },
       {"Error! Unit not in Loader Mode! Exiting script"},
       ExitScriptFailed,
       {1, 2, 3, 4}},    // _TC's four for the loader prompt
      {"AnUploadFails",  // the file sent is shorter than the one announced
       "_LF fw.bin\n_LA 8000\n_LF short.bin\n_LV V1\n_LD\n",
       [](emu::LoaderUnitProtocol& p) { p.loaderMode = true; },
       {"Upload cancelled/incomplete!!! Upload for short.bin section was incomplete.",
        "Error! Unable to receive prompt after upload. Upload unsuccessful. Exiting script."},
       ExitScriptFailed,
       {0, 3, 4, 5}},  // the start's for the normal prompt; the check's after the cut upload
      // The port fails during the start's probe: there is no port to run on,
      // and the start says so once.
      {"TheUnitGoesAwayDuringTheProbe",
       "_SC \"HELLO\"\n",
       [](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = 1; },
       {"Error!! COM port communication failed. Please check RS232 connection/INI settings. Exiting application"},
       ExitNoComPort},
  };
  ASSERT_TRUE(writeDefaults("Port=1\nBaud=38400\nc=\nd=\ne=\nScript=auto.sld\ng=\nMode=AUTOMATIC\n"));
  for (const auto& [name, size] : {std::pair{"fw.bin", 3000}, std::pair{"short.bin", 1000}}) {
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
  }
  for (const UnattendedCase& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove("auto.sld");
    if (!c.script.isEmpty()) {
      ASSERT_TRUE(writeScript(c.script));
    }
    auto unit = EmulatedLoaderUnit::OnCom(1);
    unit->with(c.unit);
    endRequests.clear();
    Clock::SetSpeedFactor(LoaderReplyWaitAt2s);
    create();
    UnansweredWaitsRunFast(c.unansweredWaits);
    RomcasterForm->show();
    ASSERT_TRUE(RunUntil([&] { return !endRequests.empty(); }));
    EXPECT_EQ(endRequests, std::vector<int>{c.exitCode});
    EXPECT_EQ(takeBoxTexts(), c.boxes);
    destroyForms();
  }
  MainUnit.AutomaticMode = 0;
}

namespace {

const QString Lost = QStringLiteral("Error! Communications lost.");

// In its loader mode, answering with the prompt the start's probe found, so
// that _LD's first probe sees it at once.
void TakesUploads(emu::LoaderUnitProtocol& p) {
  p.loaderMode = true;
  p.loaderPrompt = p.normalPrompt;
}

struct LossCase {
  const char* name;
  QByteArray script;
  std::function<void(emu::LoaderUnitProtocol&)> unit;
  std::vector<QString> boxes;
  // Instead of a fault of the unit: it goes away this long (real time) after
  // it has taken this line.
  std::string lineBeforeLoss = {};
  int lossAfterMs = 0;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class UnattendedLoss : public StartTest, public ::testing::WithParamInterface<LossCase> {};

}  // namespace

// Wherever in the run the unit goes away, the line that meets it says so
// (or "Exiting script"), one box says why, and the run ends with 3.
TEST_P(UnattendedLoss, EndsWithTheLinkLost) {
  const LossCase& c = GetParam();
  ASSERT_TRUE(writeDefaults("Port=1\nBaud=38400\nc=\nd=\ne=\nScript=auto.sld\ng=\nMode=AUTOMATIC\n"));
  ASSERT_TRUE(writeScript(c.script + "_SC \"NEXT\"\n"));
  // Far more than the pseudo-terminal takes in before the unit reads (about
  // 18 KB): the loader cannot have handed the whole file over by the time
  // the unit goes away mid-upload.
  QFile file(QStringLiteral("fw.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(60000, 'x'));
  file.close();
  auto unit = EmulatedLoaderUnit::OnCom(1);
  if (c.unit) unit->with(c.unit);
  std::thread loss;
  if (!c.lineBeforeLoss.empty()) {
    loss = std::thread([&] {
      const auto taken = [&](const emu::LoaderUnitProtocol& p) {
        return std::find(p.lines.begin(), p.lines.end(), c.lineBeforeLoss) != p.lines.end();
      };
      if (!unit->waitFor(taken, 20000)) return;
      QThread::msleep(static_cast<unsigned long>(c.lossAfterMs));
      unit->hangUp();
    });
  }
  start();
  if (loss.joinable()) loss.join();
  ASSERT_TRUE(RunUntil([&] { return !endRequests.empty(); }));
  EXPECT_EQ(endRequests, std::vector<int>{ExitLinkLost});
  EXPECT_EQ(takeBoxTexts(), c.boxes);
  EXPECT_EQ(unit->received().indexOf("NEXT"), -1);
  MainUnit.AutomaticMode = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnattendedLoss,
    ::testing::Values(LossCase{"AfterALine",
                               "_SC \"A\"\n_DY 100\n",
                               [](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = 2; },  // the start's probe, then A
                               {"Exiting script", Lost}},
                      // The port fails in the line's wait, before its hang-up has come
                      // through the message loop.
                      LossCase{"AtALineThatFails",
                               "_TC \"^M\"\n",
                               [](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = 2; },
                               {"Error! Unable to get response from unit(_TC)! Exiting script", Lost}},
                      LossCase{"DuringDy", "_SC \"A\"\n_DY 5000\n", nullptr, {"Exiting script", Lost}, "A", 300},
                      LossCase{"MidUpload",
                               "_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n",
                               [](emu::LoaderUnitProtocol& p) {
                                 TakesUploads(p);
                                 p.hangUpAfterUploadBytes = 4000;
                               },
                               {"Upload cancelled/incomplete!!! Upload for fw.bin section was incomplete.", Lost}},
                      // All the data taken, no prompt after it; gone with the check's first line.
                      LossCase{"AfterTheDataBeforeThePrompt",
                               "_LP 1\n_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n",
                               [](emu::LoaderUnitProtocol& p) {
                                 TakesUploads(p);
                                 p.promptAfterUpload = false;
                                 p.hangUpAfterLines =
                                     4;  // the start's probe, _LD's probe, the upload line, the check's
                               },
                               {"Error! Unable to receive prompt after upload. Upload unsuccessful. Exiting script.",
                                Lost}}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST_F(StartTest, ClosingDuringAnUnattendedRunEndsWithAFailure) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(writeDefaults("Port=1\nBaud=38400\nc=\nd=\ne=\nScript=auto.sld\ng=\nMode=AUTOMATIC\n"));
  ASSERT_TRUE(writeScript("_DM \"closing now\"\n_SC \"NEXT\"\n"));
  TestResponder::instance().whileOpen = [](const Dialogs::Box&) { RomcasterForm->close(); };
  start();
  TestResponder::instance().whileOpen = nullptr;
  ASSERT_FALSE(endRequests.empty());
  EXPECT_EQ(endRequests.front(), ExitScriptFailed);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"closing now"});
  MainUnit.AutomaticMode = 0;
}

TEST_F(StartTest, BadDefaultsFilesAreReadWithinTheirLimitsAndTheProgramStarts) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // no unit
  const std::vector<QByteArray> files = {
      QByteArray(2 << 20, '\0'),  // a large binary file without line end
      [] {
        QByteArray b;
        for (int i = 0; i < 70000; ++i) b += static_cast<char>((i * 7919) % 256);
        return b;
      }(),
      "Baud=38400\n" + QByteArray(100000, '=') + "\n" + QByteArray(3000, 'x') + "=" + QByteArray(3000, 'y'),
  };
  for (const auto& content : files) {
    ASSERT_TRUE(writeDefaults(content));
    TRomcasterForm& form = create();
    form.ReadLoaderDefaults();
    EXPECT_LE(MainUnit.AutoScriptPath.size(), 199u);
    EXPECT_LE(MainUnit.LoaderEntryCommand.size(), 19u);
    EXPECT_LE(MainUnit.LoadCommand.size(), 19u);
    takeBoxTexts();  // baud messages of the garbage
    destroyForms();
  }
  ASSERT_TRUE(writeDefaults(files[1]));
  start();
  EXPECT_EQ(ui().VersionLabel->text(), "Version : 1.11");
  takeBoxTexts();
}

// A pipe where the defaults file, a script or a firmware file is expected is
// never opened, which would wait for a writer: each fails at once as a file
// that cannot be opened does, and the program goes on.
TEST_F(StartTest, APipeForTheDefaultsFileAScriptOrFirmwareIsNeverWaitedFor) {
  std::vector<std::unique_ptr<WatchedPipe>> pipes;
  const auto pipeAt = [&pipes](const char* name) {
    pipes.push_back(std::make_unique<WatchedPipe>(name));
    return pipes.back()->ok();
  };
  ASSERT_TRUE(pipeAt("LoaderDefault.ini"));
  ASSERT_TRUE(pipeAt("pipe.sld"));
  ASSERT_TRUE(pipeAt("pipe.bin"));
  auto unit = EmulatedLoaderUnit::OnCom(1);
  start();
  // The start of a loader without a defaults file, which shows nothing of it.
  EXPECT_EQ(ui().VersionLabel->text(), "Version : 1.11");
  EXPECT_EQ(status(), "Established communication on COM 1");
  EXPECT_EQ(ui().ComBaudLabel->text(), "38400");
  EXPECT_TRUE(takeBoxTexts().empty());

  const auto pick = [&](const char* name) {
    TestResponder::instance().fileNext(QDir::current().filePath(name));
    ui().PickButton->click();
    TestResponder::instance().takeFileRequests();
  };
  pick("pipe.sld");
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error opening file " + QDir::current().filePath("pipe.sld") + " for read."});
  EXPECT_TRUE(ui().PickButton->isEnabled());

  ASSERT_TRUE(writeScript("_LF pipe.bin\n_LA 8000\n_LV V1\n_LD\n_SC \"AFTER LF\"\n"));
  pick("auto.sld");
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Unable to open file pipe.bin. Cannot upload file."});
  EXPECT_EQ(status(), "SUCCESS. Reading script file complete");

  // A firmware file that a pipe has replaced by the time it is sent.
  QFile firmware(QStringLiteral("fw.bin"));
  ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
  firmware.write(QByteArray(3000, 'x'));
  firmware.close();
  TestResponder::instance().whileOpen = [&](const Dialogs::Box& box) {
    if (box.text == "swap" && QFile::remove("fw.bin")) pipeAt("fw.bin");
  };
  ASSERT_TRUE(writeScript("_LF fw.bin\n_LA 8000\n_LV V1\n_DM \"swap\"\n_LD\n"));
  pick("auto.sld");
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{"swap", "Error opening fw.bin.\r"}));
  EXPECT_EQ(status(), "Script file reading terminated by user/error(s).");

  // The next run goes through.
  ASSERT_TRUE(writeScript("_SC \"AGAIN\"\n"));
  pick("auto.sld");
  EXPECT_EQ(status(), "SUCCESS. Reading script file complete");
  EXPECT_TRUE(
      unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.lines.empty() && p.lines.back() == "AGAIN"; }));
  EXPECT_TRUE(unit->received().contains("AFTER LF")) << ::testing::PrintToString(unit->lines());
  ASSERT_EQ(pipes.size(), 4u);
  for (const auto& pipe : pipes) EXPECT_EQ(pipe->readersFound(), 0) << pipe->name() << " was opened";
}

TEST_F(StartTest, ClosingWhenIdleAsksNothingAndEndsTheProcess) {
  TRomcasterForm& form = start();
  ui().ExitMenu->trigger();
  EXPECT_EQ(endRequests, std::vector<int>{0});
  EXPECT_TRUE(form.isHidden());
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(StartTest, MainWindowStartsAsDesigned) {
  TRomcasterForm& form = create();
  EXPECT_EQ(form.windowTitle(), "Quorin Research Inc. :- Romcaster");
  EXPECT_EQ(form.width(), 527);
  EXPECT_EQ(form.ClientHeight(), 425);
  EXPECT_EQ(ui().Label1->text(), "ROMCASTER");
  EXPECT_EQ(ui().VersionLabel->text(), "Version : ");
  EXPECT_TRUE(ui().UploadButton->isHidden());
  EXPECT_EQ(ui().UploadButton->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(ui().PickButton->text(), "Open script file to read and upload");
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_EQ(ui().ComNumberLabel->text(), "None");
  EXPECT_EQ(ui().ComBaudLabel->text(), "38400");
  EXPECT_TRUE(ui().ComCheckBox->isHidden());
  EXPECT_FALSE(ui().EthernetCheckBox->isEnabled());
  EXPECT_EQ(form.AdTerminal1->rows(), 16);
  EXPECT_EQ(form.AdTerminal1->color(), QColor(0, 0, 0));
  EXPECT_EQ(form.AdTerminal1->fontColor(), QColor(192, 192, 192));
  EXPECT_EQ(form.AdTerminal1->font().family(), "Courier New");
  EXPECT_EQ(form.ApdComPort1->ComNumber(), 1);
  EXPECT_EQ(form.ApdComPort1->Baud(), 38400);
  EXPECT_EQ(form.ApdComPort1->InSize(), 8192);
  EXPECT_EQ(form.ApdComPort1->BufferFull(), 7000);
  EXPECT_EQ(form.ApdComPort1->BufferResume(), 400);
  EXPECT_EQ(form.ApdComPort1->HWFlowOptions(), unsigned{hwfUseRTS | hwfRequireCTS});
  EXPECT_FALSE(form.ApdComPort1->Open());
  EXPECT_EQ(form.CommandTimer->interval(), 15000);
  EXPECT_FALSE(form.CommandTimer->enabled());
  EXPECT_EQ(form.JustUploadTimer->interval(), 1);
  EXPECT_EQ(form.INIOpenDialogInitialDir, "..");
  EXPECT_TRUE(ui().VisibleMenu->isChecked());
  EXPECT_FALSE(ui().TextColor1->menuAction()->isVisible());
  EXPECT_EQ(ui().SearchAllMenu->toolTip(), "Look for prompt defined in INI file on COM 1 and COM 2");

  QStringList com;
  for (QAction* a : ui().COMPortMenu->actions()) com << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(com.join(' '),
            "None COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9 COM10 COM11 COM12 COM13 COM14 "
            "COM15 COM16 - Search");
  QStringList baud;
  for (QAction* a : ui().Baud1->actions()) baud << a->text();
  EXPECT_EQ(baud.join(' '), "1200 2400 9600 19200 38400 57600 115200");
  QStringList top;
  for (QAction* a : form.menuBar()->actions()) top << a->text();
  EXPECT_EQ(top.join('|'), "Exit|Communication|Terminal");
}

// The operator's choice of Terminal > Visible, as the menu delivers it.
TEST_F(StartTest, VisibleFromTheMenuHidesAndShowsTheTerminal) {
  TRomcasterForm& form = create();
  QAction* visible = ui().VisibleMenu;
  visible->trigger();
  EXPECT_FALSE(visible->isChecked());
  EXPECT_EQ(form.ClientHeight(), 139);
  visible->trigger();  // twice: the full terminal, although the window starts at 425
  EXPECT_TRUE(visible->isChecked());
  EXPECT_EQ(form.ClientHeight(), 420);
}

TEST_F(StartTest, ATerminalHiddenByTheDefaultsFileIsShownFromTheMenu) {
  ASSERT_TRUE(
      writeDefaults("a=\nb=38400\nc=\nd=\ne=\nf=\ng=\nh=\ni=\nj=\nk=\nl=\nm=\nn=\no=\np=\nq=\nr=\ns=\nVisible=0\n"));
  TRomcasterForm& form = create();
  form.ReadLoaderDefaults();
  ASSERT_FALSE(ui().VisibleMenu->isChecked());
  ASSERT_EQ(form.ClientHeight(), 139);
  ui().VisibleMenu->trigger();
  EXPECT_TRUE(ui().VisibleMenu->isChecked());
  EXPECT_EQ(form.ClientHeight(), 420);
}

// The operator types to the unit and reads its echo on the terminal, drawn
// in the background chosen from the Terminal menu. A picture of the window
// is kept in the build tree for a person to look at.
TEST_F(StartTest, TheTerminalShowsTheUnitsEchoOnTheChosenBackground) {
  auto unit = EmulatedLoaderUnit::OnCom(1);
  unit->with([](emu::LoaderUnitProtocol& p) { p.echo = true; });
  TRomcasterForm& form = start();
  ASSERT_EQ(ui().ComNumberLabel->text(), "1");
  ui().Clear1->trigger();
  ui().BackBlueMenu->trigger();
  QTest::keyClicks(form.AdTerminal1, "ver");
  ASSERT_TRUE(RunUntil([&] { return form.AdTerminal1->lines().front() == "ver"; }));
  EXPECT_EQ(unit->received().right(3), "ver");

  form.AdTerminal1->repaint();
  const QImage screen = form.AdTerminal1->grab().toImage();
  const int rowHeight = form.AdTerminal1->fontMetrics().height();
  // Pixels of one text row that are not the background.
  const auto inked = [&](int row) {
    int count = 0;
    for (int y = 2 + row * rowHeight; y < 2 + (row + 1) * rowHeight; ++y)
      for (int x = 0; x < screen.width(); ++x) count += screen.pixelColor(x, y) != clBlue ? 1 : 0;
    return count;
  };
  EXPECT_GT(inked(0), 0);
  EXPECT_EQ(inked(form.AdTerminal1->rows() - 1), 0);
  EXPECT_EQ(screen.pixelColor(screen.width() - 1, screen.height() - 1), clBlue);

  QDir().mkpath(SCREENSHOT_DIR);
  form.grab().save(QStringLiteral(SCREENSHOT_DIR "/RomcasterForm.png"));
}

// With the widest texts the windows show: a file deep in its folders shows
// the end of its path, its name whole.
TEST_F(StartTest, NoLabelOfAnyWindowCutsItsText) {
  TRomcasterForm& form = create();
  ui().VersionLabel->setText(QStringLiteral("Version : 1.11"));  // as the start sets it
  ui().ComNumberLabel->setText(QStringLiteral("16"));
  const char* const path =
      "../firmware-releases/vextral-hd-sdi-16x16/loader-images/2026-12-15-release-candidate-build-0042/signed/"
      "vx_hdsdi_main_v2.1.7.bin";
  ASSERT_GE(std::strlen(path), 120u);
  std::snprintf(form.FileName.data(), form.FileName.size(), "%s", path);
  ASSERT_STREQ(form.FileName.data(), path);
  std::snprintf(form.LoadAddress.data(), form.LoadAddress.size(), "0x8000000");
  form.FileChecksum = 0xfffe;
  form.FileSize = 1048576;
  ProgressForm->ShowProgressForm(524, nullptr);  // as an upload of that file shows it
  for (QWidget* window : std::initializer_list<QWidget*>{&form, ProgressForm, SplashForm, ClientSocketForm})
    EXPECT_EQ(ClippedLabels(window), std::vector<std::string>{}) << window->objectName().toStdString();
  const QString shown = ProgressForm->ui->BlockNameLabel->text();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/vx_hdsdi_main_v2.1.7.bin"))) << shown.toStdString();
  EXPECT_EQ(ProgressForm->ui->FileSizeLabel->text(), "1048576");
  EXPECT_EQ(ProgressForm->ui->ChecksumLabel->text(), "FFFE");
  ProgressForm->HideProgressForm(nullptr);
}

// Each window carries the name of its one instance.
TEST_F(StartTest, WindowsAreNamedByTheirInstance) {
  TRomcasterForm& form = create();
  const std::pair<QWidget*, const char*> windows[] = {{&form, "RomcasterForm"},
                                                      {ProgressForm, "ProgressForm"},
                                                      {SplashForm, "SplashForm"},
                                                      {ClientSocketForm, "ClientSocketForm"}};
  for (const auto& [window, name] : windows) EXPECT_EQ(window->objectName().toStdString(), name);
}

// The terminal's background as drawn, chosen from the Background Color menu.
TEST_F(StartTest, BackgroundColourItemsDrawTheirColourExactly) {
  TRomcasterForm& form = create();
  form.AdTerminal1->resize(200, 100);
  const std::pair<QAction*, const char*> items[] = {{ui().BackRedMenu, "#ff0000"},     {ui().BackGreenMenu, "#008000"},
                                                    {ui().BackBlueMenu, "#0000ff"},    {ui().BackWhiteMenu, "#ffffff"},
                                                    {ui().BackDefaultMenu, "#000000"}, {ui().BackBlackMenu, "#000000"}};
  for (const auto& [item, colour] : items) {
    item->trigger();
    EXPECT_EQ(DrawnColour(form.AdTerminal1).name().toStdString(), colour) << item->text().toStdString();
  }
}
