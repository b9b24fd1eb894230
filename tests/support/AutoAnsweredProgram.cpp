// Linked into the test builds of the programs, beside their own main: the
// boxes are answered on standard error from the first one on, so a test can
// run a whole program as a process.
#include "AutoAnswer.h"

namespace {

const bool installed = [] {
  Dialogs::SetResponder(&AutoAnswerResponder::instance());
  return true;
}();

}  // namespace
