// The loader's reader of "LoaderDefault.ini": the content applied to the main
// window as at start, and every line's value through every parsing rule.
#include <QByteArray>

#include "ClientSocketUnit.h"
#include "FuzzSupport.h"
#include "LoaderDefaults.h"
#include "MainUnit.h"

using namespace LoaderDefaults;

namespace {

// The settings as they stand before the file is read.
void ResetSettings() {
  MainUnit.IniComPort = 0;
  MainUnit.AutoScriptPath.clear();
  MainUnit.AutomaticMode = 0;
  MainUnit.NoComProbe = 0;
  MainUnit.LoaderEntryCommand = "LOADR\r\n";
  MainUnit.LoadCommand = "LF";
  MainUnit.AppPromptChar = '#';
  MainUnit.LoaderPromptChar = '>';
}

// Every value goes through every rule, whether it parses or not; a rule that yields a value is
// held to its range, and the others are called only so that a fault inside them shows.
void CheckRules(std::string_view value) {
  FUZZ_CHECK(ComPort(value) >= 0);
  if (const auto rate = BaudRate(value)) FUZZ_CHECK(*rate >= 1200 && *rate <= 115200);
  if (const auto address = IpAddress(value))
    for (const int part : *address) FUZZ_CHECK(part >= 0 && part <= 255);
  if (const auto port = TcpPort(value)) FUZZ_CHECK(*port >= 0 && *port <= 9999);
  IsAutomatic(value);
  IsEthernetOnly(value);
  Integer(value);
  const std::string_view rest = RestAfterBlanks(value);
  FUZZ_CHECK(rest.empty() || rest.front() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  RomcasterForm = new TRomcasterForm;
  ClientSocketForm = new TClientSocketForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto lines = SignificantLines(content);
  FUZZ_CHECK(lines.size() <= static_cast<size_t>(MaxSignificantLines));
  int number = 0;
  for (const Line& line : lines) {
    // Numbers count the significant lines alone: 1, 2, 3 and so on, with no gap.
    FUZZ_CHECK(line.number == ++number);
    FUZZ_CHECK(line.value.size() < static_cast<size_t>(MaxLineLength));
    FUZZ_CHECK(line.hasValue || line.value.empty());
    CheckRules(line.value);
  }

  // MainUnit outlives each run, so its settings are put back first; otherwise one input's settings
  // would carry into the next and the bounds below would test them too.
  ResetSettings();
  RomcasterForm->ApplyLoaderDefaults(content);
  FUZZ_CHECK(MainUnit.AutoScriptPath.size() <= static_cast<size_t>(ScriptPathLength));
  // The entry command may run two past its value limit, room for a line end such as the default's
  // carriage return and line feed.
  FUZZ_CHECK(MainUnit.LoaderEntryCommand.size() <= static_cast<size_t>(EntryCommandLength) + 2);
  FUZZ_CHECK(MainUnit.LoadCommand.size() <= static_cast<size_t>(ShortValueLength));
  return 0;
}
