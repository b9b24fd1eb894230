/*
 * Parses a decimal or hexadecimal 32-bit integer after leading spaces and an optional sign,
 * rejecting any other character and any value out of range.
 */
#include "TextToInt.h"

std::optional<int32_t> TextToInt(const QString& text) {
  qsizetype at = 0;
  const qsizetype end = text.size();
  while (at < end && text[at] == u' ') ++at;
  bool negative = false;
  if (at < end && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int base = 10;
  // Hex is marked by $, x or X, or by 0x: "$1F" and "0x1F" both give 31, and "-$10" gives -16.
  if (at < end && (text[at] == u'$' || text[at] == u'x' || text[at] == u'X')) {
    base = 16;
    ++at;
  } else if (at + 1 < end && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
    base = 16;
    at += 2;
  }
  if (at == end) return std::nullopt;
  // One past the largest magnitude: a negative number may reach it.
  constexpr int64_t Limit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; at < end; ++at) {
    const char16_t c = text[at].unicode();
    int d = -1;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * base + d;
    // Stopping as soon as the value passes Limit keeps value * 16 far inside int64.
    if (value > Limit) return std::nullopt;
  }
  // "2147483648" fails here, while "-2147483648" gives INT32_MIN.
  if (!negative && value == Limit) return std::nullopt;
  return static_cast<int32_t>(negative ? -value : value);
}
