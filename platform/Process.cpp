#include "Process.h"

#include <unistd.h>

#include <cstdio>

namespace {
std::function<void(int)> endHandler;
}

namespace Process {

void End(int exitCode) {
  if (endHandler) {
    endHandler(exitCode);
    return;
  }
  std::fflush(nullptr);
  // At once: no destructors, no saving, the message loop is not left.
  ::_exit(exitCode);
}

void SetEndHandler(std::function<void(int)> handler) { endHandler = std::move(handler); }

}  // namespace Process
