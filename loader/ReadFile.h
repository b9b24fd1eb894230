#pragma once
// Files opened for binary reading, closed when their handle goes.
#include <cstdio>
#include <memory>

namespace ReadFile {

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Handle = std::unique_ptr<std::FILE, Closer>;

// The file opened for binary reading; empty when it cannot be opened. Only
// a plain file counts: a folder has no bytes to read, and a device or a pipe
// may never end or never begin.
Handle Open(const char* name);

}  // namespace ReadFile
