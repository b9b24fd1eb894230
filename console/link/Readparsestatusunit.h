#pragma once
// The six status queries, their parsers and the full status read. Every
// query returns 1 when each of its replies was read and stored, else 0.
#include <cstdint>

inline constexpr uint8_t StatusDataMarker = 0x01;
// The marker is looked for in the first bytes of a reply only.
inline constexpr int MarkerSearchLength = 30;

// The status queries' module data back to its start values; the main
// window's constructor runs it.
void ResetStatusQueryData();

int32_t ReadMainInfo();
int32_t ReadOutputStatus();
int32_t ReadPrevOutputStatus();
int32_t ReadGroupStatus();
int32_t ReadPresetStatus();
int32_t ReadPresetGroupStatus();
// 1 when the main information was read, -1 when it was not.
int32_t ReadAllStatus();

// Payload size of the query in progress: a prompt among that many first
// bytes of its reply is data.
int32_t QueryPayloadSize();

// Each stores the payload at position pos of the reply buffer.
void ApplyMainInfo(int32_t pos);
void StoreOutputStatus(int32_t pos);
void StorePrevOutputStatus(int32_t pos);
void StoreGroupStatus(int32_t pos);
void StorePresetRecord(int32_t pos, int32_t preset);
void StorePresetGroupBlock(int32_t pos, int32_t preset);
