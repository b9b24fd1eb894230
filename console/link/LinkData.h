#pragma once
// The data that the command link's units share: the command buffer, the
// reply buffer and where the serial reply assembly writes next, the prompt
// and the payload size of the query in progress, the receiving and time-out
// flags, and how the last status query ended.
#include <cstdint>
#include <span>

inline constexpr int CommandBufferSize = 250;
inline constexpr int ReplyBufferSize = 5200;

// All of it back to its start values; the main window's constructor runs it.
void ResetLinkData();

std::span<char, CommandBufferSize> CommandBytes();  // for the formatting of commands
const char* CommandText();
std::span<uint8_t, ReplyBufferSize> ReplyBytes();
int32_t ReplyLength();
void SetReplyLength(int32_t length);

char AppPrompt();
void SetAppPromptChar(char prompt);
// Payload size of the query in progress: a prompt among that many first
// bytes of its reply is data.
int32_t QueryPayloadSize();
void SetQueryPayloadSize(int32_t size);

bool IsReceiving();
void SetReceiving(bool on);
bool IsReplyTimedOut();
void SetReplyTimedOut(bool on);
bool IsConnectTimedOut();
bool SetConnectTimedOut(bool on);

// How the last status query's exchange ended: its reply came to its end
// (whether or not it parses), or it did not, the link having gone away or
// fallen silent; then the operator may have been told already (the
// watchdog's box, or Cancel in the recovery box).
enum class QueryEnd { ReplyCame, LinkLost, LinkLostTold };
QueryEnd LastQueryEnd();
void SetQueryEnd(QueryEnd end);
