#pragma once
// Ending the process at once with an exit code. Tests install a handler
// that records the request instead, and the caller then simply returns.
#include <functional>

namespace Process {

void End(int exitCode);

// nullptr restores the real end.
void SetEndHandler(std::function<void(int)> handler);

}  // namespace Process
