// The lines a test process makes are its own: a process outside the run that
// names /dev/pts/N (one that once had a line of that number and kept its
// name) meets another line or none, never a test's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "PseudoTerminal.h"

TEST(PseudoTerminal, IsOutOfReachOfAProcessOutsideTheRun) {
  // The process that started this one stands outside the run.
  const std::string outside = "/proc/" + std::to_string(::getppid());
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  struct stat own {};
  ASSERT_EQ(::fstat(pty.slaveFd(), &own), 0);
  // The line's name as that process finds it.
  const std::string name = outside + "/root" + pty.slavePath();
  struct stat found {};
  const bool exists = ::stat(name.c_str(), &found) == 0;
  EXPECT_FALSE(exists && found.st_dev == own.st_dev && found.st_rdev == own.st_rdev)
      << pty.slavePath() << " names this test's line outside the run too";
}
