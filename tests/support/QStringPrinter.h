#pragma once
// Texts in GoogleTest's failure messages as text, not as the bytes of their
// characters. Every test source has it (the test programs' build includes it
// first), so that a QString is printed alike wherever an expectation meets it.
// Bytes are printed as a C string with their control and high bytes escaped;
// a long run shows its first bytes and its size.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  constexpr qsizetype Shown = 80;
  *os << '"';
  for (const char c : bytes.first(std::min(bytes.size(), Shown))) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': *os << "\\r"; break;
      case '\n': *os << "\\n"; break;
      case '"': *os << "\\\""; break;
      case '\\': *os << "\\\\"; break;
      default:
        if (b >= 0x20 && b < 0x7f) {
          *os << c;
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", b);
          *os << hex;
        }
    }
  }
  *os << '"';
  if (bytes.size() > Shown) *os << "... (" << bytes.size() << " bytes)";
}
