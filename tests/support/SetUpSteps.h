#pragma once
// The fixtures' set-up helpers tell the test body whether they got there,
// and the body stops where one did not: ASSERT_TRUE(StartConnected()). An
// ASSERT_* inside a helper ends only the helper; a test that went on would
// work on what is not there (a unit that never listened), and could crash
// the whole one-process run. A helper that hands back what it made
// (SwitcherOn, linked) fails fatally inside instead, and the body stops at
// ASSERT_FALSE(HasFatalFailure()) after it, or at the next set-up helper.
#include <gtest/gtest.h>

// Runs steps, which may stop at an ASSERT_*; true when none of them failed
// fatally. After a set-up that already failed fatally (a switcher or a unit
// that could not be made) it runs none and is false.
template <class Steps>
[[nodiscard]] bool Completed(Steps&& steps) {
  if (testing::Test::HasFatalFailure()) return false;
  const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  const int before = result.total_part_count();
  steps();
  for (int k = before; k < result.total_part_count(); ++k)
    if (result.GetTestPartResult(k).fatally_failed()) return false;
  return true;
}
