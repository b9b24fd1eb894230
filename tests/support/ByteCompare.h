#pragma once
// Byte strings compared so that a failure says where they part: the offset
// of the first byte that differs, both sizes and the bytes from there on.
// EXPECT_PRED_FORMAT2(EqualBytes, received, expected).
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>

inline ::testing::AssertionResult EqualBytes(const char* actualText, const char* expectedText, const QByteArray& actual,
                                             const QByteArray& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const qsizetype common = std::min(actual.size(), expected.size());
  qsizetype at = 0;
  while (at < common && actual[at] == expected[at]) ++at;
  constexpr qsizetype Shown = 24;
  return ::testing::AssertionFailure() << actualText << " (" << actual.size() << " bytes) and " << expectedText << " ("
                                       << expected.size() << " bytes) differ first at byte " << at << ":\n  "
                                       << actualText << " has " << ::testing::PrintToString(actual.mid(at, Shown))
                                       << "\n  " << expectedText << " has "
                                       << ::testing::PrintToString(expected.mid(at, Shown));
}
