/*
 * Reads back the saved address word and judges a typed address text, both from plain characters.
 * IPSaveWord imitates a formatted string read, and ReadIPAddress splits on dots and hands each
 * part to ReadPart before choosing the verdict.
 */
#include "link/IPSave.h"

#include <algorithm>

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::string IPSaveWord(std::span<const char> content) {
  const auto first = std::find_if_not(content.begin(), content.end(), IsWhiteSpace);
  // The word takes at most 19 characters: 25 non-blank characters give the first 19.
  const auto limit = first + std::min<std::ptrdiff_t>(content.end() - first, IPSaveWordLength);
  const auto end = std::find_if(first, limit, IsWhiteSpace);
  return std::string(first, std::find(first, end, '\0'));
}

namespace {

// The cap keeps value from overflowing: "99999" reads as 256 and gives PartAbove255.
constexpr int32_t AboveAnyPart = 256;

// One part: blanks, an optional sign, at least one digit, nothing more.
// Large numbers stop counting above 255.
bool ReadPart(std::string_view part, int32_t& value) {
  size_t at = 0;
  while (at < part.size() && IsWhiteSpace(part[at])) ++at;
  bool negative = false;
  // A sign with no digit after it, as "+", fails at the next line.
  if (at < part.size() && (part[at] == '+' || part[at] == '-')) negative = part[at++] == '-';
  if (at == part.size()) return false;
  value = 0;
  for (; at < part.size(); ++at) {
    if (part[at] < '0' || part[at] > '9') return false;
    value = std::min(value * 10 + (part[at] - '0'), AboveAnyPart);
  }
  // A minus passes only on zero: "-0" reads as 0, "-5" fails.
  return !negative || value == 0;
}

}  // namespace

IPAddressReading ReadIPAddress(std::string_view text) {
  IPAddressReading reading;
  size_t start = 0;
  for (size_t k = 0; k < reading.parts.size(); ++k) {
    const size_t dot = text.find('.', start);
    const bool last = k + 1 == reading.parts.size();
    // Three dots exactly: the last part runs to the end of the text.
    if (last != (dot == std::string_view::npos)) return reading;
    const size_t end = last ? text.size() : dot;
    if (!ReadPart(text.substr(start, end - start), reading.parts[k])) return reading;
    start = end + 1;
  }
  const auto& parts = reading.parts;
  if (std::any_of(parts.begin(), parts.end(), [](int32_t p) { return p > 255; }))
    reading.verdict = IPAddressVerdict::PartAbove255;
  else if (std::any_of(parts.begin(), parts.end(), [](int32_t p) { return p != 0; }))
    reading.verdict = IPAddressVerdict::Accepted;
  return reading;
}
