#pragma once
// The configuration file's records: the raw 520-byte image of routes,
// grouping and the names of inputs, outputs, groups and presets, and the
// name slots with their reading and writing.
#include <QByteArray>
#include <array>

#include "StateRecords.h"

inline constexpr int NameLength = 6;

// A name of up to 6 single-byte characters; NUL-terminated only when shorter.
using NameSlot = std::array<char, NameLength>;

#pragma pack(push, 1)

struct LabelRecord {
  NameSlot InputNames[17];  // the 17th slot is spare
  NameSlot OutputNames[17];
  NameSlot GroupNames[9];
  NameSlot PresetNames[8];
};

struct ConfigFileRecord {
  uint8_t Reserved0;
  RouteTableRecord Routes;
  GroupingRecord Grouping;
  uint8_t Reserved203[11];
  LabelRecord Labels;
};

#pragma pack(pop)

static_assert(sizeof(LabelRecord) == 306);
static_assert(sizeof(ConfigFileRecord) == 520);
static_assert(offsetof(ConfigFileRecord, Routes) == 1);
static_assert(offsetof(ConfigFileRecord, Grouping) == 33);
static_assert(offsetof(ConfigFileRecord, Labels) == 214);
static_assert(offsetof(ConfigFileRecord, Labels) + offsetof(LabelRecord, OutputNames) == 316);
static_assert(offsetof(ConfigFileRecord, Labels) + offsetof(LabelRecord, GroupNames) == 418);
static_assert(offsetof(ConfigFileRecord, Labels) + offsetof(LabelRecord, PresetNames) == 472);

// Writes a name into its own 6 bytes: a 6-character name fills the slot, a
// shorter one is followed by a NUL (the bytes after it are left alone).
// Longer text is cut at 6 characters.
void PutName(NameSlot& slot, const QByteArray& name);

// The characters up to the first NUL or the end of the slot.
QByteArray GetName(const NameSlot& slot);
