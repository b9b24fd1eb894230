// The script interpreter: the reader of script files, the nineteen
// underscore commands, the file date as version text and the Open-script button.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "LoaderDefaults.h"
#include "MainUnit.h"
#include "Progress.h"
#include "ReadFile.h"
#include "ScriptArguments.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "TStatusBar.h"
#include "ui_RomcasterForm.h"

using ScriptArguments::CaretM;

namespace {

constexpr int32_t SlotCount = 300;
constexpr int32_t SlotCapacity = 209;  // characters a slot holds besides its NUL
constexpr size_t ReplyTextLength = 999;
// Rounds of the two prompt probes of _WP before it gives up.
constexpr int WaitPromptRounds = 5;

QString LocalText(std::string_view text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies text into a NUL-terminated field, cut to what the field holds;
// gives the length stored.
template <size_t N>
size_t StoreCut(std::array<char, N>& target, std::string_view text) {
  const std::string_view cut = LoaderDefaults::Limit(text, static_cast<int>(N - 1));
  std::copy(cut.begin(), cut.end(), target.begin());  // an empty word may have no data at all
  target[cut.size()] = '\0';
  return cut.size();
}

void SetStatus(TRomcasterForm& form, const QString& text) { form.ui->InfoStatusBar->setSimpleText(text); }

bool Prompt(TRomcasterForm& form, const QByteArray& command) { return form.SendCOMCmd_GetPrompt(command); }

// The watchdog has reported and stopped the run: no further probe, no box of the line's own.
bool StopRequested() { return ProgressForm->CancelRequested == 1; }

// A line tries its further probes only while they can reach the unit.
bool GivenUp(const TRomcasterForm& form) { return form.LinkLost() || StopRequested(); }

// Runs the rest of a conditional line over the current slot, as a line of its own.
int32_t RunNested(TRomcasterForm& form, std::string_view rest) {
  MainUnit.ScriptLinePos =
      static_cast<int32_t>(StoreCut(form.ScriptLines[static_cast<size_t>(MainUnit.ScriptLineIndex)], rest));
  return form.ExecuteScriptLine();
}

int32_t RunRest(TRomcasterForm& form, std::string_view rest, const char* command) {
  if (rest.empty()) {
    Dialogs::ShowMessage(QStringLiteral("Error! No line found after successful %1").arg(QLatin1String(command)));
    return 1;
  }
  return RunNested(form, rest);
}

// ---- The commands; each gives 1 to go on, 0 to stop the script. ----

int32_t SendText(TRomcasterForm& form, std::string_view line) {
  const auto text = ScriptArguments::Text(line, CaretM::ToCr);
  if (!text) return 1;
  form.SetCommandBuffer(QByteArray::fromStdString(*text + '\r'));
  form.SendPendingCmd();
  Sleep(200);
  Application::ProcessMessages();
  return 1;
}

int32_t EnterLoaderMode(TRomcasterForm& form, std::string_view line) {
  const auto text = ScriptArguments::Text(line, CaretM::ToCr);
  if (!text) return 1;
  Sleep(100);
  MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
  MainUnit.PromptTimeoutTicks = 140;
  bool seen = Prompt(form, QByteArray::fromStdString(*text));
  if (!seen && !GivenUp(form)) {
    form.SendString(QByteArray::fromStdString(MainUnit.LoaderEntryCommand));
    Sleep(500);
    seen = Prompt(form, "\r");
  }
  for (const int pauseMs : {2500, 2000}) {
    if (seen || GivenUp(form)) break;
    Sleep(pauseMs);
    Application::ProcessMessages();
    seen = Prompt(form, "\r");
  }
  if (!seen) {
    MainUnit.ExpectedPrompt = MainUnit.AppPromptChar;
    if (StopRequested()) {
      MainUnit.PromptTimeoutTicks = 400;
      return 1;  // the reader ends the run
    }
    const bool normalMode = !form.LinkLost() && Prompt(form, "\r");
    Dialogs::ShowMessage(normalMode ? QStringLiteral("Error! Unit not in Loader Mode! Exiting script")
                                    : QStringLiteral("Error! Unable to get response from unit(_TC)! Exiting script"));
    MainUnit.PromptTimeoutTicks = 400;
    return 0;
  }
  MainUnit.PromptTimeoutTicks = 400;
  Sleep(500);
  return 1;
}

int32_t ShowText(TRomcasterForm&, std::string_view line) {
  if (const auto text = ScriptArguments::Text(line, CaretM::ToCr)) Dialogs::ShowMessage(LocalText(*text));
  return 1;
}

// As long as its pauses of 1 ms, on the program clock, through the pump: a
// link lost meanwhile ends it at once, and the reader then stops the run.
int32_t Delay(TRomcasterForm& form, std::string_view line) {
  const auto word = ScriptArguments::Word(line);
  if (!word) return 1;
  const int64_t lengthMs = ScriptArguments::DelayPauses(ScriptArguments::Number(*word));
  Application::ProcessMessages();
  Application::PumpUntil([&form] { return form.LinkLost(); }, Clock::NowMs() + lengthMs);
  Application::ProcessMessages();
  return 1;
}

int32_t SetPostUploadPause(TRomcasterForm&, std::string_view line) {
  const auto word = ScriptArguments::Word(line);
  if (!word) return 1;
  if (const auto ms = ScriptArguments::PostUploadPause(ScriptArguments::Number(*word)))
    MainUnit.PostUploadPauseMs = *ms;
  return 1;
}

int32_t SetLoadCommand(TRomcasterForm&, std::string_view line) {
  if (const auto text = ScriptArguments::Text(line, CaretM::Keep)) MainUnit.LoadCommand = *text;
  return 1;
}

int32_t ChooseFile(TRomcasterForm& form, std::string_view line) {
  const auto word = ScriptArguments::Word(line);
  if (!word) return 1;
  StoreCut(form.FileName, *word);
  if (ReadFile::Open(form.FileName.data())) {
    MainUnit.FileReady = 1;
  } else {
    Dialogs::ShowMessage(QStringLiteral("Error! Unable to open file ") + LocalText(form.FileName.data()) +
                         QStringLiteral(". Cannot upload file."));
  }
  return 1;
}

int32_t SetLoadAddress(TRomcasterForm& form, std::string_view line) {
  if (MainUnit.FileReady != 1) return 1;
  MainUnit.FileReady = 0;
  const auto word = ScriptArguments::Word(line);
  if (!word) return 1;
  StoreCut(form.LoadAddress, *word);
  if (form.get_file_checksum() == 1) MainUnit.AddressReady = 1;
  return 1;
}

int32_t SetVersion(TRomcasterForm& form, std::string_view line) {
  if (MainUnit.AddressReady != 1) return 1;
  MainUnit.AddressReady = 0;
  const auto word = ScriptArguments::Word(line);
  if (!word) return 1;
  StoreCut(form.VersionText, ScriptArguments::UpperCaseLetters(*word));
  if (std::strcmp(form.VersionText.data(), "DATE") == 0) form.get_date();
  MainUnit.VersionReady = 1;
  return 1;
}

int32_t AnnounceAndUpload(TRomcasterForm& form, std::string_view) {
  if (MainUnit.VersionReady != 1) return 1;
  Application::ProcessMessages();
  MainUnit.PromptTimeoutTicks = 135;
  bool seen = Prompt(form, "\r");
  if (!seen && !GivenUp(form)) {
    MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
    seen = Prompt(form, "\r");
  }
  if (!seen) {
    MainUnit.PromptTimeoutTicks = 400;
    if (StopRequested()) return 1;  // the reader ends the run
    Dialogs::ShowMessage(QStringLiteral("Error! Unable to receive prompt before upload.... Exiting script."));
    return 0;
  }
  Application::ProcessMessages();
  MainUnit.PromptTimeoutTicks = 400;
  form.FormatUploadCommand();
  Application::ProcessMessages();
  form.SendPendingCmd();
  Sleep(3000);
  Application::ProcessMessages();
  Sleep(1000);
  Application::ProcessMessages();
  form.UploadButtonClick();
  MainUnit.VersionReady = 0;
  Application::ProcessMessages();
  return 1;
}

int32_t SetLoaderPrompt(TRomcasterForm&, std::string_view line) {
  if (const auto c = ScriptArguments::QuotedChar(line)) MainUnit.LoaderPromptChar = *c;
  return 1;
}

int32_t QueryUnit(TRomcasterForm& form, std::string_view line) {
  const auto text = ScriptArguments::Text(line, CaretM::ToBlank);
  if (!text) return 1;
  Sleep(1);
  form.SetCommandBuffer(QByteArray::fromStdString(*text));
  MainUnit.PromptMinIndex = 10;
  // Without a link nothing is collected, and an earlier reply must not pass for this one.
  const bool linked = form.ApdComPort1->Open() || form.ClientSocket1->Active();
  form.SendCmdCollectReply();
  Sleep(100);
  Application::ProcessMessages();
  // A reply that ended without its prompt has no NUL: it ends where collection stopped.
  const auto& buffer = MainUnit.ReplyBuffer;
  const size_t bound = MainUnit.ReplyTimedOut
                           ? std::min<size_t>(static_cast<size_t>(std::max(MainUnit.ReplyLength, 0)), ReplyTextLength)
                           : ReplyTextLength;
  const std::string_view reply(buffer.data(), linked ? strnlen(buffer.data(), bound) : 0);
  MainUnit.QueryResponse = ScriptArguments::WithoutLineEnds(reply);
  if (!MainUnit.QueryResponse.empty()) return 1;
  Dialogs::ShowMessage(QStringLiteral("Error! No response detected with _QC command"));
  // No reply can come over a link that has gone: the line fails with its box.
  return form.LinkLost() ? 0 : 1;
}

int32_t BranchOnReply(TRomcasterForm& form, std::string_view line, bool whole) {
  const auto c = ScriptArguments::Condition(line);
  if (!c) return 1;
  const std::string& response = MainUnit.QueryResponse;
  const bool match = whole ? response == c->condition : response.find(c->condition) != std::string::npos;
  if (!match) return 1;
  return RunRest(form, c->rest, whole ? "_CE" : "_CS");
}

int32_t BranchIfEqual(TRomcasterForm& form, std::string_view line) { return BranchOnReply(form, line, true); }
int32_t BranchIfContains(TRomcasterForm& form, std::string_view line) { return BranchOnReply(form, line, false); }

int32_t Finish(TRomcasterForm&, std::string_view) {
  MainUnit.ScriptFinishRequested = 1;
  return 1;
}

int32_t AskOperator(TRomcasterForm& form, std::string_view line) {
  const auto text = ScriptArguments::Text(line, CaretM::ToCr);
  if (!text) return 1;
  MainUnit.QueryAsked = 1;
  const auto answer =
      Dialogs::MessageBox(&form, LocalText(*text), QStringLiteral("Romcaster - Query"), Dialogs::Buttons::OkCancel);
  MainUnit.QueryConfirmed = answer == Dialogs::Answer::Ok ? 1 : 0;
  return 1;
}

int32_t BranchOnAnswer(TRomcasterForm& form, std::string_view line, uint8_t confirmed, const char* command) {
  const auto rest = ScriptArguments::Word(line);
  if (!rest || MainUnit.QueryAsked != 1 || MainUnit.QueryConfirmed != confirmed) return 1;
  return RunRest(form, *rest, command);
}

int32_t BranchIfOk(TRomcasterForm& form, std::string_view line) { return BranchOnAnswer(form, line, 1, "_DO"); }
int32_t BranchIfCancel(TRomcasterForm& form, std::string_view line) { return BranchOnAnswer(form, line, 0, "_DC"); }

// Alternates the two prompts until one answers; a stop request or a unit
// that stays silent for all rounds ends the wait.
int32_t WaitForPrompt(TRomcasterForm& form, std::string_view) {
  if (Prompt(form, "\r")) return 1;
  for (int round = 0; round < WaitPromptRounds && !GivenUp(form); ++round) {
    for (const char p : {MainUnit.AppPromptChar, MainUnit.LoaderPromptChar}) {
      if (GivenUp(form)) break;
      MainUnit.ExpectedPrompt = p;
      if (Prompt(form, "\r")) return 1;
    }
  }
  if (StopRequested()) return 1;  // the reader ends the run
  Dialogs::ShowMessage(QStringLiteral("Error! Unable to get response from unit(_WP)! Exiting script"));
  return 0;
}

struct Command {
  std::string_view name;
  int32_t (*run)(TRomcasterForm&, std::string_view line);
};

constexpr Command Commands[] = {
    {"_SC", SendText},           {"_TC", EnterLoaderMode},   {"_DM", ShowText},        {"_DY", Delay},
    {"_LP", SetPostUploadPause}, {"_LC", SetLoadCommand},    {"_LF", ChooseFile},      {"_LA", SetLoadAddress},
    {"_LV", SetVersion},         {"_LD", AnnounceAndUpload}, {"_PC", SetLoaderPrompt}, {"_QC", QueryUnit},
    {"_CE", BranchIfEqual},      {"_CS", BranchIfContains},  {"_FI", Finish},          {"_DQ", AskOperator},
    {"_DO", BranchIfOk},         {"_DC", BranchIfCancel},    {"_WP", WaitForPrompt},
};

// Qt's form of a filter "description|patterns|description|patterns".
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1];
    entries << (parts[i].contains(QLatin1Char('(') + patterns + QLatin1Char(')'))
                    ? parts[i]
                    : parts[i] + QStringLiteral(" (") + QString(patterns).replace(';', ' ') + QLatin1Char(')'));
  }
  return entries.join(QStringLiteral(";;"));
}

}  // namespace

QString& CurrentDirPath(QString& buffer) {
  buffer = QDir::currentPath();
  return buffer;
}

void TRomcasterForm::ClearScriptLines(QObject*) {
  for (auto& slot : ScriptLines) slot.fill('\0');
  MainUnit.ScriptLineIndex = 0;
  MainUnit.ScriptLinePos = 0;
}

int32_t TRomcasterForm::ExecuteScriptLine() {
  if (MainUnit.ScriptLineIndex < 0 || MainUnit.ScriptLineIndex >= SlotCount) return 1;
  const auto& slot = ScriptLines[static_cast<size_t>(MainUnit.ScriptLineIndex)];
  if (slot[0] != '_') return 1;
  const auto length = static_cast<size_t>(std::clamp(MainUnit.ScriptLinePos, 0, ScriptArguments::MaxLineLength));
  const std::string line(slot.data(), strnlen(slot.data(), length));
  Application::ProcessMessages();
  Sleep(1);
  Application::ProcessMessages();
  const std::string_view name = std::string_view(line).substr(0, 3);
  const auto command =
      std::find_if(std::begin(Commands), std::end(Commands), [&](const Command& c) { return c.name == name; });
  if (command != std::end(Commands) && command->run(*this, line) == 0) return 0;
  ++MainUnit.ScriptLineIndex;
  MainUnit.ScriptLinePos = 0;
  return 1;
}

void TRomcasterForm::StartScriptRun() {
  disable_btns();
  MainUnit.ScriptFinishRequested = 0;
  SerialLinkLost = 0;
  EthernetLinkLost = 0;
  TcpUpAtRunStart = ClientSocket1->Active() ? 1 : 0;
  LinkLossReported = 0;
  SetStatus(*this, QStringLiteral("Reading script file. Please wait...."));
  Application::ProcessMessages();
}

int32_t TRomcasterForm::read_ini() {
  StartScriptRun();
  const QString path = QString::fromLocal8Bit(ScriptPath ? ScriptPath : "");
  const ReadFile::Handle file = ReadFile::Open(ScriptPath);
  if (!file) {
    Dialogs::ShowMessage(QStringLiteral("Error opening file ") + path + QStringLiteral(" for read."));
    SetStatus(*this, QStringLiteral(" "));
    enable_btns();
    return 0;
  }
  return RunScript([&file] { return std::fgetc(file.get()); });
}

int32_t TRomcasterForm::read_ini(std::string_view script) {
  StartScriptRun();
  size_t next = 0;
  return RunScript([&] { return next < script.size() ? static_cast<unsigned char>(script[next++]) : EOF; });
}

// Reads a script character by character into the slots and runs each
// command line at its end.
class TRomcasterForm::ScriptReader {
 public:
  // What a character leaves the run to do.
  enum class Step { Next, Finish, Stop };

  explicit ScriptReader(TRomcasterForm& form) : form(form) {}

  // Takes the script's next character.
  Step Feed(char c) {
    if (c == '\n') {
      pendingCr = false;
      if (!EndLine()) return Step::Stop;
      return MainUnit.ScriptFinishRequested == 1 ? Step::Finish : Step::Next;
    }
    if (pendingCr && !Take('\r')) return Step::Stop;
    pendingCr = c == '\r';
    if (!pendingCr && !Take(c)) return Step::Stop;
    return Step::Next;
  }

  // The file has ended; false when the run must stop.
  bool EndOfFile() {
    if (pendingCr && !Take('\r')) return false;
    return kind != Kind::Command || EndLine();
  }

  int32_t Stopped() const {
    SetStatus(form, QStringLiteral(" "));
    form.enable_btns();
    // No script can run over a link that is not there.
    if (form.TcpLinkLost()) form.ShowEthernetClosed();
    return 0;
  }

 private:
  enum class Kind { Open, Command, Other };

  // Takes one character of a line; false when the run must stop.
  bool Take(char c) {
    if (kind == Kind::Open) {
      if (c == ';') kind = Kind::Other;
      if (c != '_') return true;
      if (MainUnit.ScriptLineIndex >= SlotCount) {
        Dialogs::ShowMessage(QStringLiteral("Error! Script file holds more than 300 command lines. Exiting script."));
        return false;
      }
      kind = Kind::Command;
      MainUnit.ScriptLinePos = 0;
    }
    if (kind == Kind::Command && MainUnit.ScriptLinePos < SlotCapacity) {
      Slot()[static_cast<size_t>(MainUnit.ScriptLinePos)] = c;
      ++MainUnit.ScriptLinePos;
    }
    return true;
  }

  // Runs the line just ended; false when the run must stop.
  bool EndLine() {
    const bool command = kind == Kind::Command;
    kind = Kind::Open;
    if (command) {
      Slot()[static_cast<size_t>(MainUnit.ScriptLinePos)] = '\0';
      // The line has said why it stopped; a lost link is said once more.
      if (form.ExecuteScriptLine() == 0) {
        if (form.LinkLost()) form.ReportLinkLost();
        return false;
      }
    }
    // A link lost during the line stops the run. An upload or a watchdog
    // that failed on it has said so, and its stop ends a serial run.
    if (form.LinkLost()) {
      const bool said = ProgressForm->CancelRequested != 0;
      if (!said) Dialogs::ShowMessage(QStringLiteral("Exiting script"));
      form.ReportLinkLost();
      if (!said || form.TcpLinkLost()) return false;
    }
    Application::ProcessMessages();
    return true;
  }

  std::array<char, 210>& Slot() const { return form.ScriptLines[static_cast<size_t>(MainUnit.ScriptLineIndex)]; }

  TRomcasterForm& form;
  Kind kind = Kind::Open;
  bool pendingCr = false;  // a CR that a following LF drops
};

int32_t TRomcasterForm::RunScript(const std::function<int()>& nextChar) {
  using Step = ScriptReader::Step;
  ScriptReader reader(*this);
  Step step = Step::Next;
  int c = 0;
  while (step == Step::Next && ProgressForm->CancelRequested == 0 && (c = nextChar()) != EOF)
    step = reader.Feed(static_cast<char>(c));
  if (step == Step::Stop || (c == EOF && !reader.EndOfFile())) return reader.Stopped();

  SetStatus(*this, QStringLiteral(" "));
  SetStatus(*this, ProgressForm->CancelRequested == 0
                       ? QStringLiteral("SUCCESS. Reading script file complete")
                       : QStringLiteral("Script file reading terminated by user/error(s)."));
  enable_btns();
  return 1;
}

int32_t TRomcasterForm::get_date() {
  const ReadFile::Handle file = ReadFile::Open(FileName.data());
  if (!file) {
    Dialogs::ShowMessage(QStringLiteral("Error opening file ") + LocalText(FileName.data()));
    return 0;
  }
  struct stat info {};
  std::tm t{};
  if (::fstat(fileno(file.get()), &info) != 0 || !localtime_r(&info.st_mtime, &t)) t = std::tm{};
  // The packed date holds the years 1980 to 2107 and even seconds.
  const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  const bool before = t.tm_year + 1900 < 1980;
  std::array<char, 90> text{};
  std::snprintf(text.data(), text.size(), "%d/%d/%d_%d:%02d:%02d", before ? 1 : t.tm_mon + 1, before ? 1 : t.tm_mday,
                year, before ? 0 : t.tm_hour, before ? 0 : t.tm_min, before ? 0 : (t.tm_sec / 2) * 2 % 60);
  StoreCut(VersionText, text.data());
  return 1;
}

void TRomcasterForm::PickButtonClick() {
  CurrentDirPath(INIOpenDialogInitialDir);
  Dialogs::FileRequest request;
  request.filter = QtFilter(INIOpenDialogFilter);
  request.directory = INIOpenDialogInitialDir;
  request.owner = this;
  const auto chosen = Dialogs::OpenFile(request);
  if (!chosen) return;
  // After the serial unit went away the run goes back to its port, and runs
  // only when a unit answers there.
  if (LostComPort != 0 && !ClientSocket1->Active() && !ReturnToLostComPort()) return;
  Application::HourglassCursor();
  ClearScriptLines(this);
  MainUnit.PickedScriptPath = QFile::encodeName(*chosen).toStdString();
  ScriptPath = MainUnit.PickedScriptPath.c_str();
  INIOpenDialogInitialDir.clear();
  ProgressForm->CancelRequested = 0;
  read_ini();
  AdTerminal1->setFocus();
  Application::ArrowCursor();
}
