#pragma once
// The emulated loader unit's protocol logic, apart from any transport: it
// takes the bytes the loader sends, answers lines with its prompt, switches
// to its loader mode on the entry command, takes an announced upload as raw
// bytes that it counts and sums, and records everything. Not thread-safe:
// EmulatedLoaderUnit guards it.
#include <QByteArray>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace emu {

struct UploadRecord {
  std::string commandLine;  // the announcing line, without its CR
  std::string command, address, version;
  long long announcedSize = 0;
  unsigned long announcedChecksum = 0;
  long long received = 0;  // raw bytes taken so far
  uint16_t checksum = 0;   // 16-bit sum of the raw bytes taken
  bool complete() const { return received >= announcedSize; }
};

class LoaderUnitProtocol {
 public:
  // Settings.
  char normalPrompt = '#';
  char loaderPrompt = '>';
  std::string entryCommand = "LOADR";          // the line that enters loader mode
  std::string loadCommand = "LF";              // first word of an upload line
  std::map<std::string, std::string> answers;  // a line and the text it answers
  bool echo = false;                           // echo every byte of a line back
  bool silent = false;                         // fault: answers nothing at all
  bool otherPrompt = false;                    // fault: answers with the other mode's prompt
  bool promptAfterUpload = true;               // "\r\n" and the prompt once an upload is complete
  int hangUpAfterLines = -1;                   // fault: the line goes away once this many lines came (once)
  long long hangUpAfterUploadBytes = -1;  // fault: the line goes away once an upload brought this many bytes (once)
  bool hangUpMidReply = false;            // fault: the next reply stops before its prompt and the line goes away

  // State and record.
  bool loaderMode = false;
  std::vector<std::string> lines;  // every line received, without its line end
  std::vector<UploadRecord> uploads;
  QByteArray received;  // every byte received, raw bytes included

  // Takes bytes from the loader; returns what the unit sends back.
  QByteArray feed(const QByteArray& bytes);
  // Whether a fault switch wants the line to go away now.
  bool hangUpDue() const;

  char prompt() const;

 private:
  QByteArray lineEnded();

  std::string current;
  bool lastWasCr = false;
  bool inUpload = false;
};

}  // namespace emu
