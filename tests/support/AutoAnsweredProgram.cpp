// Linked into the test builds of the programs, beside their own main: the
// boxes are answered on standard error from the first one on, so a test can
// run a whole program as a process. A test may also speed up that process's
// clock, as its own: TEST_BUILD_SPEED_FACTOR holds the factor.
#include <cstdlib>

#include "AutoAnswer.h"
#include "Clock.h"

namespace {

const bool installed = [] {
  Dialogs::SetResponder(&AutoAnswerResponder::instance());
  if (const char* factor = std::getenv("TEST_BUILD_SPEED_FACTOR")) Clock::SetSpeedFactor(std::atof(factor));
  return true;
}();

}  // namespace
