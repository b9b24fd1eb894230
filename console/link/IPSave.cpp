#include "IPSave.h"

#include <algorithm>

namespace {
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::string IPSaveWord(std::span<const char> content) {
  const auto first = std::find_if_not(content.begin(), content.end(), IsWhiteSpace);
  const auto limit = first + std::min<std::ptrdiff_t>(content.end() - first, IPSaveWordLength);
  const auto end = std::find_if(first, limit, IsWhiteSpace);
  return std::string(first, std::find(first, end, '\0'));
}
