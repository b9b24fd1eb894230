#pragma once
// The data that the command link's units share: the command buffer, the
// reply buffer and where the serial reply assembly writes next, the prompt
// and the payload size of the query in progress, the receiving and time-out
// flags, and how the last status query ended.
#include <array>
#include <cstdint>

inline constexpr int CommandBufferSize = 250;
inline constexpr int ReplyBufferSize = 5200;

// How the last status query's exchange ended: its reply came to its end
// (whether or not it parses), or it did not, the link having gone away or
// fallen silent; then the operator may have been told already (the
// watchdog's box, or Cancel in the recovery box).
enum class QueryEnd { ReplyCame, LinkLost, LinkLostTold };

struct LinkData {
  // The one command or query text being sent, NUL-terminated; every encoder
  // and status query formats into it, and both links send it.
  std::array<char, CommandBufferSize> CommandBuffer{};
  // The status reply being collected, from its first byte, over either link.
  std::array<uint8_t, ReplyBufferSize> ReplyBuffer{};
  int32_t ReplyLength = 0;  // where the serial reply assembly writes next
  char AppPromptChar = '#';
  // Payload size of the query in progress: a prompt among that many first
  // bytes of its reply is data.
  int32_t PromptMinIndex = 0;
  bool Receiving = false;        // a serial status reply is being collected
  bool ReplyTimedOut = false;    // the wait in progress has failed
  bool ConnectTimedOut = false;  // set by the watchdog, after its box
  QueryEnd LastQueryEnd = QueryEnd::ReplyCame;
};

extern LinkData Link;
