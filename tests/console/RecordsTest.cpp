// The switcher state records: byte layouts as they come off the wire, the
// model table, the reclocker mask conversions and the bounded look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ConfigRecords.h"
#include "StateRecords.h"

namespace {

template <typename Record>
Record FromBytes(const std::vector<uint8_t>& bytes) {
  EXPECT_EQ(bytes.size(), sizeof(Record));
  Record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

template <typename Record>
std::vector<uint8_t> ToBytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

}  // namespace

TEST(Records, MainStatusFieldsSitAtTheirWireOffsets) {
  const auto info = FromBytes<MatrixInfoRecord>(
      {0x01, 0xAA, 0xBB, 0xCC, 0x05, 0x80, 0xDD, 0x02, '2', '.', '1', '0', 0, 0, 20, 192, 168, 1, 200, 0xEE});
  EXPECT_EQ(info.FrontPanelLock, 1);
  EXPECT_EQ(info.ReclockerMask, 0x8005);  // low byte first
  EXPECT_EQ(info.VIState, 2);
  EXPECT_EQ(FirmwareVersionText(info), "2.10");
  EXPECT_EQ(info.ModelCode, 20);
  EXPECT_EQ(IPAddressText(info), "192.168.1.200");  // bytes above 127 are unsigned
  EXPECT_EQ(info.Reserved19, 0xEE);
}

TEST(Records, PresetAndRouteLayouts) {
  std::vector<uint8_t> bytes(36, 0);
  bytes[0] = 1;     // Used
  bytes[1] = 1;     // Current
  bytes[2] = 0x02;  // mask, low byte
  bytes[3] = 0x01;
  bytes[4 + 2 * 3] = 4;      // output 4 routed from input 5 ...
  bytes[4 + 2 * 3 + 1] = 0;  // ... pending
  const auto preset = FromBytes<PresetRecord>(bytes);
  EXPECT_EQ(preset.ReclockerMask, 0x0102);
  EXPECT_EQ(preset.Routes[3].Input, 4);
  EXPECT_EQ(preset.Routes[3].Taken, 0);

  const std::vector<uint8_t> unrouted = ToBytes(UnroutedRoutes());
  for (size_t k = 0; k < unrouted.size(); k += 2) {
    EXPECT_EQ(unrouted[k], NoneIndex);
    EXPECT_EQ(unrouted[k + 1], 1);
  }
}

TEST(Records, GroupingLayoutAndEmptyValue) {
  GroupingRecord grouping = EmptyGrouping();
  grouping.GroupMemberCount[7] = -1;
  grouping.GroupOutputCount[1] = 2;
  grouping.GroupInputCount[2] = 3;
  grouping.GroupInputs[1][15] = 1;
  grouping.OutputGroup[0] = 4;
  const std::vector<uint8_t> bytes = ToBytes(grouping);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[8 + 1], 2);
  EXPECT_EQ(bytes[16 + 2], 3);
  EXPECT_EQ(bytes[24 + 16 * 1 + 15], 1);
  EXPECT_EQ(bytes[152], 4);
  EXPECT_EQ(bytes[168], 0);
  EXPECT_EQ(bytes[169], 0);
  // Every other membership entry of the empty record is none.
  EXPECT_EQ(bytes[24], NoneIndex);
  EXPECT_EQ(bytes[167], NoneIndex);
}

TEST(Records, FirmwareVersionNeverReadsPastItsField) {
  MatrixInfoRecord info{};
  std::memcpy(info.FirmwareVersion, "V1.2\0\0", 6);
  EXPECT_EQ(FirmwareVersionText(info), "V1.2");
  std::memcpy(info.FirmwareVersion, "123456", 6);
  info.ModelCode = 'X';  // the byte after the field
  EXPECT_EQ(FirmwareVersionText(info), "123456");
}

TEST(Records, ModelCodesSetBothCountsOrKeepThem) {
  struct Case {
    uint8_t code;
    int16_t inputs, outputs;
  };
  for (const Case c : {Case{10, 8, 8}, Case{11, 16, 16}, Case{12, 16, 16}, Case{20, 16, 16}}) {
    int16_t inputs = 3, outputs = 5;
    EXPECT_TRUE(ApplyModelCounts(c.code, inputs, outputs));
    EXPECT_EQ(inputs, c.inputs) << int(c.code);
    EXPECT_EQ(outputs, c.outputs) << int(c.code);
  }
  for (const uint8_t code : {0, 13, 21, 252, 255}) {
    int16_t inputs = 8, outputs = 16;
    EXPECT_FALSE(ApplyModelCounts(code, inputs, outputs));
    EXPECT_EQ(inputs, 8);
    EXPECT_EQ(outputs, 16);
    EXPECT_EQ(FindModel(code), nullptr);
  }
}

TEST(Records, MaskBytesToReclockerFlags) {
  const uint16_t mask = 0x8005;  // bytes 0x05, 0x80
  OutputFlags flags{};
  MaskToFlags(mask, 16, flags);
  EXPECT_EQ(flags, (OutputFlags{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

  OutputFlags eight;
  eight.fill(7);  // outputs 9 to 16 keep whatever they held
  MaskToFlags(mask, 8, eight);
  EXPECT_EQ(eight, (OutputFlags{1, 0, 1, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(Records, ReclockerFlagsToMaskBytes) {
  OutputFlags flags{};
  flags[1] = 1;  // output 2
  flags[8] = 1;  // output 9
  const uint16_t mask = FlagsToMask(flags, 16);
  EXPECT_EQ(mask & 0xFF, 0x02);
  EXPECT_EQ(mask >> 8, 0x01);

  flags[3] = 2;  // only a flag of exactly 1 counts
  EXPECT_EQ(FlagsToMask(flags, 16), 0x0102);
  EXPECT_EQ(FlagsToMask(flags, 8), 0x0002);  // outputs beyond the model never set a bit
}

TEST(Records, CountsOutsideTheTablesStillBoundTheLoops) {
  OutputFlags flags;
  flags.fill(0);
  MaskToFlags(0xFFFF, 300, flags);  // no write past the 16 flags
  EXPECT_EQ(FlagsToMask(flags, 300), 0xFFFF);
  EXPECT_EQ(FlagsToMask(flags, -4), 0);
  EXPECT_EQ(LoopBound(-1, 16), 0);
  EXPECT_EQ(LoopBound(8, 16), 8);
  EXPECT_EQ(LoopBound(17, 16), 16);
}

TEST(Records, IndexFieldsOutsideTheirRangeNameNoEntry) {
  GroupingRecord grouping = EmptyGrouping();
  grouping.OutputGroup[0] = 3;
  grouping.OutputGroup[1] = 8;  // a group above 7 from a switcher or a file
  grouping.OutputGroup[2] = 200;
  grouping.GroupInputs[3][5] = 3;
  grouping.GroupInputs[4][5] = 9;  // a row entry naming another group
  grouping.GroupInputCount[3] = 1;

  EXPECT_EQ(OutputGroupOf(grouping, 0), 3);
  EXPECT_EQ(OutputGroupOf(grouping, 1), NoneIndex);
  EXPECT_EQ(OutputGroupOf(grouping, 2), NoneIndex);
  EXPECT_EQ(OutputGroupOf(grouping, 3), NoneIndex);   // unrouted: 252
  EXPECT_EQ(OutputGroupOf(grouping, 16), NoneIndex);  // no such output
  EXPECT_EQ(OutputGroupOf(grouping, -1), NoneIndex);

  EXPECT_TRUE(GroupRowHoldsInput(grouping, 3, 5));
  EXPECT_FALSE(GroupRowHoldsInput(grouping, 4, 5));
  EXPECT_FALSE(GroupRowHoldsInput(grouping, 8, 5));
  EXPECT_FALSE(GroupRowHoldsInput(grouping, NoneIndex, 5));
  EXPECT_FALSE(GroupRowHoldsInput(grouping, 3, 16));
  EXPECT_FALSE(GroupRowHoldsInput(grouping, 3, NoneIndex));

  EXPECT_EQ(GroupInputCountOf(grouping, 3), 1);
  EXPECT_EQ(GroupInputCountOf(grouping, 8), 0);
  EXPECT_EQ(GroupOutputCountOf(grouping, NoneIndex), 0);
  EXPECT_EQ(GroupMemberCountOf(grouping, -1), 0);

  for (const int v : {0, 15}) EXPECT_TRUE(IsInputIndex(v) && IsOutputIndex(v));
  for (const int v : {-1, 16, 252}) EXPECT_FALSE(IsInputIndex(v) || IsOutputIndex(v));
  EXPECT_TRUE(IsGroupIndex(7) && IsPresetIndex(7));
  EXPECT_FALSE(IsGroupIndex(8) || IsPresetIndex(8));
}

TEST(ConfigRecord, NameSlotsKeepSixCharactersAndNoMore) {
  NameSlot slot;
  slot.fill('#');
  PutName(slot, "CAMERA");  // fills the slot, no terminator
  EXPECT_EQ(std::string(slot.data(), 6), "CAMERA");
  EXPECT_EQ(GetName(slot), "CAMERA");

  PutName(slot, "AB");  // NUL after it; what follows is not significant
  EXPECT_EQ(std::string(slot.data(), 6), std::string("AB\0ERA", 6));
  EXPECT_EQ(GetName(slot), "AB");

  PutName(slot, "");
  EXPECT_EQ(GetName(slot), "");

  // A longer text never reaches the next slot.
  ConfigFileRecord record{};
  record.Labels.InputNames[1].fill('x');
  PutName(record.Labels.InputNames[0], "SEVENCH");
  EXPECT_EQ(GetName(record.Labels.InputNames[0]), "SEVENC");
  EXPECT_EQ(GetName(record.Labels.InputNames[1]), "xxxxxx");
}
