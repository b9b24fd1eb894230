// The checksum, the upload command line, the transfer with its progress
// window and its failures, against the emulated unit.
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include "ByteCompare.h"
#include "LabelFit.h"
#include "LinkedFixture.h"
#include "ui_ProgressForm.h"

namespace {

QByteArray pattern(int size) {
  QByteArray bytes;
  bytes.reserve(size);
  uint32_t x = 7;
  for (int i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes += static_cast<char>(x >> 24);
  }
  return bytes;
}

uint16_t sum16(const QByteArray& bytes) {
  uint32_t sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<uint16_t>(sum);
}

const QString NoPromptAfterUpload =
    QStringLiteral("Error! Unable to receive prompt after upload. Upload unsuccessful. Exiting script.");
const QString Incomplete = QStringLiteral("Upload cancelled/incomplete!!! Upload for fw.bin section was incomplete.");

}  // namespace

class Upload : public LinkedFixture {
 protected:
  // fw.bin with its checksum and size computed, as _LF and _LA leave it;
  // false when that failed.
  [[nodiscard]] bool prepare(const QByteArray& content, const char* address = "8000", const char* version = "V1") {
    if (!writeFile("fw.bin", content)) return false;
    TRomcasterForm& form = *RomcasterForm;
    std::snprintf(form.FileName.data(), form.FileName.size(), "fw.bin");
    std::snprintf(form.LoadAddress.data(), form.LoadAddress.size(), "%s", address);
    std::snprintf(form.VersionText.data(), form.VersionText.size(), "%s", version);
    return Completed([&] { ASSERT_EQ(form.get_file_checksum(), 1); });
  }

  // Uploads fw.bin to the unit as a script's _LD does: the only way a
  // technician starts an upload (the Upload button stays hidden).
  int uploadByScript() { return runScript("_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n"); }

  // The unit stops answering once the first block is out.
  void silentAfterTheFirstBlock() {
    QObject::connect(bar(), &QProgressBar::valueChanged, [this](int v) {
      if (v == 1) unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
    });
  }

  QProgressBar* bar() { return ProgressForm->ui->FileProgressBar; }
};

TEST_F(Upload, ChecksumSizeAndCommandLine) {
  create();
  struct {
    const char* name;
    QByteArray content;
    const char* address;
    const char* version;
    const char* loadCommand;
    const char* line;
  } cases[] = {
      {"Example", QByteArray(5000, char{14}), "8000", "V1", "LF", "LF 8000 5000 1170 V1\r"},
      {"Empty", QByteArray(), "8000", "V1", "LF", "LF 8000 0 0 V1\r"},
      {"AllOnes", QByteArray(300, '\xff'), "0x00FF", "3/22/2005_9:05:06", "LOAD",
       "LOAD 0x00FF 300 2ad4 3/22/2005_9:05:06\r"},
  };
  for (const auto& c : cases) {
    MainUnit.LoadCommand = c.loadCommand;
    ASSERT_TRUE(prepare(c.content, c.address, c.version));
    RomcasterForm->FormatUploadCommand();
    EXPECT_STREQ(RomcasterForm->CommandBuffer.data(), c.line) << c.name;
  }

  // A file that cannot be opened keeps the figures of the last one.
  std::snprintf(RomcasterForm->FileName.data(), RomcasterForm->FileName.size(), "absent.bin");
  EXPECT_EQ(RomcasterForm->get_file_checksum(), 0);
  EXPECT_EQ(RomcasterForm->FileChecksum, 0x2ad4);
  EXPECT_EQ(RomcasterForm->FileSize, 300);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error opening file absent.bin. Unable to get file checksum"});
}

TEST_F(Upload, TheProgressWindowStartsHidden) {
  create();
  const Ui::ProgressForm& p = *ProgressForm->ui;
  EXPECT_TRUE(ProgressForm->isHidden());
  EXPECT_EQ(ProgressForm->windowTitle(), "Quorin Research Inc. :- File Upload Progress");
  EXPECT_EQ(ProgressForm->size(), QSize(430, 123));
  EXPECT_EQ(p.Label1->text(), "TRANSFER STATUS ");
  EXPECT_TRUE(p.Label5->isHidden());
  EXPECT_TRUE(p.FilePathLabel->isHidden());
  EXPECT_EQ(p.FileProgressBar->minimum(), 0);
  EXPECT_EQ(p.FileProgressBar->maximum(), 100);
  EXPECT_TRUE(p.CancelButton->isHidden());
  EXPECT_FALSE(p.CancelButton->isEnabled());
  // No technician can press Cancel (it stays hidden and disabled, also while
  // the blocks go out); enabled here only to see what it is bound to.
  p.CancelButton->setEnabled(true);
  p.CancelButton->click();
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
}

TEST_F(Upload, WithoutALinkTheBlocksAreReadAndTheBarStepsButNothingIsSent) {
  struct {
    int size, maximum;
    std::vector<int> values;  // the bar's positions as it steps
  } cases[] = {{0, 1, {1}}, {1999, 1, {1}}, {2000, 1, {1}}, {2001, 1, {1}}, {4500, 2, {1, 2}}};
  Clock::SetSpeedFactor(ProgramTimersOnly);  // no unit
  for (const auto& c : cases) {
    TRomcasterForm& form = create();
    ASSERT_TRUE(prepare(pattern(c.size), "8000"));
    std::vector<int> values;
    QObject::connect(bar(), &QProgressBar::valueChanged, [&](int v) {
      if (v == 0) return;
      values.push_back(v);
      if (values.size() > 1) return;
      // Seen while the transfer runs.
      const Ui::ProgressForm& p = *ProgressForm->ui;
      EXPECT_TRUE(ProgressForm->isVisible());
      EXPECT_EQ(bar()->maximum(), c.maximum);
      EXPECT_EQ(p.BlockNameLabel->text(), "fw.bin");
      EXPECT_EQ(p.FileSizeLabel->text(), QString::number(c.size));
      EXPECT_EQ(p.ChecksumLabel->text(), QString::number(sum16(pattern(c.size)), 16).toUpper());
      EXPECT_EQ(p.LoadAddressLabel->text(), "8000");
      EXPECT_TRUE(p.CancelButton->isHidden());
      EXPECT_FALSE(p.CancelButton->isEnabled());
      EXPECT_EQ(MainUnit.UploadIdle, 0);
      EXPECT_FALSE(form.ConfigMenu->menuAction()->isVisible());
      EXPECT_FALSE(form.Ethernet1->menuAction()->isVisible());
    });
    ui().UploadButton->click();
    EXPECT_EQ(values, c.values) << c.size;
    EXPECT_EQ(form.BlockCount, c.size / 2000);
    EXPECT_TRUE(ProgressForm->isHidden());
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(MainUnit.UploadIdle, 1);
    EXPECT_TRUE(form.ConfigMenu->menuAction()->isVisible());
    EXPECT_TRUE(form.Ethernet1->menuAction()->isVisible());
    EXPECT_EQ(ProgressForm->CancelRequested, 0);
    EXPECT_TRUE(takeBoxTexts().empty());  // no prompt check without a link
    destroyForms();
  }
}

struct TransferCase {
  bool tcp;
  int size;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << (c.tcp ? "TCP, " : "serial, ") << c.size << " bytes"; }

class Transfer : public Upload, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(Transfer, TheUnitReceivesTheFileByteForByte) {
  const auto [tcp, size] = GetParam();
  if (tcp) Clock::SetSpeedFactor(LoaderUploadWatchdogAt2s);
  TRomcasterForm& form = linked(tcp);
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  const QByteArray content = pattern(size);
  ASSERT_TRUE(writeFile("fw.bin", content));

  EXPECT_EQ(runScript("_LF fw.bin\n_LA 8000\n_LV v1.0\n_LD\n"), 1);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{});
  EXPECT_EQ(status(), "SUCCESS. Reading script file complete");
  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const std::string line =
      "LF 8000 " + std::to_string(size) + " " + QByteArray::number(sum16(content), 16).toStdString() + " V1.0";
  EXPECT_EQ(uploads[0].commandLine, line);
  EXPECT_EQ(uploads[0].received, size);
  EXPECT_EQ(uploads[0].checksum, sum16(content));
  const QByteArray received = unit->received();
  const qsizetype start = received.indexOf(QByteArray::fromStdString(line) + "\r");
  ASSERT_GE(start, 0);
  EXPECT_PRED_FORMAT2(EqualBytes, received.mid(start + static_cast<qsizetype>(line.size()) + 1, size), content);

  // The prompt check after the transfer.
  EXPECT_EQ(MainUnit.ExpectedPrompt, '>');
  EXPECT_EQ(MainUnit.PromptTimeoutTicks, 400);
  EXPECT_EQ(form.CommandTimer->interval(), 14000);
  EXPECT_EQ(MainUnit.VersionReady, 0);
  EXPECT_EQ(MainUnit.UploadIdle, 1);
  EXPECT_EQ(ProgressForm->CancelRequested, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Transfer,
                         ::testing::Values(TransferCase{false, 0}, TransferCase{false, 1999}, TransferCase{false, 2000},
                                           TransferCase{false, 2001}, TransferCase{false, 100003},
                                           TransferCase{true, 0}, TransferCase{true, 1999}, TransferCase{true, 2000},
                                           TransferCase{true, 2001}, TransferCase{true, 100003}),
                         [](const ::testing::TestParamInfo<TransferCase>& info) {
                           return std::string(info.param.tcp ? "Tcp" : "Serial") + std::to_string(info.param.size);
                         });

// The operator closes the window while a script's upload sends its blocks:
// the question comes up in the middle of the transfer. No lets the upload
// run to its end; Yes ends the program at once.
TEST_F(Upload, ClosingWhileTheBlocksGoOutAsksWhetherToCancelAndExit) {
  for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
    SCOPED_TRACE(answer == Dialogs::Answer::Yes ? "Yes" : "No");
    TRomcasterForm& form = linked();
    ASSERT_FALSE(HasFatalFailure());
    form.show();
    ASSERT_TRUE(takeBoxTexts().empty());
    endRequests.clear();
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    // _LD's first probe is for the normal prompt the start found, which the
    // unit, now in its loader mode, never sends.
    UnansweredWaitsRunFast({0});
    const QByteArray content = pattern(10000);
    ASSERT_TRUE(writeFile("fw.bin", content));
    int sentWhenAsked = -1;
    // The close request comes through the message loop, as a click on the
    // window's close box does, once the first block is out.
    QObject::connect(bar(), &QProgressBar::valueChanged, &form, [&](int v) {
      if (v == 1) QTimer::singleShot(0, &form, &QWidget::close);
    });
    TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
      sentWhenAsked = bar()->value();
      EXPECT_TRUE(ProgressForm->isVisible());
      EXPECT_EQ(MainUnit.UploadIdle, 0);
    };
    TestResponder::instance().answerNext(answer);
    runScript("_LF fw.bin\n_LA 8000\n_LV v1\n_LD\n");
    TestResponder::instance().whileOpen = nullptr;

    const auto boxes = TestResponder::instance().takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "File upload in progress.\rAre you sure you want to cancel upload and exit the application?");
    EXPECT_EQ(boxes[0].caption, "Loader GUI : Confirm Exit");
    EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(boxes[0].owner, &form);
    EXPECT_GE(sentWhenAsked, 1);
    EXPECT_LT(sentWhenAsked, 5);
    if (answer == Dialogs::Answer::No) {
      EXPECT_TRUE(endRequests.empty());
      EXPECT_TRUE(form.isVisible());
      const auto uploads = unit->uploads();
      ASSERT_EQ(uploads.size(), 1u);
      EXPECT_EQ(uploads[0].received, content.size());
      EXPECT_EQ(status(), "SUCCESS. Reading script file complete");
    } else {
      EXPECT_EQ(endRequests, std::vector<int>{0});
      EXPECT_TRUE(form.isHidden());
    }
    destroyForms();
  }
}

TEST_F(Upload, AUnitThatNeverAnswersAfterTheDataStopsTheRun) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  UnansweredWaitsRunFast({1, 2, 3});  // the prompt check's
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  ASSERT_TRUE(writeFile("fw.bin", pattern(3000)));
  silentAfterTheFirstBlock();
  EXPECT_EQ(uploadByScript(), 1);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{NoPromptAfterUpload});
  EXPECT_EQ(status(), "Script file reading terminated by user/error(s).");
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_EQ(MainUnit.PromptTimeoutTicks, 400);
  ASSERT_TRUE(unitQuiet(*unit));
  ASSERT_EQ(unit->uploads().size(), 1u);
  EXPECT_EQ(unit->uploads()[0].checksum, sum16(pattern(3000)));
}

TEST_F(Upload, ALineLostDuringThePromptCheckIsReported) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  // The unit takes the data without a prompt, and goes away with the line
  // that the prompt check sends after it (the third line of the run, after
  // the prompt exchange and the announcement), without answering it.
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.promptAfterUpload = false;
    p.hangUpAfterLines = 3;
  });
  ASSERT_TRUE(writeFile("fw.bin", pattern(100)));
  // The lost line fails the exchange at once: no connect through the Ethernet
  // dialog is tried in its place (nothing listens at this address anyway).
  dialogAtOwnRefusingAddress();
  uploadByScript();
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{NoPromptAfterUpload, "Error! Communications lost."}));
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_FALSE(form.ApdComPort1->Open());
}

TEST_F(Upload, AUnitThatGoesAwayMidUploadFailsTheUploadAndTheRun) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.hangUpAfterUploadBytes = 8000;
  });
  ASSERT_TRUE(writeFile("fw.bin", QByteArray(200000, 0x5a)));
  EXPECT_EQ(runScript("_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n_SC \"NEXT\"\n"), 1);
  // No prompt check follows over the lost line.
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{Incomplete, "Error! Communications lost."}));
  EXPECT_EQ(status(), "Script file reading terminated by user/error(s).");
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_EQ(MainUnit.UploadIdle, 1);
  EXPECT_TRUE(ProgressForm->isHidden());
  EXPECT_FALSE(form.ApdComPort1->Open());
  // The unit's record: announced, then cut off.
  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].announcedSize, 200000);
  EXPECT_GE(uploads[0].received, 5000);
  EXPECT_FALSE(uploads[0].complete());
}

TEST_F(Upload, AFileThatCannotBeOpenedSendsNothingAndStopsTheRun) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  std::snprintf(form.FileName.data(), form.FileName.size(), "absent.bin");
  ui().UploadButton->click();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error opening absent.bin.\r"});
  EXPECT_EQ(MainUnit.UploadIdle, 1);
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_TRUE(ProgressForm->isHidden());
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->received(), QByteArray());
}

TEST_F(Upload, ACancelledTransferSendsNoFurtherBlockAndStillChecksThePrompt) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  ASSERT_TRUE(writeFile("fw.bin", pattern(4500)));
  QObject::connect(bar(), &QProgressBar::valueChanged, [](int v) {
    if (v == 1) ProgressForm->CancelRequested = 1;
  });
  UnansweredWaitsRunFast({1, 2, 3});  // the prompt check's, whose CRs the unit takes as data
  uploadByScript();
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{Incomplete, NoPromptAfterUpload}));
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  ASSERT_TRUE(unitQuiet(*unit));
  const auto up = unit->uploads().at(0);
  // The first block, then the three CRs of the prompt check taken as data.
  EXPECT_EQ(up.received, 2003);
  EXPECT_PRED_FORMAT2(EqualBytes, unit->received().right(2003), pattern(2000) + "\r\r\r");
}

TEST_F(Upload, ABlockLargerThanTheFreeOutputSpaceIsNotSent) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  form.ApdComPort1->setOutSize(1000);
  ASSERT_TRUE(writeFile("fw.bin", pattern(4500)));
  UnansweredWaitsRunFast({1, 2, 3});  // the prompt check's, whose CRs the unit takes as data
  uploadByScript();
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{"Error! Communications Port Output Buffer Overflow. Cancel upload.",
                                                  Incomplete, NoPromptAfterUpload}));
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->uploads().at(0).received, 3);  // only the prompt check's CRs
}

TEST_F(Upload, AFileShorterThanAnnouncedSendsWhatItHoldsAndCountsAsIncomplete) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  ASSERT_TRUE(writeFile("fw.bin", pattern(4500)));
  // The file shrinks after _LF has taken its size: during the prompt check
  // before the upload.
  QObject::connect(form.ApdComPort1, &TApdComPort::OnWaitStart,
                   [] { EXPECT_TRUE(writeFile("fw.bin", pattern(2500))); });
  UnansweredWaitsRunFast({1, 2, 3});  // the prompt check's, whose CRs the unit takes as data
  uploadByScript();
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{Incomplete, NoPromptAfterUpload}));
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->uploads().at(0).received, 2503);
  EXPECT_PRED_FORMAT2(EqualBytes, unit->received().right(2503), pattern(2500) + "\r\r\r");
}

TEST_F(Upload, AFileThatVanishesBetweenLaAndLdEndsTheRun) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  ASSERT_TRUE(writeFile("fw.bin", pattern(3000)));
  TestResponder::instance().whileOpen = [](const Dialogs::Box& box) {
    if (box.text == "about to upload") QFile::remove("fw.bin");
  };
  EXPECT_EQ(runScript("_LF fw.bin\n_LA 8000\n_DM \"about to upload\"\n_LV V1\n_LD\n_SC \"NEXT\"\n"), 1);
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{"about to upload", "Error opening fw.bin.\r"}));
  EXPECT_EQ(status(), "Script file reading terminated by user/error(s).");
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->received().indexOf("NEXT"), -1);
  EXPECT_EQ(unit->uploads().at(0).received, 0);
}

TEST_F(Upload, NoPromptBeforeTheUploadStopsTheScript) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  ASSERT_TRUE(writeFile("fw.bin", pattern(10)));
  EXPECT_EQ(runScript("_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n_SC \"NEXT\"\n"), 0);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Unable to receive prompt before upload.... Exiting script."});
  EXPECT_EQ(MainUnit.PromptTimeoutTicks, 400);
  EXPECT_EQ(MainUnit.VersionReady, 1);
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->lines().size(), 2u);  // two prompt probes, no command line
}

// A file deep in its folders: the progress window shows the end of its path,
// so that the file name can be read.
TEST_F(Upload, ALongPathShowsItsFileName) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  const QString folder = QStringLiteral(
      "firmware-releases/vextral-hd-sdi-16x16/loader-images/2026-12-15-release-candidate-build-0042/signed");
  const QString path = folder + QStringLiteral("/vx_hdsdi_main_v2.1.7.bin");
  ASSERT_GE(path.size(), 120);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(writeFile(path, pattern(3000)));
  ASSERT_TRUE(writeFile("long.sld", "_LP 1\n_LF " + path.toLatin1() + "\n_LA 8000\n_LV V1\n_LD\n"));
  QString shown;
  std::vector<std::string> clipped;
  QObject::connect(bar(), &QProgressBar::valueChanged, [&](int v) {
    if (v == 0) return;
    shown = ProgressForm->ui->BlockNameLabel->text();
    clipped = ClippedLabels(ProgressForm);
  });
  TestResponder::instance().fileNext(QDir::current().filePath("long.sld"));
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{});
  EXPECT_TRUE(shown.endsWith("/vx_hdsdi_main_v2.1.7.bin")) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(clipped.empty()) << clipped.front();
  ASSERT_EQ(unit->uploads().size(), 1u);
  EXPECT_TRUE(unit->uploads()[0].complete());
}

// ---- The serial unit lost, and the script started again ----

namespace {

const QString Lost = QStringLiteral("Error! Communications lost.");
const QByteArray FlashScript = "_TC \"^M\"\n_LF fw.bin\n_LA 8000\n_LV V1\n_LD\n";

struct LossMoment {
  const char* name;
  void (*fault)(emu::LoaderUnitProtocol&);
  std::vector<QString> boxes;
};

const LossMoment LossMoments[] = {
    {"MidUpload", [](emu::LoaderUnitProtocol& p) { p.hangUpAfterUploadBytes = 4000; }, {Incomplete, Lost}},
    // Gone with _TC's first line, unanswered.
    {"AtTc",
     [](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = static_cast<int>(p.lines.size()) + 1; },
     {"Error! Unable to get response from unit(_TC)! Exiting script", Lost}},
};

}  // namespace

// (the moment of the loss, whether a unit is on the port when the script is
// started again)
class SerialUnitLost : public Upload, public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  // Runs a script file as the technician does, through the Open-script button.
  void pickScript(const char* name) {
    TestResponder::instance().fileNext(QDir::current().filePath(QString::fromLatin1(name)));
    ui().PickButton->click();
    TestResponder::instance().takeFileRequests();
  }

  // A new unit on COM1, in its normal mode, as one just plugged in.
  [[nodiscard]] bool newUnitOnCom1() {
    unit.reset();  // the one before hands COM1 back as absent
    unit = EmulatedLoaderUnit::OnCom(1);
    return unit->ok();
  }

  // The script runs on the new unit to its end, without a box: _TC puts the
  // unit in its loader mode and the whole file reaches it byte for byte.
  void ExpectTheWholeUpload(const QByteArray& content) {
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{});
    EXPECT_EQ(status(), "SUCCESS. Reading script file complete");
    EXPECT_EQ(ProgressForm->CancelRequested, 0);
    const auto uploads = unit->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].received, content.size());
    EXPECT_EQ(uploads[0].checksum, sum16(content));
    const QByteArray received = unit->received();
    const QByteArray line = QByteArray::fromStdString(uploads[0].commandLine) + "\r";
    const qsizetype start = received.indexOf(line);
    ASSERT_GE(start, 0);
    EXPECT_EQ(received.mid(start + line.size(), content.size()), content);
  }

  int connects = 0;  // connects the socket started
  QStringList statuses;
};

// The unit on COM1 goes away during a run; the technician plugs in the next
// one, or none yet, and starts the script again. The run goes back to COM1
// and probes it, never to the Ethernet dialog's address: a unit that answers
// takes the whole upload, no unit gets one box that the port does not
// respond, and then COM Port > COM1 and the script again.
TEST_P(SerialUnitLost, AScriptStartedAgainGoesBackToItsPort) {
  const LossMoment& moment = LossMoments[std::get<0>(GetParam())];
  const bool unitBack = std::get<1>(GetParam());
  unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  TRomcasterForm& form = start();  // the search finds the unit on COM1
  ASSERT_EQ(status(), "Established communication on COM 1");
  ASSERT_EQ(takeBoxTexts(), std::vector<QString>{});
  // Any connect through the dialog would be refused at once.
  dialogAtOwnRefusingAddress();
  QObject::connect(form.ClientSocket1, &TClientSocket::Connecting, [this] { ++connects; });
  QObject::connect(ui().InfoStatusBar, &TStatusBar::simpleTextChanged, [this](const QString& t) { statuses << t; });
  const QByteArray content = pattern(60000);  // more than the pseudo-terminal takes in
  ASSERT_TRUE(writeFile("fw.bin", content));
  ASSERT_TRUE(writeFile("flash.sld", FlashScript));
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    moment.fault(p);
  });
  pickScript("flash.sld");
  ASSERT_EQ(takeBoxTexts(), moment.boxes);
  ASSERT_TRUE(RunUntil([&] { return !form.ApdComPort1->Open(); }));
  EXPECT_TRUE(ui().PickButton->isEnabled());

  if (!unitBack) {
    unit.reset();  // nothing on COM1
    statuses.clear();
    pickScript("flash.sld");
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Note: COM Port #1 is not responding."});
    EXPECT_FALSE(statuses.contains("Reading script file. Please wait...."));
    EXPECT_EQ(status(),
              "Unable to open Hardware thru COM ports. Select new COM port/check RS232 connection "
              "before proceeding");
    EXPECT_EQ(ui().ComNumberLabel->text(), "None");
    EXPECT_FALSE(ui().PickButton->isEnabled());
    EXPECT_FALSE(form.ApdComPort1->Open());
    // The unit is plugged in: COM Port > COM1 finds it.
    ASSERT_TRUE(newUnitOnCom1());
    ui().COM1Menu->trigger();
    ASSERT_EQ(status(), "Established communication on COM 1");
    ASSERT_TRUE(ui().PickButton->isEnabled());
  } else {
    ASSERT_TRUE(newUnitOnCom1());
  }
  // _TC's first probe, which the unit in its normal mode does not answer.
  UnansweredWaitsRunFast({unitBack ? 1 : 0});
  pickScript("flash.sld");
  ExpectTheWholeUpload(content);
  EXPECT_TRUE(form.ApdComPort1->Open());
  EXPECT_EQ(ui().ComNumberLabel->text(), "1");
  EXPECT_EQ(connects, 0);
  EXPECT_FALSE(statuses.contains("Attempting Ethernet connection. Please wait...."));
  EXPECT_FALSE(form.ClientSocket1->Active());
}

INSTANTIATE_TEST_SUITE_P(Moments, SerialUnitLost, ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string(LossMoments[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "UnitBack" : "NoUnitBack");
                         });
