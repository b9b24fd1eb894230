#pragma once
// The six status queries, their parsers and the full status read. Every
// query returns 1 when each of its replies was read and stored, else 0.
#include <cstdint>
#include <span>

inline constexpr uint8_t StatusDataMarker = 0x01;
// The marker is looked for in the first bytes of a reply only.
inline constexpr int MarkerSearchLength = 30;

int32_t ReadMainInfo();
int32_t ReadOutputStatus();
int32_t ReadPrevOutputStatus();
int32_t ReadGroupStatus();
int32_t ReadPresetStatus();
int32_t ReadPresetGroupStatus();
// 1 when the main information was read, -1 when it was not. A read stops at
// a query that lost the link (Link.LastQueryEnd), after at most one box.
int32_t ReadAllStatus();

// Position of the first marker among a reply's first bytes; -1 without one.
int32_t FindStatusMarker(std::span<const uint8_t> reply);

// The serial assembly of a status reply: appends a block of received bytes
// to reply at length and tells whether the block ended the reply (CR, LF and
// prompt, the prompt at a position not below promptMin). length is where the
// next block goes: behind the block, or 0 once the reply is complete. Bytes
// beyond the end of reply are dropped.
bool AssembleSerialReply(std::span<uint8_t> reply, int32_t& length, int32_t promptMin, char prompt,
                         std::span<const uint8_t> block);

// The serial reply assembly's part of the port's data-available event: takes
// the count waiting bytes into the reply buffer while a reply is awaited.
void CollectSerialReply(int count);

// Each stores the payload at position pos of the reply buffer.
void ApplyMainInfo(int32_t pos);
void StoreOutputStatus(int32_t pos);
void StorePrevOutputStatus(int32_t pos);
void StoreGroupStatus(int32_t pos);
void StorePresetRecord(int32_t pos, int32_t preset);
void StorePresetGroupBlock(int32_t pos, int32_t preset);
