#pragma once
// The fixtures' set-up helpers tell the test body whether they got there,
// and the body stops where one did not: ASSERT_TRUE(StartConnected()). An
// ASSERT_* inside a helper ends only the helper; a test that went on would
// work on what is not there (a unit that never listened), and could crash
// the whole one-process run.
#include <gtest/gtest.h>

// Runs steps, which may stop at an ASSERT_*; true when none of them failed
// fatally.
template <class Steps>
[[nodiscard]] bool Completed(Steps&& steps) {
  const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  const int before = result.total_part_count();
  steps();
  for (int k = before; k < result.total_part_count(); ++k)
    if (result.GetTestPartResult(k).fatally_failed()) return false;
  return true;
}
