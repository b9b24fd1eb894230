/*
 * Opens only plain files for buffered binary reading, closing the descriptor on failure.
 */
#include "ReadFile.h"

#include <unistd.h>

#include "FileStore.h"

namespace ReadFile {

Handle Open(const char* name) {
  const int fd = FileStore::OpenPlainFile(name);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  // When fdopen fails the descriptor is closed here and the handle is returned empty.
  if (!file) ::close(fd);
  return Handle(file);
}

}  // namespace ReadFile
