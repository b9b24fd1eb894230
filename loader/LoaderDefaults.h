#pragma once
// Reading "LoaderDefault.ini": the file, its significant lines counted by
// position and the parsing rules of their values, which the main window and
// the splash window apply.
#include <QByteArray>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LoaderDefaults {

inline constexpr int MaxLineLength = 299;  // longer lines are cut
inline constexpr int MaxSignificantLines = 29;
inline constexpr int ShortValueLength = 19;    // values handled in a 20-byte buffer
inline constexpr int EntryCommandLength = 17;  // CR LF is added in the same 20 bytes
inline constexpr int ScriptPathLength = 199;

// The file in the working directory, as far as it is ever read: 29 lines
// of at most 300 bytes and their line ends. Nothing when it cannot be
// opened or is no plain file (a pipe or a device is not waited for).
std::optional<QByteArray> ReadFile();

struct Line {
  int number = 0;         // 1-based among the significant lines
  bool hasValue = false;  // the line holds a "="
  std::string value;      // the text after its first "="
};

// The significant lines of a file's content, at most 29: not empty, and not
// starting with ";" or "[". LF ends a line and a CR before it is dropped.
std::vector<Line> SignificantLines(const QByteArray& content);

// Decimal integer after leading blanks, with an optional sign, up to the first
// non-digit; 0 without digits. Out-of-range values are clamped.
int Integer(std::string_view text);

// The value from its first non-blank character on ("" when only blanks).
std::string_view RestAfterBlanks(std::string_view value);

// Cuts a text to at most limit characters.
std::string_view Limit(std::string_view text, int limit);

// Line 1: the number from the first digit 1 to 9; 0 when there is none.
int ComPort(std::string_view value);

// Line 2: the rate when it is one the port accepts.
std::optional<int> BaudRate(std::string_view value);

// Line 8: every blank removed and letters made capitals equals "AUTOMATIC".
bool IsAutomatic(std::string_view value);

// Line 25: the rest after blanks is exactly "TRUE".
bool IsEthernetOnly(std::string_view value);

// Line 26: "%d.%d.%d.%d" with each number 0 to 255.
std::optional<std::array<int, 4>> IpAddress(std::string_view value);

// Line 27: "%d" with a number 0 to 9999.
std::optional<int> TcpPort(std::string_view value);

}  // namespace LoaderDefaults
