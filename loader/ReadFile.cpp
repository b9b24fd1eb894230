#include "ReadFile.h"

#include <sys/stat.h>

namespace ReadFile {

Handle Open(const char* name) {
  if (!name) return nullptr;
  Handle file(std::fopen(name, "rb"));
  struct stat info {};
  if (file && ::fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) return nullptr;
  return file;
}

}  // namespace ReadFile
