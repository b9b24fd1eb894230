#include "ReadFile.h"

#include <sys/stat.h>

namespace ReadFile {

Handle Open(const char* name) {
  struct stat info {};
  if (!name || ::stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return Handle(std::fopen(name, "rb"));
}

}  // namespace ReadFile
