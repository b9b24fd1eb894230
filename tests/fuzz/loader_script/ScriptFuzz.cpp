// The loader's script reader and executor: a script run from its bytes by
// the main window, with no link up, the pauses taken as none, the waits on a
// clock that runs an hour in milliseconds, and the boxes answered by the input.
//
// Input: the answers to the boxes with a choice (four bytes, a bit each), the
// state a run may find from the runs before it (upload chain and question
// flags, the last reply), then the script.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>

#include "Clock.h"
#include "FuzzSupport.h"
#include "MainUnit.h"
#include "Process.h"
#include "Progress.h"
#include "ScriptArguments.h"

namespace {

void NoPause(int64_t) {}

// A _DY waits its length on the program clock; the longest (an hour) passes
// in a few milliseconds at this speed.
constexpr double ClockSpeed = 1e6;

// What one run may find left by the runs before it, and the defaults.
void PrepareRun(Fuzz::Input& in) {
  const uint8_t flags = in.Byte();
  MainUnit.FileReady = flags & 1;
  MainUnit.AddressReady = (flags >> 1) & 1;
  MainUnit.VersionReady = (flags >> 2) & 1;
  MainUnit.QueryAsked = (flags >> 3) & 1;
  MainUnit.QueryConfirmed = (flags >> 4) & 1;
  const auto reply = in.Take(in.Byte());
  MainUnit.QueryResponse = ScriptArguments::WithoutLineEnds(Fuzz::Text(reply));
  MainUnit.AppPromptChar = '#';
  MainUnit.LoaderPromptChar = '>';
  MainUnit.ExpectedPrompt = '>';
  MainUnit.PromptTimeoutTicks = 400;
  MainUnit.PostUploadPauseMs = 4000;
  MainUnit.LoadCommand = "LF";
  ProgressForm->CancelRequested = 0;
  RomcasterForm->ClearScriptLines(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  Clock::SetSleepHook(NoPause);
  Clock::SetSpeedFactor(ClockSpeed);
  Process::SetEndHandler([](int) {});
  // A folder of its own with a firmware file that scripts can name.
  static QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  QFile firmware(QStringLiteral("fw.bin"));
  if (firmware.open(QIODevice::WriteOnly)) firmware.write(QByteArray(300, '\x5a'));
  firmware.close();
  // No Ethernet dialog: with neither link up a prompt exchange fails at once
  // instead of connecting anywhere.
  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  Fuzz::Responder().answerBits = static_cast<uint32_t>(in.Word()) | static_cast<uint32_t>(in.Word()) << 16;
  PrepareRun(in);
  RomcasterForm->read_ini(Fuzz::Text(in.Rest()));
  // A matched conditional at the last slot counts on past it, by one for each nested level.
  FUZZ_CHECK(MainUnit.ScriptLineIndex >= 0 && MainUnit.ScriptLineIndex < 300 + ScriptArguments::MaxLineLength);
  FUZZ_CHECK(MainUnit.QueryResponse.size() < 1000);
  FUZZ_CHECK(MainUnit.PostUploadPauseMs > 0 && MainUnit.PostUploadPauseMs <= 3600 * 1000);
  FUZZ_CHECK(std::strlen(RomcasterForm->FileName.data()) < RomcasterForm->FileName.size());
  return 0;
}
