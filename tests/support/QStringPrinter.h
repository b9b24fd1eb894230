#pragma once
// Texts in GoogleTest's failure messages as text, not as the bytes of their
// characters. Every test source has it (the test programs' build includes it
// first), so that a QString is printed alike wherever an expectation meets it.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
