// Script files run against the emulated unit on a pseudo-terminal.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

#include "LinkedFixture.h"
#include "ScriptArguments.h"

using Dialogs::Answer;

namespace {

// The status text a run leaves when it reads its script to the end; every ScriptRun case expects
// it unless it names another.
const QString Success = QStringLiteral("SUCCESS. Reading script file complete");
// The status text a run leaves when the operator stops it, as in WpEndsWhenTheRunIsStopped, where
// CancelRequested is set when the first prompt wait starts.
const QString Terminated = QStringLiteral("Script file reading terminated by user/error(s).");

// Pads a reply so that its prompt stands past the first ten bytes, where a
// query's reply may end; the padding is line ends, which the reply loses.
std::string padded(const std::string& answer) { return "\r\n\r\n\r\n\r\n" + answer; }

// One row of ScriptRun. The defaults describe a plain run: no boxes, the Success status, runScript
// giving 1, a unit with no set answers, an empty QueryResponse, no operator answers queued, and a
// unit that replies.
struct ScriptCase {
  const char* name;
  QByteArray script;
  // Checked through receivedAfter with this field's own size, so a case names the bytes it expects
  // and nothing about the link's traffic before the run.
  QByteArray sent;  // everything the unit receives
  std::vector<QString> boxes = {};
  QString status = Success;
  int result = 1;
  std::map<std::string, std::string> answers = {};  // the unit's answers to lines
  std::string response = "";                        // QueryResponse before the run
  std::vector<Answer> operatorAnswers = {};
  bool silent = false;
};

// Names the case by its name in gtest's output instead of printing its byte arrays.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class ScriptRun : public LinkedFixture, public ::testing::WithParamInterface<ScriptCase> {};

// Each case links the form to the unit, sets the unit up, runs the script, and then checks, in
// this order, the result, the bytes sent, the boxes, the status, and that the pick button was
// given back.
TEST_P(ScriptRun, SendsWhatTheScriptSays) {
  const ScriptCase& c = GetParam();
  // A silent unit lets the reply wait run out, so only the program's own timers matter and the
  // clock runs at ProgramTimersOnly rather than the fixture's reply speed; it must be set before
  // linked() so the whole run uses it.
  if (c.silent) Clock::SetSpeedFactor(ProgramTimersOnly);
  linked();
  // linked() reports its failures through gtest assertions inside a helper, which cannot end this
  // test themselves; this stops the test after such a failure.
  ASSERT_FALSE(HasFatalFailure());
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.silent = c.silent;
    // Each script line the unit receives and finds in this map is answered with the mapped text
    // instead of its default reply.
    for (const auto& [line, answer] : c.answers) p.answers[line] = answer;
  });
  // Stands for a reply left by an earlier query, which _CE and _CS lines test without any query in
  // the script.
  MainUnit.QueryResponse = c.response;
  // Queued in order: each box the run opens takes the next answer, so a case with one _DQ queues
  // one answer.
  for (const Answer a : c.operatorAnswers) TestResponder::instance().answerNext(a);

  EXPECT_EQ(runScript(c.script), c.result);
  EXPECT_EQ(receivedAfter(c.sent.size()), c.sent);
  EXPECT_EQ(takeBoxTexts(), c.boxes);
  EXPECT_EQ(status(), c.status);
  EXPECT_TRUE(ui().PickButton->isEnabled());
}

// Worked example for TextIsAllButTheLastCharacter: in `_SC "ABC" ;x` the text runs from just after
// the first quote to the character before the last, so `ABC" ;` is sent, followed by a CR.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptRun,
    ::testing::Values(
        ScriptCase{.name = "LfLineEnds", .script = "_SC \"A\"\n_SC \"B\"\n", .sent = "A\rB\r"},
        ScriptCase{.name = "CrLfLineEnds", .script = "_SC \"A\"\r\n_SC \"B\"\r\n", .sent = "A\rB\r"},
        ScriptCase{.name = "EmptyFile", .script = "", .sent = ""},
        ScriptCase{.name = "AnythingBeforeTheUnderscore", .script = " \tx=_SC \"A\"\n", .sent = "A\r"},
        ScriptCase{.name = "SemicolonFirstIsAComment", .script = "; _SC \"A\"\nab;_SC \"B\"\n", .sent = ""},
        ScriptCase{.name = "NeitherIsIgnored", .script = "SC \"A\"\n\n", .sent = ""},
        ScriptCase{.name = "FourthLetterRunsAsSc", .script = "_SCX \"A\"\n", .sent = "A\r"},
        ScriptCase{.name = "LowerCaseDoesNothing", .script = "_sc \"A\"\n_XY \"B\"\n_S\n", .sent = ""},
        ScriptCase{.name = "TextIsAllButTheLastCharacter", .script = "_SC \"ABC\" ;x\n", .sent = "ABC\" ;\r"},
        ScriptCase{.name = "QuoteAsLastCharacterIsAnEmptyText", .script = "_SC \"\n_SC no quote\n", .sent = "\r"},
        ScriptCase{.name = "CaretMIsACrInSc", .script = "_SC \"A^MB^m\"\n", .sent = "A\rB^m\r"},
        ScriptCase{.name = "CaretMIsABlankInQc",
                   .script = "_QC \"A^MB\"\n",
                   .sent = "A B\r",
                   .answers = {{"A B", padded("yes")}}},
        ScriptCase{.name = "UploadChainWithoutLfDoesNothing", .script = "_LA 8000\n_LV V1\n_LD\n", .sent = ""},
        ScriptCase{.name = "UploadChainWithAMissingFile",
                   .script = "_LF missing.bin\n_LA 8000\n_LV V1\n_LD\n",
                   .sent = "",
                   .boxes = {"Error! Unable to open file missing.bin. Cannot upload file."}},
        ScriptCase{.name = "UploadChainWithAFolderForTheFile",
                   .script = "_LF .\n_LA 8000\n_LV V1\n_LD\n",
                   .sent = "",
                   .boxes = {"Error! Unable to open file .. Cannot upload file."}},
        ScriptCase{.name = "OnlyBlanksForTheFileIsAFileThatCannotBeOpened",
                   .script = "_LF   \n_SC \"A\"\n",
                   .sent = "A\r",
                   .boxes = {"Error! Unable to open file . Cannot upload file."}},
        ScriptCase{.name = "CsWithEmptyConditionMatchesAnEmptyReply", .script = "_CS \"\" _SC \"X\"\n", .sent = "X\r"},
        ScriptCase{.name = "CeWithEmptyConditionMatchesOnlyAnEmptyReply",
                   .script = "_CE \"\" _SC \"X\"\n_CS \"\" _SC \"Y\"\n",
                   .sent = "Y\r",
                   .response = "ok"},
        ScriptCase{
            .name = "ConditionsMatchWholeOrPart",
            .script = "_CE \"V1\" _SC \"A\"\n_CE \"V1.2\"   _SC \"B\"\n_CS \"1.\" _SC \"C\"\n_CS \"v1\" _SC \"D\"\n",
            .sent = "B\rC\r",
            .response = "V1.2"},
        ScriptCase{.name = "EscapedLineEndsNeverMatch",
                   .script = "_CS \"\\r\" _SC \"A\"\n_CS \"\\n\" _SC \"B\"\n",
                   .sent = "",
                   .response = "a\\rb"},
        ScriptCase{.name = "MatchedWithoutRest",
                   .script = "_CE \"ok\"   \n_CS \"o\"\n_SC \"A\"\n",
                   .sent = "A\r",
                   .boxes = {"Error! No line found after successful _CE", "Error! No line found after successful _CS"},
                   .response = "ok"},
        ScriptCase{.name = "RestWithoutUnderscoreDoesNothing",
                   .script = "_CE \"ok\" SC \"A\"\n_SC \"B\"\n",
                   .sent = "B\r",
                   .response = "ok"},
        ScriptCase{.name = "ConditionWithoutClosingQuoteDoesNothing",
                   .script = "_CS \"ok _SC A\n",
                   .sent = "",
                   .response = "ok _SC A"},
        ScriptCase{.name = "DoBeforeAnyDqDoesNothing", .script = "_DO _SC \"A\"\n_DC _SC \"B\"\n", .sent = ""},
        ScriptCase{.name = "DqOkRunsDo",
                   .script = "_DQ \"Go on?\"\n_DO _SC \"A\"\n_DC _SC \"B\"\n_DO   \n",
                   .sent = "A\r",
                   .boxes = {"Go on?", "Error! No line found after successful _DO"},
                   .operatorAnswers = {Answer::Ok}},
        ScriptCase{.name = "DqCancelRunsDc",
                   .script = "_DQ \"Go on?\"\n_DO _SC \"A\"\n_DC _SC \"B\"\n",
                   .sent = "B\r",
                   .boxes = {"Go on?"},
                   .operatorAnswers = {Answer::Cancel}},
        ScriptCase{.name = "NestedConditionals",
                   .script = "_DQ \"?\"\n_DO _CS \"k\" _DO _SC \"A\"\n",
                   .sent = "A\r",
                   .boxes = {"?"},
                   .response = "ok",
                   .operatorAnswers = {Answer::Ok}},
        ScriptCase{.name = "FiEndsTheRunAfterItsLine", .script = "_SC \"A\"\n_FI\n_SC \"B\"\n", .sent = "A\r"},
        ScriptCase{.name = "LastLineWithoutLineEnd", .script = "_SC \"A\"\n_SC \"B\"", .sent = "A\rB\r"},
        ScriptCase{.name = "LastFiWithoutLineEnd", .script = "_SC \"A\"\r\n_FI", .sent = "A\r"},
        ScriptCase{.name = "LoneCrIsPartOfTheLine", .script = "_SC \"A\rB\"\n", .sent = "A\rB\r"},
        ScriptCase{.name = "DmShowsItsText", .script = "_DM \"Power^Mcycle\"\n", .sent = "", .boxes = {"Power\rcycle"}},
        // Over RS-232 the reply wait ends before the watchdog: the script goes on.
        ScriptCase{.name = "QueryToASilentUnitGoesOn",
                   .script = "_QC \"SLOW\"\n_SC \"AFTER\"\n",
                   .sent = "SLOW\rAFTER\r",
                   .boxes = {"Error! No response detected with _QC command"},
                   .silent = true},
        ScriptCase{.name = "OverlongLineIsCut",
                   .script = "_SC \"" + QByteArray(500, 'A') + "\"\n_SC \"B\"\n",
                   .sent = QByteArray(193, 'A') + "\rB\r"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

using Script = LinkedFixture;

// Each of the three names, a file that does not exist, a folder and a device, fails as a script.
// read_ini gives 0, one box names the path, the status is cleared to a blank, and the pick button
// comes back each time.
TEST_F(Script, AFileThatCannotBeOpenedEndsTheRun) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* path : {"absent.sld", ".", "/dev/zero"}) {
    RomcasterForm->ScriptPath = path;
    EXPECT_EQ(RomcasterForm->read_ini(), 0);
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{QStringLiteral("Error opening file %1 for read.").arg(path)});
    EXPECT_EQ(status(), " ");
    EXPECT_TRUE(ui().PickButton->isEnabled());
  }
}

// Three queries in turn check that each reply replaces the previous one as a whole. The
// 11-character reply is followed by "ok", which must not keep the tail of the longer one, and the
// 5000-byte reply must stay within the reply buffer.
TEST_F(Script, QueryRepliesReplaceEachOtherWhole) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.answers["LONG"] = "eleven char";
    // Padded so that the prompt falls past the first ten bytes and ends the reply; the leading
    // line ends are dropped, leaving exactly "ok".
    p.answers["SHORT"] = padded("ok");
    p.answers["HUGE"] = std::string(5000, 'x');
  });
  EXPECT_EQ(runScript("_QC \"LONG\"\n"), 1);
  EXPECT_EQ(MainUnit.QueryResponse, "eleven char");
  EXPECT_EQ(runScript("_QC \"SHORT\"\n"), 1);
  EXPECT_EQ(MainUnit.QueryResponse, "ok");
  // A reply longer than the reply buffer keeps what fits and never overruns.
  // It comes in one batch: the loader is held after the query's line end
  // until the unit has sent it all, and then reads it in the pieces the line
  // gives, 4 KB and the rest. Read while it still comes, it is split as the
  // machine's load decides, and a last piece that starts the buffer again
  // with the prompt among its first ten bytes leaves the prompt as data.
  int sends = 0;
  // Counts transmissions on the serial port. On the second one the test blocks until the unit has
  // sent the whole reply, so the reply reaches the loader in one batch rather than in pieces the
  // machine's load decides.
  QObject::connect(RomcasterForm->ApdComPort1, &TApdComPort::OnTransmit, RomcasterForm, [&] {
    if (++sends == 2) {
      EXPECT_TRUE(unit->waitUntilQuiet());
    }
  });
  EXPECT_EQ(runScript("_QC \"HUGE\"\n_CS \"xxx\" _SC \"FITS\"\n"), 1);
  // The stored reply is not empty, is at most 999 bytes, and holds only x, so the part that fits
  // was kept whole and nothing past the buffer leaked in.
  EXPECT_GT(MainUnit.QueryResponse.size(), 0u);
  EXPECT_LE(MainUnit.QueryResponse.size(), 999u);
  EXPECT_EQ(MainUnit.QueryResponse.find_first_not_of('x'), std::string::npos);
  // The _CS line matches "xxx" inside the kept reply, so FITS is the last line the unit takes.
  EXPECT_TRUE(unit->waitFor([](const emu::LoaderUnitProtocol& p) { return p.lines.back() == "FITS"; }));
  EXPECT_TRUE(takeBoxTexts().empty());
}

// Over RS-232 a reply whose prompt stands too early to end it ("OK" and the
// prompt within its first ten bytes) is kept as it came once the reply wait
// is over, and the script goes on.
TEST_F(Script, ASerialQueryWithAShortReplyKeepsItAndGoesOn) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    // The bare "OK" reply puts the unit's prompt within the reply's first ten bytes, where it
    // cannot end the reply, so the loader waits out the reply wait.
    p.answers["VER?"] = "OK";
  });
  // Its reply wait runs out; at LoaderReplyWaitAt2s it lasts 2 s of real time, in
  // which the reply comes.
  EXPECT_EQ(runScript("_QC \"VER?\"\n_CE \"OK>\" _SC \"KEPT\"\n"), 1);
  // The prompt stays in the reply as data, so the _CE for "OK>" matches and KEPT is sent.
  EXPECT_EQ(MainUnit.QueryResponse, "OK>");
  EXPECT_TRUE(takeBoxTexts().empty());
  EXPECT_EQ(status(), Success);
  // The ten bytes are the query line and the KEPT line, each ending in CR, so the unit took
  // nothing else after the run began.
  EXPECT_EQ(receivedAfter(10), "VER?\rKEPT\r");
}

// Built with create() alone, so there is no link. A byte left in the reply buffer must not become
// the reply: QueryResponse ends empty and the _QC box is shown, while the script still gives 1.
TEST_F(Script, AQueryWithoutALinkHasNoReply) {
  create();
  MainUnit.ReplyBuffer[0] = 'x';  // left over from an earlier exchange
  EXPECT_EQ(runScript("_QC \"VER\"\n"), 1);
  EXPECT_EQ(MainUnit.QueryResponse, "");
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! No response detected with _QC command"});
}

// The rows run in order and each starts from the pause the row before left. The default is 4000
// ms, and _LP n sets n × 1000 ms for n ≥ 1. Zero, a word or a negative number keep the previous
// value. 2000000000 is capped at 3600000 ms, one hour, and a bare _LP keeps that value.
TEST_F(Script, NumbersSetThePostUploadPauseAndVersionWordsAreCapitals) {
  create();
  EXPECT_EQ(MainUnit.PostUploadPauseMs, 4000);
  struct {
    const char* line;
    int pauseMs;
  } pauses[] = {{"_LP 0\n", 4000},  {"_LP abc\n", 4000},           {"_LP 7\n", 7000},
                {"_LP -3\n", 7000}, {"_LP 2000000000\n", 3600000}, {"_LP\n", 3600000}};
  for (const auto& p : pauses) {
    runScript(p.line);
    EXPECT_EQ(MainUnit.PostUploadPauseMs, p.pauseMs) << p.line;
  }

  // Each script opens fw.bin with _LF, so the file must exist before the version rows run.
  ASSERT_TRUE(writeFile("fw.bin", "abc"));
  const std::string longAddress(80, '8');
  const std::string longVersion(120, 'v');
  struct {
    std::string script;
    std::string address, version;
  } versions[] = {
      {"_LF fw.bin\n_LA 8000\n_LV v1.2a-rc\n", "8000", "V1.2A-RC"},
      {"_LF fw.bin\n_LA 0x8000 0\n_LV beta 2 \n", "0x8000 0", "BETA 2 "},
      {"_LF fw.bin\n_LA " + longAddress + "\n_LV " + longVersion + "\n", longAddress.substr(0, 49),
       std::string(89, 'V')},
      {"_LF fw.bin\n_LA   \n_LV   \n", "", ""},
  };
  // The address is kept as written, cut to 49 characters. The version is turned to capitals, keeps
  // its inner and trailing blanks, and is cut to 89 characters; a value made only of blanks
  // becomes empty. Clearing VersionReady first shows that each _LV line sets it again.
  for (const auto& v : versions) {
    MainUnit.VersionReady = 0;
    runScript(QByteArray::fromStdString(v.script));
    EXPECT_EQ(std::string(RomcasterForm->LoadAddress.data()), v.address);
    EXPECT_EQ(std::string(RomcasterForm->VersionText.data()), v.version);
    EXPECT_EQ(MainUnit.VersionReady, 1);
  }
  EXPECT_TRUE(takeBoxTexts().empty());
}

// DelayPauses maps 10 to 46 and 1 to 5, maps zero and negative numbers to 1, and caps INT32_MAX at
// 3600000. Number reads a leading, optionally signed run of digits and stops at the first other
// character, giving 0 when none starts the text.
TEST(ScriptArguments, DelayPauses) {
  struct {
    int32_t n;
    int64_t pauses;
  } cases[] = {{10, 46}, {1, 5}, {0, 1}, {-4, 1}, {INT32_MAX, 3600000}};
  for (const auto& c : cases) EXPECT_EQ(ScriptArguments::DelayPauses(c.n), c.pauses) << c.n;
  EXPECT_EQ(ScriptArguments::Number("12abc"), 12);
  EXPECT_EQ(ScriptArguments::Number("x12"), 0);
  EXPECT_EQ(ScriptArguments::Number("-4"), -4);
}

// Sets fw.bin's time to 22 March 2005, 09:05:07 local time. The version text drops the odd second,
// giving 06, has no leading zero on the month or hour, and puts an underscore between the date and
// the time; the date word is matched in any case.
TEST_F(Script, TheFileDateBecomesTheVersionText) {
  create();
  ASSERT_TRUE(writeFile("fw.bin", "abc"));
  std::tm t{};
  t.tm_year = 2005 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 22;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;  // the packed time keeps even seconds
  t.tm_isdst = -1;
  const utimbuf times{std::mktime(&t), std::mktime(&t)};
  ASSERT_EQ(::utime("fw.bin", &times), 0);

  for (const char* word : {"date", "Date", "DATE"}) {
    runScript(QByteArray("_LF fw.bin\n_LA 8000\n_LV ") + word + "\n");
    EXPECT_STREQ(RomcasterForm->VersionText.data(), "3/22/2005_9:05:06") << word;
  }

  // The file gone by then: the version stays "DATE" and is still ready.
  MainUnit.VersionReady = 0;
  // Deletes fw.bin while the _DM box is open, so the later _LV date finds the file gone. The run
  // then shows the open error, leaves the word in capitals, and still marks the version ready.
  TestResponder::instance().whileOpen = [](const Dialogs::Box&) { QFile::remove("fw.bin"); };
  runScript("_LF fw.bin\n_LA 8000\n_DM \"x\"\n_LV date\n");
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{"x", "Error opening file fw.bin"}));
  EXPECT_STREQ(RomcasterForm->VersionText.data(), "DATE");
  EXPECT_EQ(MainUnit.VersionReady, 1);
}

// Each matched _CE fills two slots: its rest goes into the first, and the second stays empty. So
// 150 such lines reach exactly the 300-line limit, with index 300 and slot 298 holding the last
// rest.
TEST_F(Script, MatchedConditionalsTakeTwoSlotsAndThreeHundredAreTheLimit) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // no unit
  create();
  MainUnit.QueryResponse = "ok";
  QByteArray script;
  for (int i = 0; i < 150; ++i) script += "_CE \"ok\" _DY 0\n";
  EXPECT_EQ(runScript(script), 1);
  EXPECT_EQ(MainUnit.ScriptLineIndex, 300);
  EXPECT_STREQ(RomcasterForm->ScriptLines[0].data(), "_DY 0");
  EXPECT_STREQ(RomcasterForm->ScriptLines[1].data(), "");
  EXPECT_STREQ(RomcasterForm->ScriptLines[298].data(), "_DY 0");
  EXPECT_EQ(status(), Success);

  // One more command line has no slot: the run stops before it.
  EXPECT_EQ(runScript(script + "_FI\n"), 0);
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error! Script file holds more than 300 command lines. Exiting script."});
  EXPECT_EQ(MainUnit.ScriptFinishRequested, 0);
  EXPECT_EQ(status(), " ");
}

// Lines are sent as they are read. With 400 _SC lines, "0" to "299" reach the unit before the
// limit stops the run.
TEST_F(Script, FourHundredLinesRunTheFirstThreeHundred) {
  // Nothing waits for the unit: only the program's pauses between the lines run.
  Clock::SetSpeedFactor(ProgramTimersOnly);
  linked();
  ASSERT_FALSE(HasFatalFailure());
  QByteArray script;
  for (int i = 0; i < 400; ++i) script += "_SC \"" + QByteArray::number(i) + "\"\n";
  EXPECT_EQ(runScript(script), 0);
  EXPECT_EQ(takeBoxTexts(),
            std::vector<QString>{"Error! Script file holds more than 300 command lines. Exiting script."});
  EXPECT_TRUE(unit->waitFor([](const emu::LoaderUnitProtocol& p) { return p.lines.size() >= 300; }));
  // Waits until the port's output buffer is empty and the unit's line has been quiet, so that no
  // line still in flight can raise the count after it is taken.
  ASSERT_TRUE(unitQuiet(*unit));
  const auto lines = unit->lines();
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines.back(), "299");
}

// 200000 pseudo-random bytes, followed by a tail with NUL and control bytes and a _DM with high
// bytes. The run may show boxes but must keep each under 200 characters, give the pick button
// back, and stay within the 300-slot limit.
TEST_F(Script, ABinaryFileAsScriptEndsCleanly) {
  create();
  QByteArray binary;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    binary += static_cast<char>(x >> 16);
  }
  binary += "\n_SC\x00\x01_DM \"\xff\xfe\"";
  runScript(binary);
  for (const QString& text : takeBoxTexts()) EXPECT_LE(text.size(), 200);
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_LE(MainUnit.ScriptLineIndex, 300);
}

TEST_F(Script, TheOpenScriptButtonRunsTheChosenFileFromTheCurrentFolder) {
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(writeFile("pick.sld", "_SC \"PICKED\"\n"));
  // A cancel and a line index left over from an earlier run. Since PICKED still reaches the unit
  // and the index ends at 1, the button's run clears both before it starts.
  ProgressForm->CancelRequested = 1;  // a stop left from an earlier run
  MainUnit.ScriptLineIndex = 7;
  // The file dialog is answered with pick.sld in the current folder. The request must ask for an
  // open dialog there, with the script-file filter first.
  TestResponder::instance().fileNext(QDir::current().filePath("pick.sld"));
  ui().PickButton->click();
  const auto requests = TestResponder::instance().takeFileRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].directory, QDir::currentPath());
  EXPECT_EQ(requests[0].filter, "Script files (*.sld);;All files (*.*)");
  EXPECT_EQ(requests[0].kind, Dialogs::FileKind::Open);
  EXPECT_TRUE(
      unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.lines.empty() && p.lines.back() == "PICKED"; }));
  EXPECT_EQ(MainUnit.ScriptLineIndex, 1);
  EXPECT_EQ(status(), Success);
  // After the run the initial folder for the INI dialog is still empty and the hourglass cursor is
  // gone.
  EXPECT_TRUE(form.INIOpenDialogInitialDir.isEmpty());
  EXPECT_FALSE(Application::IsHourglassCursor());

  // Cancelling the dialog runs nothing.
  TestResponder::instance().fileNext(std::nullopt);
  // A cancelled dialog starts no run, so the line index stays at the 1 the picked script left.
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();
  EXPECT_EQ(MainUnit.ScriptLineIndex, 1);
}

// CurrentDirPath fills the buffer it is given and returns that same buffer. It gives "/" at the
// root and the canonical path with no separator at the end elsewhere, which matters where /tmp is
// a link.
TEST(CurrentDirPath, IsTheCurrentFolderAndEndsInTheSeparatorOnlyAtTheRoot) {
  const QString previous = QDir::currentPath();
  QString buffer;
  QDir::setCurrent("/");
  EXPECT_EQ(&CurrentDirPath(buffer), &buffer);
  EXPECT_EQ(buffer, "/");
  QDir::setCurrent("/tmp");
  EXPECT_EQ(CurrentDirPath(buffer), QDir("/tmp").canonicalPath());
  QDir::setCurrent(previous);
}

// ---- _TC and _WP against the unit ----

struct LoaderModeCase {
  const char* name;
  bool loaderMode, silent;
  const char* entryCommand;
  int result;
  std::vector<QString> boxes;
  bool entrySent;
  // The indices are passed to UnansweredWaitsRunFast, which runs those prompt waits at
  // ProgramTimersOnly and the answered ones at the reply speed.
  std::vector<int> unansweredWaits;  // the prompt waits that nobody answers
};

void PrintTo(const LoaderModeCase& c, std::ostream* os) { *os << c.name; }

class LoaderMode : public LinkedFixture, public ::testing::WithParamInterface<LoaderModeCase> {};

// Runs _TC and then NEXT. Whatever the outcome, the prompt timeout ends at 400 ticks. The expected
// prompt ends as '>' after a success and '#' after a failure, and NEXT is the last thing sent only
// on success.
TEST_P(LoaderMode, TcMakesSureOfTheLoaderPrompt) {
  const LoaderModeCase& c = GetParam();
  linked();
  ASSERT_FALSE(HasFatalFailure());
  UnansweredWaitsRunFast(c.unansweredWaits);
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.loaderMode = c.loaderMode;
    p.silent = c.silent;
    p.entryCommand = c.entryCommand;
  });
  EXPECT_EQ(runScript("_TC \"^M\"\n_SC \"NEXT\"\n"), c.result);
  EXPECT_EQ(takeBoxTexts(), c.boxes);
  EXPECT_EQ(MainUnit.PromptTimeoutTicks, 400);
  EXPECT_EQ(MainUnit.ExpectedPrompt, c.result == 1 ? '>' : '#');
  // Waits until everything sent has reached the unit, so received() holds the whole run before the
  // entry command and NEXT are looked for.
  ASSERT_TRUE(unitQuiet(*unit));
  const QByteArray received = unit->received();
  EXPECT_EQ(received.contains("LOADR\r\n"), c.entrySent);
  EXPECT_EQ(received.endsWith("NEXT\r"), c.result == 1);
  if (c.result == 1) {
    EXPECT_TRUE(unit->loaderMode());
  }
}

// Worked trace for AnswersOnlyTheNormalPrompt: the unit never takes "NEVER" as its entry command,
// so waits 0 to 3, for the loader prompt, go unanswered. Only the last probe, for the normal
// prompt, gets a reply, the entry command has still been sent, and _TC fails with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderMode,
    ::testing::Values(LoaderModeCase{"AlreadyInLoaderMode", true, false, "LOADR", 1, {}, false, {}},
                      // The unit answers the first probe with its normal prompt.
                      LoaderModeCase{"EnteredWithTheEntryCommand", false, false, "LOADR", 1, {}, true, {0}},
                      // Only the last probe, for the normal prompt, is answered.
                      LoaderModeCase{"AnswersOnlyTheNormalPrompt",
                                     false,
                                     false,
                                     "NEVER",
                                     0,
                                     {"Error! Unit not in Loader Mode! Exiting script"},
                                     true,
                                     {0, 1, 2, 3}},
                      LoaderModeCase{"Silent",
                                     false,
                                     true,
                                     "LOADR",
                                     0,
                                     {"Error! Unable to get response from unit(_TC)! Exiting script"},
                                     true,
                                     {0, 1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<LoaderModeCase>& info) { return std::string(info.param.name); });

// A failing _TC reached as the rest of a matched _CE stops the run the same way as a _TC line of
// its own: the result is 0, there is one box, the status is blank, and NEXT is never sent.
TEST_F(Script, AMatchedCeWhoseRestIsAFailingTcStopsTheScript) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  MainUnit.QueryResponse = "ok";
  EXPECT_EQ(runScript("_CE \"ok\" _TC \"^M\"\n_SC \"NEXT\"\n"), 0);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Unable to get response from unit(_TC)! Exiting script"});
  EXPECT_EQ(status(), " ");
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->received().indexOf("NEXT"), -1);
}

// The load command keeps a caret and M as written: the unit is announced the
// upload under exactly that first word (a CR in its place would split the line).
TEST_F(Script, LcKeepsCaretMInTheLoadCommandTheUploadIsAnnouncedWith) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.loadCommand = "LD^MX";
  });
  ASSERT_TRUE(writeFile("fw.bin", "abc"));
  // The unit is told the load command, the address, the size, the checksum in hex and the version
  // in capitals. For "abc" the size is 3 and the byte sum is 97 + 98 + 99 = 294 = 0x126.
  EXPECT_EQ(runScript("_LC \"LD^MX\"\n_LF fw.bin\n_LA 8000\n_LV v1\n_LD\n"), 1);
  EXPECT_TRUE(takeBoxTexts().empty());
  EXPECT_EQ(status(), Success);
  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].commandLine, "LD^MX 8000 3 126 V1");
  EXPECT_EQ(uploads[0].received, 3);
}

// _PC names the loader prompt that _TC then waits for; a _PC line whose
// quote is its last character names no character and keeps the one before.
TEST_F(Script, PcNamesTheLoaderPromptAndAQuoteAtTheLineEndKeepsIt) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderPrompt = '%'; });
  // The second _PC names no character, so _TC still waits for '%'. The unit shows '%' after LOADR,
  // so _TC sends nothing beyond that single line.
  EXPECT_EQ(runScript("_PC \"%\"\n_PC \"\n_TC \"LOADR^M\"\n_SC \"IN\"\n"), 1);
  EXPECT_TRUE(takeBoxTexts().empty());
  EXPECT_EQ(status(), Success);
  EXPECT_TRUE(
      unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.lines.empty() && p.lines.back() == "IN"; }));
  // Exactly two lines: _TC took the loader prompt after its first line and sent no further probes.
  EXPECT_EQ(unit->lines(), (std::vector<std::string>{"LOADR", "IN"}));
  EXPECT_TRUE(unit->loaderMode());
}

TEST_F(Script, WpTakesWhicheverPromptAnswers) {
  linked();
  ASSERT_FALSE(HasFatalFailure());
  // Wait 0, for the loader prompt, goes unanswered and runs fast. The unit, in its normal mode,
  // then answers with '#', which _WP accepts as the expected prompt.
  UnansweredWaitsRunFast({0});
  // The unit is in its normal mode while the loader prompt is expected.
  EXPECT_EQ(runScript("_WP\n"), 1);
  EXPECT_EQ(MainUnit.ExpectedPrompt, '#');
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(Script, WpGivesUpOnASilentUnitAfterItsRounds) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  // A short prompt timeout keeps the rounds short; the result 0 and the _WP box show that the run
  // stops after them.
  MainUnit.PromptTimeoutTicks = 20;
  EXPECT_EQ(runScript("_WP\n_SC \"NEXT\"\n"), 0);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Unable to get response from unit(_WP)! Exiting script"});
  ASSERT_TRUE(unitQuiet(*unit));
  // With every probe unanswered, _WP sends one probe and then five rounds of two before it gives
  // up, which makes 11 lines.
  EXPECT_EQ(unit->lines().size(), 11u);  // the first probe and five rounds of two
}

TEST_F(Script, WpEndsWhenTheRunIsStopped) {
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers
  linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  MainUnit.PromptTimeoutTicks = 20;
  // Sets the cancel as soon as the first prompt wait starts. _WP then ends at once with result 1
  // and the Terminated status, shows no box, and sends only its first probe.
  QObject::connect(RomcasterForm->ApdComPort1, &TApdComPort::OnWaitStart, [] { ProgressForm->CancelRequested = 1; });
  EXPECT_EQ(runScript("_WP\n_SC \"NEXT\"\n"), 1);
  EXPECT_EQ(status(), Terminated);
  EXPECT_TRUE(takeBoxTexts().empty());
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->lines().size(), 1u);
}

// The box text turns ^M into a CR. It has its own caption and OK and Cancel buttons, and the main
// form owns it. With OK chosen, both QueryAsked and QueryConfirmed are 1.
TEST_F(Script, DqAsksInABoxOfItsOwnOwnedByTheMainWindow) {
  TRomcasterForm& form = create();
  TestResponder::instance().answerNext(Answer::Ok);
  runScript("_DQ \"Erase flash?^MAll settings go.\"\n");
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Erase flash?\rAll settings go.");
  EXPECT_EQ(boxes[0].caption, "Romcaster - Query");
  EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::OkCancel);
  EXPECT_EQ(boxes[0].owner, &form);
  EXPECT_EQ(MainUnit.QueryAsked, 1);
  EXPECT_EQ(MainUnit.QueryConfirmed, 1);
}

struct LostLineCase {
  const char* name;
  QByteArray script;
  int linesBeforeHangUp;
  // The unit records _TC's and _WP's first probe, a bare CR, as an empty line.
  std::vector<std::string> lines;  // what the unit took before it went away
  std::vector<QString> boxes;
};

void PrintTo(const LostLineCase& c, std::ostream* os) { *os << c.name; }

class LostLine : public LinkedFixture, public ::testing::WithParamInterface<LostLineCase> {};

// The unit goes away during a line: the run stops after it with the line's
// own failure or "Exiting script", never with SUCCESS, and no exchange goes
// on over another link.
TEST_P(LostLine, StopsTheRun) {
  // The unit hangs up after linesBeforeHangUp lines. The run must give 0 and leave a blank status,
  // the serial port must close, the socket must stay inactive, the loss flag must be 1, and the
  // pick button must come back.
  const LostLineCase& c = GetParam();
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.hangUpAfterLines = c.linesBeforeHangUp;
  });
  EXPECT_EQ(runScript(c.script), 0);
  EXPECT_EQ(takeBoxTexts(), c.boxes);
  EXPECT_EQ(status(), " ");
  EXPECT_EQ(unit->lines(), c.lines);
  EXPECT_TRUE(RunUntil([&] { return !form.ApdComPort1->Open(); }));
  EXPECT_FALSE(form.ClientSocket1->Active());
  EXPECT_EQ(form.SerialLinkLost, 1);
  EXPECT_TRUE(ui().PickButton->isEnabled());
}

// The box that follows the failing line's own box whenever the link is lost during a run.
const QString Lost = "Error! Communications lost.";

// In SendText the loss comes after "A", during _DY 100. The pause ends with "Exiting script"
// rather than a failure of _SC, and "C" is never sent.
INSTANTIATE_TEST_SUITE_P(
    Lines, LostLine,
    ::testing::Values(
        LostLineCase{"SendText", "_SC \"A\"\n_DY 100\n_SC \"C\"\n", 1, {"A"}, {"Exiting script", Lost}},
        LostLineCase{
            "Query", "_QC \"VER?\"\n_SC \"C\"\n", 1, {"VER?"}, {"Error! No response detected with _QC command", Lost}},
        LostLineCase{"LoaderMode",
                     "_TC \"^M\"\n_SC \"C\"\n",
                     1,
                     {""},
                     {"Error! Unable to get response from unit(_TC)! Exiting script", Lost}},
        LostLineCase{"WaitForPrompt",
                     "_WP\n_SC \"C\"\n",
                     1,
                     {""},
                     {"Error! Unable to get response from unit(_WP)! Exiting script", Lost}}),
    [](const ::testing::TestParamInfo<LostLineCase>& info) { return std::string(info.param.name); });

// The parameter chooses the link: true means TCP, false means serial.
class LossDuringDy : public LinkedFixture, public ::testing::WithParamInterface<bool> {};

// A pause of the script is ended by a link lost during it: the run stops and
// says so at once (the loss reaches it in real time, within RealTimeBoundMs),
// not when the pause would have ended, some 21 s later.
TEST_P(LossDuringDy, IsToldAtOnce) {
  linked(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  // On the real clock _DY 5000 lasts 22.5 s; the unit goes away about a second into it.
  Clock::SetSpeedFactor(RealTime);
  using Steady = std::chrono::steady_clock;
  // Written by the loss thread and read in the box callback on the test's thread, so it is atomic.
  // Zero means the loss has not happened yet.
  std::atomic<Steady::rep> lossAt{0};
  // Waits for the unit's first line, "A", so that the hang-up falls 1.2 s into the _DY pause
  // rather than before it.
  std::thread loss([&] {
    if (!unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.lines.empty(); })) return;
    QThread::msleep(1200);
    lossAt = Steady::now().time_since_epoch().count();
    unit->hangUp();
  });
  std::optional<Steady::duration> told;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    // Records only the first box opened after the loss; that delay must stay under
    // RealTimeBoundMs.
    if (!told && lossAt != 0) told = Steady::now().time_since_epoch() - Steady::duration(lossAt.load());
  };
  EXPECT_EQ(runScript("_SC \"A\"\n_DY 5000\n_SC \"B\"\n"), 0);
  TestResponder::instance().whileOpen = nullptr;
  // Joined before the checks, so the thread is done with the unit before lines() is read.
  loss.join();
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{"Exiting script", Lost}));
  ASSERT_TRUE(told.has_value());
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*told).count(), RealTimeBoundMs);
  EXPECT_EQ(unit->lines(), std::vector<std::string>{"A"});
}

INSTANTIATE_TEST_SUITE_P(Links, LossDuringDy, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Tcp" : "Serial");
});

TEST_F(Script, APortLostBeforeTheRunIsNoLinkForTheRun) {
  // The serial link is lost before any run, so SerialLinkLost is already 1 when the run starts.
  TRomcasterForm& form = linked();
  ASSERT_FALSE(HasFatalFailure());
  unit->hangUp();
  ASSERT_TRUE(RunUntil([&] { return !form.ApdComPort1->Open(); }));
  EXPECT_EQ(form.SerialLinkLost, 1);
  // The run starts without a port: nothing to send, nothing lost during it.
  EXPECT_EQ(runScript("_SC \"B\"\n"), 1);
  EXPECT_EQ(status(), Success);
  // The run sends nothing, gives 1 with the Success status, and clears the loss flag, since no
  // link was lost during it.
  EXPECT_EQ(form.SerialLinkLost, 0);
}
