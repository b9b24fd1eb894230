#include "link/LinkData.h"

#include <array>

namespace {

struct LinkDataRecord {
  std::array<char, CommandBufferSize> CommandBuffer{};
  std::array<uint8_t, ReplyBufferSize> ReplyBuffer{};
  int32_t ReplyLength = 0;
  char AppPromptChar = '#';
  int32_t PromptMinIndex = 0;
  bool Receiving = false;
  bool ReplyTimedOut = false;
  bool ConnectTimedOut = false;
  QueryEnd LastQueryEnd = QueryEnd::ReplyCame;
};

LinkDataRecord Link;

}  // namespace

void ResetLinkData() { Link = LinkDataRecord{}; }

std::span<char, CommandBufferSize> CommandBytes() { return Link.CommandBuffer; }
const char* CommandText() { return Link.CommandBuffer.data(); }
std::span<uint8_t, ReplyBufferSize> ReplyBytes() { return Link.ReplyBuffer; }
int32_t ReplyLength() { return Link.ReplyLength; }
void SetReplyLength(int32_t length) { Link.ReplyLength = length; }

char AppPrompt() { return Link.AppPromptChar; }
void SetAppPromptChar(char prompt) { Link.AppPromptChar = prompt; }
int32_t QueryPayloadSize() { return Link.PromptMinIndex; }
void SetQueryPayloadSize(int32_t size) { Link.PromptMinIndex = size; }

bool IsReceiving() { return Link.Receiving; }
void SetReceiving(bool on) { Link.Receiving = on; }
bool IsReplyTimedOut() { return Link.ReplyTimedOut; }
void SetReplyTimedOut(bool on) { Link.ReplyTimedOut = on; }
bool IsConnectTimedOut() { return Link.ConnectTimedOut; }
bool SetConnectTimedOut(bool on) {
  Link.ConnectTimedOut = on;
  return Link.ConnectTimedOut;
}

QueryEnd LastQueryEnd() { return Link.LastQueryEnd; }
void SetQueryEnd(QueryEnd end) { Link.LastQueryEnd = end; }
