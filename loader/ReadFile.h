#pragma once
// Files opened for binary reading, closed when their handle goes.
#include <cstdio>
#include <memory>

namespace ReadFile {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Handle = std::unique_ptr<std::FILE, Closer>;

// The file opened for binary reading; empty when it cannot be opened. A
// folder counts as a file that cannot be opened: it has no bytes to read.
Handle Open(const char* name);

}  // namespace ReadFile
