// Linked into the console's test build only, beside its own main:
// TEST_BUILD_SWITCHER_PORT gives the TCP port the console dials the switcher
// at, for a test whose emulated switcher cannot listen at port 23 without
// privilege. The shipped program always dials 23.
#include <cstdint>
#include <cstdlib>

#include "link/Socketunit.h"

namespace {

// A value that is no port leaves 23.
const bool applied = [] {
  const char* text = std::getenv("TEST_BUILD_SWITCHER_PORT");
  char* end = nullptr;
  const long port = text ? std::strtol(text, &end, 10) : 0;
  if (text && *end == '\0' && port > 0 && port <= 65535) SocketSettings.SwitcherPort = static_cast<uint16_t>(port);
  return true;
}();

}  // namespace
