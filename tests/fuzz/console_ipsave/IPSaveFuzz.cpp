// The console's reader of "IPSave.ini": its first word against the C
// library's formatted read of "%19s" from the same bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "link/IPSave.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content = Fuzz::Text({data, size});
  const std::string word = IPSaveWord(content);
  FUZZ_CHECK(word.size() <= static_cast<size_t>(IPSaveWordLength));
  FUZZ_CHECK(word.find('\0') == std::string::npos);

  char expected[IPSaveWordLength + 1] = {};
  if (size > 0) {
    std::string copy(content);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    FUZZ_CHECK(file != nullptr);
    if (std::fscanf(file, "%19s", expected) != 1) expected[0] = '\0';
    std::fclose(file);
  }
  FUZZ_CHECK(word == expected);
  return 0;
}
