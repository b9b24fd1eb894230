#pragma once
// "IPSave.ini": the last IP address typed, read back as the file's first
// blank-delimited word.
#include <span>
#include <string>

inline constexpr int IPSaveWordLength = 19;

// The first word of the content, as a formatted read of a string of at most
// 19 characters gives it: white space skipped, the word ending at the next
// white space; then the text up to a NUL in it. Empty when there is no word.
std::string IPSaveWord(std::span<const char> content);
