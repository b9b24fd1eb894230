/*
 * Reads the LoaderDefault.ini text and parses it into numbered significant lines, each with the
 * text after its first '=' as its value. A line counts when it is not empty and does not begin
 * with ';' or '['. Separate parsers turn a line's value into an integer, a COM port, a baud rate,
 * the automatic-mode flag, the Ethernet-only flag, an IPv4 address or a TCP port. Each parser
 * reads at most ShortValueLength characters of the value, except Integer and ComPort.
 */
#include "LoaderDefaults.h"

#include <climits>

#include "FileStore.h"

namespace LoaderDefaults {

namespace {

// A line that begins with a blank counts as significant.
bool Significant(const std::string& line) { return !line.empty() && line[0] != ';' && line[0] != '['; }

// The same set as isspace in the C locale: space, tab, LF, VT, FF and CR.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A sign and digits from pos on; pos moves behind them. nullopt without digits.
std::optional<int> ScanInteger(std::string_view text, size_t& pos) {
  size_t p = pos;
  bool negative = false;
  // A sign with no digit after it is no number, and pos then stays where it was.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return std::nullopt;
  long long v = 0;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
    // Digits stop adding once v reaches INT_MAX, so v always fits in long long; "99999999999"
    // clamps to INT_MAX and "-3000000000" to INT_MIN.
    if (v < INT_MAX) v = v * 10 + (text[p] - '0');
    ++p;
  }
  pos = p;
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

std::optional<QByteArray> ReadFile() { return FileStore::ReadPlainFile(QStringLiteral("LoaderDefault.ini"), 1 << 20); }

std::vector<Line> SignificantLines(const QByteArray& content) {
  std::vector<Line> lines;
  std::string current;
  // Only significant lines are numbered, from 1; the scan stops once MaxSignificantLines of them
  // have been taken.
  int number = 1;
  const auto endLine = [&] {
    // A CR before the LF is dropped, so CRLF files parse like LF files.
    if (!current.empty() && current.back() == '\r') current.pop_back();
    if (current.size() > static_cast<size_t>(MaxLineLength)) current.resize(MaxLineLength);
    if (Significant(current)) {
      Line line;
      line.number = number++;
      // Only a line holding '=' gets hasValue and a value, which is everything after the first
      // '='.
      if (const auto eq = current.find('='); eq != std::string::npos) {
        line.hasValue = true;
        line.value = current.substr(eq + 1);
      }
      lines.push_back(std::move(line));
    }
    current.clear();
  };
  for (qsizetype i = 0; i < content.size() && number <= MaxSignificantLines; ++i) {
    const char c = content[i];
    if (c == '\n') {
      endLine();
      continue;
    }
    // One more than the limit, so that a CR at the limit can still be dropped.
    if (current.size() < static_cast<size_t>(MaxLineLength) + 1) current.push_back(c);
  }
  // A last line without a trailing LF still counts.
  if (!current.empty() && number <= MaxSignificantLines) endLine();
  return lines;
}

int Integer(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return ScanInteger(text, pos).value_or(0);
}

std::string_view RestAfterBlanks(std::string_view value) {
  const auto first = value.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : value.substr(first);
}

std::string_view Limit(std::string_view text, int limit) {
  return text.size() > static_cast<size_t>(limit) ? text.substr(0, static_cast<size_t>(limit)) : text;
}

int ComPort(std::string_view value) {
  // Reading starts at the first digit from 1 to 9, so "COM3" and "COM03" give 3, a sign before it
  // is ignored, and "0" gives 0.
  const auto first = value.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  size_t pos = first;
  return ScanInteger(value, pos).value_or(0);
}

std::optional<int> BaudRate(std::string_view value) {
  // Any text may follow the number ("9600 baud" gives 9600), but the rate must be one of the
  // listed ones.
  const int rate = Integer(Limit(value, ShortValueLength));
  for (int accepted : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
    if (rate == accepted) return rate;
  return std::nullopt;
}

bool IsAutomatic(std::string_view value) {
  std::string squeezed;
  for (char c : value) {
    if (c == ' ') continue;
    // Spaces are removed and lower-case letters raised, so " Auto matic" counts as AUTOMATIC.
    squeezed.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return Limit(squeezed, ShortValueLength) == "AUTOMATIC";
}

// Case matters, and nothing may follow TRUE within the limit, not even a blank.
bool IsEthernetOnly(std::string_view value) { return Limit(RestAfterBlanks(value), ShortValueLength) == "TRUE"; }

std::optional<std::array<int, 4>> IpAddress(std::string_view value) {
  const std::string_view text = Limit(RestAfterBlanks(value), ShortValueLength);
  std::array<int, 4> parts{};
  size_t pos = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    while (pos < text.size() && IsSpace(text[pos])) ++pos;  // as "%d" does
    const auto part = ScanInteger(text, pos);
    if (!part || *part < 0 || *part > 255) return std::nullopt;
    parts[i] = *part;
  }
  return parts;
}

std::optional<int> TcpPort(std::string_view value) {
  const std::string_view text = Limit(RestAfterBlanks(value), ShortValueLength);
  size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  const auto port = ScanInteger(text, pos);
  // Any port from 0 to 9999 is taken, and any text after the number is ignored.
  if (!port || *port < 0 || *port > 9999) return std::nullopt;
  return port;
}

}  // namespace LoaderDefaults
