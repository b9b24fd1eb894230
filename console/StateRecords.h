#pragma once
// The console's picture of the switcher: fixed-size byte records whose
// layouts are at once window state, status-reply payloads and blocks of the
// configuration file. No padding; 16-bit fields low byte first.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "records hold their 16-bit fields in wire order (low byte first)");

// Stored where an input, output, group or preset number belongs: none.
inline constexpr uint8_t NoneIndex = 252;

inline constexpr int MaxInputs = 16;
inline constexpr int MaxOutputs = 16;
inline constexpr int MaxGroups = 8;
inline constexpr int MaxPresets = 8;

#pragma pack(push, 1)

// The route of one output.
struct RouteEntry {
  uint8_t Input;  // 0..15, or NoneIndex when unrouted
  uint8_t Taken;  // 1 committed at the switcher, 0 pending
};

// One entry per output; the entry of output o starts at byte 2 * o.
using RouteTableRecord = std::array<RouteEntry, MaxOutputs>;

// The input committed at the switcher for each output, or NoneIndex.
using CommittedInputTable = std::array<uint8_t, MaxOutputs>;

// One flag per output (reclocker on/off, saved Taken flags).
using OutputFlags = std::array<uint8_t, MaxOutputs>;

struct GroupingRecord {
  int8_t GroupMemberCount[MaxGroups];  // inputs plus outputs of group g
  int8_t GroupOutputCount[MaxGroups];
  int8_t GroupInputCount[MaxGroups];
  uint8_t GroupInputs[MaxGroups][MaxInputs];  // g where input i belongs to group g, else NoneIndex
  uint8_t OutputGroup[MaxOutputs];            // group of output o, or NoneIndex
  uint8_t Reserved[2];
};

struct PresetRecord {
  uint8_t Used;
  uint8_t Current;
  uint16_t ReclockerMask;  // bit o = reclocker of output o on
  RouteTableRecord Routes;
};

struct MatrixInfoRecord {
  uint8_t FrontPanelLock;  // 0 off, any other value on
  uint8_t Reserved1[3];
  uint16_t ReclockerMask;  // bit 0 = output 1
  uint8_t Reserved6;
  uint8_t VIState;          // 0 off, any other value on
  char FirmwareVersion[6];  // NUL-terminated only when shorter than 6
  uint8_t ModelCode;
  uint8_t IPAddress[4];  // a.b.c.d in this order
  uint8_t Reserved19;
};

#pragma pack(pop)

static_assert(sizeof(RouteEntry) == 2);
static_assert(sizeof(RouteTableRecord) == 32);
static_assert(sizeof(CommittedInputTable) == 16);
static_assert(sizeof(GroupingRecord) == 170);
static_assert(offsetof(GroupingRecord, GroupOutputCount) == 8);
static_assert(offsetof(GroupingRecord, GroupInputCount) == 16);
static_assert(offsetof(GroupingRecord, GroupInputs) == 24);
static_assert(offsetof(GroupingRecord, OutputGroup) == 152);
static_assert(offsetof(GroupingRecord, Reserved) == 168);
static_assert(sizeof(PresetRecord) == 36);
static_assert(offsetof(PresetRecord, ReclockerMask) == 2);
static_assert(offsetof(PresetRecord, Routes) == 4);
static_assert(sizeof(MatrixInfoRecord) == 20);
static_assert(offsetof(MatrixInfoRecord, ReclockerMask) == 4);
static_assert(offsetof(MatrixInfoRecord, VIState) == 7);
static_assert(offsetof(MatrixInfoRecord, FirmwareVersion) == 8);
static_assert(offsetof(MatrixInfoRecord, ModelCode) == 14);
static_assert(offsetof(MatrixInfoRecord, IPAddress) == 15);
static_assert(offsetof(MatrixInfoRecord, Reserved19) == 19);

// ---- Models ----

struct ModelInfo {
  uint8_t Code;
  const char* Name;  // as the window caption names it
  int16_t Inputs;
  int16_t Outputs;
};

inline constexpr ModelInfo ModelTable[] = {
    {10, "HD SDI", 8, 8},
    {11, "HD SDI", 16, 16},
    {12, "SD SDI", 16, 16},
    {20, "HD-15", 16, 16},
};

// The model of a code, or nullptr for a code outside the table.
const ModelInfo* FindModel(uint8_t code);

// Sets both counts from a known model code; any other code keeps them.
// Returns whether the code was known.
bool ApplyModelCounts(uint8_t code, int16_t& numInputs, int16_t& numOutputs);

// ---- Reclocker mask and flags ----

// ReclockerOn[o] = bit o of the mask for each output below numOutputs; the
// flags of the other outputs stay as they are.
void MaskToFlags(uint16_t mask, int numOutputs, OutputFlags& reclockerOn);

// Bit o set for each output below numOutputs whose flag is exactly 1.
uint16_t FlagsToMask(const OutputFlags& reclockerOn, int numOutputs);

// ---- Bounded look-ups ----
// Index fields that come from a switcher or a file are stored unchecked. A
// value outside its table (252, or anything else out of range) names no
// entry: these are the only ways the console turns a stored value into a
// table index or a control.

constexpr bool IsInputIndex(int v) { return v >= 0 && v < MaxInputs; }
constexpr bool IsOutputIndex(int v) { return v >= 0 && v < MaxOutputs; }
constexpr bool IsGroupIndex(int v) { return v >= 0 && v < MaxGroups; }
constexpr bool IsPresetIndex(int v) { return v >= 0 && v < MaxPresets; }

// A per-output or per-input loop bound (NumOutputs, NumInputs) kept within
// the tables, whatever the count holds.
constexpr int LoopBound(int count, int tableSize) { return count < 0 ? 0 : count > tableSize ? tableSize : count; }

// The group output o belongs to, or NoneIndex when its entry names no group
// (or o is no output).
int OutputGroupOf(const GroupingRecord& grouping, int output);

// Whether group g's row marks input i as a member (false for any g or i
// outside the tables).
bool GroupRowHoldsInput(const GroupingRecord& grouping, int group, int input);

// The three counts of group g, 0 for any g outside the table.
int GroupMemberCountOf(const GroupingRecord& grouping, int group);
int GroupOutputCountOf(const GroupingRecord& grouping, int group);
int GroupInputCountOf(const GroupingRecord& grouping, int group);

// ---- Initial values ----

inline constexpr RouteEntry UnroutedEntry{NoneIndex, 1};

// Every route {NoneIndex, 1}.
RouteTableRecord UnroutedRoutes();

// Counts 0, every table entry NoneIndex, reserved bytes 0.
GroupingRecord EmptyGrouping();

// ---- Texts of the main status ----

// The characters before the first NUL, at most 6.
std::string FirmwareVersionText(const MatrixInfoRecord& info);

// "a.b.c.d", each byte unsigned.
std::string IPAddressText(const MatrixInfoRecord& info);
