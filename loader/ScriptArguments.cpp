/*
 * Parses the argument forms of a script command line into plain values, with no shared state
 * between calls. Text, QuotedChar, Word and Condition each slice the line at its first quote or
 * blank. Text and Condition then turn two-character escapes into single characters through
 * ReplaceAll. DelayPauses and PostUploadPause clamp a number into a bounded pause length.
 */
#include "ScriptArguments.h"

#include <algorithm>

#include "LoaderDefaults.h"

namespace ScriptArguments {

namespace {

// PostUploadPause clamps to this before multiplying by 1000, so the largest result, 3,600,000 ms,
// stays within int32.
constexpr int32_t MaxPostUploadPauseSeconds = 3600;
// Because DelayPauses clamps to one below this and then adds one, its result tops out at exactly
// this count.
constexpr int64_t MaxDelayPauses = 3600 * 1000;

// Matches never overlap, and each match consumes from.size() characters. With "^M" as from, "^^M"
// becomes '^' followed by the replacement character.
std::string ReplaceAll(std::string text, std::string_view from, char to) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, from.size(), from) == 0) {
      out.push_back(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> Text(std::string_view line, CaretM caretM) {
  const size_t quote = line.find('"');
  if (quote == std::string_view::npos) return std::nullopt;
  std::string_view text = line.substr(quote + 1);
  // The line's final character is dropped whatever it is. For example, `_SC "AT^M"` yields `AT^M`,
  // which becomes `AT` plus CR under ToCr.
  if (!text.empty()) text.remove_suffix(1);
  switch (caretM) {
    case CaretM::ToCr: return ReplaceAll(std::string(text), "^M", '\r');
    case CaretM::ToBlank: return ReplaceAll(std::string(text), "^M", ' ');
    case CaretM::Keep: break;
  }
  return std::string(text);
}

std::optional<char> QuotedChar(std::string_view line) {
  const size_t quote = line.find('"');
  if (quote == std::string_view::npos || quote + 1 >= line.size()) return std::nullopt;
  return line[quote + 1];
}

std::optional<std::string_view> Word(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  // Blanks after the first one are skipped. When only blanks follow, the result is an empty view
  // rather than nullopt: "_DY 10" gives "10", "_DY   " gives "".
  const size_t start = line.find_first_not_of(' ', blank);
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

std::optional<Conditional> Condition(std::string_view line) {
  const size_t open = line.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  Conditional c;
  // `_CE "OK\r" _SC "x"` gives the condition "OK" plus CR, and the rest `_SC "x"`.
  c.condition = ReplaceAll(ReplaceAll(std::string(line.substr(open + 1, close - open - 1)), "\\r", '\r'), "\\n", '\n');
  c.rest = line.substr(close + 1);
  const size_t start = c.rest.find_first_not_of(' ');
  c.rest = start == std::string_view::npos ? std::string_view() : c.rest.substr(start);
  return c;
}

int32_t Number(std::string_view word) { return LoaderDefaults::Integer(word); }

// The product is computed in int64 so that 9 × n cannot overflow. n=10 gives 45+1=46 pauses, n=1
// gives 4+1=5, and n≤0 gives 1.
int64_t DelayPauses(int32_t n) { return std::clamp<int64_t>(int64_t{9} * n / 2, 0, MaxDelayPauses - 1) + 1; }

std::optional<int32_t> PostUploadPause(int32_t n) {
  if (n <= 0) return std::nullopt;
  // n=5 gives 5000 ms; n=7200 is cut to 3600 s, giving 3,600,000 ms.
  return std::min(n, MaxPostUploadPauseSeconds) * 1000;
}

std::string UpperCaseLetters(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string WithoutLineEnds(std::string_view text) {
  std::string out(text);
  // Line ends are removed anywhere in the text, not only at its end.
  std::erase(out, '\r');
  std::erase(out, '\n');
  return out;
}

}  // namespace ScriptArguments
