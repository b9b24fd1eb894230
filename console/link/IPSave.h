#pragma once
// "IPSave.ini", the last IP address typed, read back as the file's first
// blank-delimited word; and the reading of an address text, one for the
// Ethernet connect and the address change.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int IPSaveWordLength = 19;

// The first word of the content, as a formatted read of a string of at most
// 19 characters gives it: white space skipped, the word ending at the next
// white space; then the text up to a NUL in it. Empty when there is no word.
std::string IPSaveWord(std::span<const char> content);

enum class IPAddressVerdict { Accepted, NotAnAddress, PartAbove255 };

struct IPAddressReading {
  IPAddressVerdict verdict = IPAddressVerdict::NotAnAddress;
  std::array<int32_t, 4> parts{};  // the four numbers when accepted
};

// An address typed as a.b.c.d: four parts between dots, each a decimal
// number as the C library reads one (blanks before it skipped, an optional
// sign) with nothing after its digits. Accepted when each is 0 to 255 and
// not all are 0 (the address that means this machine).
IPAddressReading ReadIPAddress(std::string_view text);
