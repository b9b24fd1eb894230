/*
 * Implements the helpers declared with the records: model codes to input and output counts, the
 * reclocker mask to per-output flags and back, range-checked reads of grouping tables, the initial
 * route and grouping values, and the status texts. Loops over outputs are clamped by LoopBound,
 * and stored grouping entries are range-checked before they index a table.
 */
#include "StateRecords.h"

#include <cstdio>
#include <cstring>

const ModelInfo* FindModel(uint8_t code) {
  for (const ModelInfo& model : ModelTable)
    if (model.Code == code) return &model;
  return nullptr;
}

bool ApplyModelCounts(uint8_t code, int16_t& numInputs, int16_t& numOutputs) {
  const ModelInfo* model = FindModel(code);
  if (!model) return false;
  numInputs = model->Inputs;
  numOutputs = model->Outputs;
  return true;
}

// Example: mask 0x0005 with numOutputs 4 gives flags 1,0,1,0; flags of outputs 4 to 15 stay as
// they were.
void MaskToFlags(uint16_t mask, int numOutputs, OutputFlags& reclockerOn) {
  const int outputs = LoopBound(numOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) reclockerOn[o] = (mask >> o) & 1u;
}

uint16_t FlagsToMask(const OutputFlags& reclockerOn, int numOutputs) {
  const int outputs = LoopBound(numOutputs, MaxOutputs);
  uint16_t mask = 0;
  // A flag of 2 is not exactly 1, so it leaves its bit clear.
  for (int o = 0; o < outputs; ++o)
    if (reclockerOn[o] == 1) mask = static_cast<uint16_t>(mask | (1u << o));
  return mask;
}

int OutputGroupOf(const GroupingRecord& grouping, int output) {
  if (!IsOutputIndex(output)) return NoneIndex;
  const int g = grouping.OutputGroup[output];
  // The stored byte is unchecked, so 252 or any value of 8 or more comes back as NoneIndex.
  return IsGroupIndex(g) ? g : NoneIndex;
}

bool GroupRowHoldsInput(const GroupingRecord& grouping, int group, int input) {
  return IsGroupIndex(group) && IsInputIndex(input) && grouping.GroupInputs[group][input] == group;
}

int GroupMemberCountOf(const GroupingRecord& grouping, int group) {
  return IsGroupIndex(group) ? grouping.GroupMemberCount[group] : 0;
}

int GroupOutputCountOf(const GroupingRecord& grouping, int group) {
  return IsGroupIndex(group) ? grouping.GroupOutputCount[group] : 0;
}

int GroupInputCountOf(const GroupingRecord& grouping, int group) {
  return IsGroupIndex(group) ? grouping.GroupInputCount[group] : 0;
}

RouteTableRecord UnroutedRoutes() {
  RouteTableRecord routes;
  routes.fill(UnroutedEntry);
  return routes;
}

GroupingRecord EmptyGrouping() {
  GroupingRecord grouping;
  std::memset(&grouping, 0, sizeof grouping);
  // memset can write NoneIndex here because every entry of these two tables is a single byte.
  std::memset(grouping.GroupInputs, NoneIndex, sizeof grouping.GroupInputs);
  std::memset(grouping.OutputGroup, NoneIndex, sizeof grouping.OutputGroup);
  return grouping;
}

std::string FirmwareVersionText(const MatrixInfoRecord& info) {
  const char* field = info.FirmwareVersion;
  // The field has no NUL when it is 6 characters long, so the search stops at the field's size and
  // a full field is taken whole.
  const void* nul = std::memchr(field, '\0', sizeof info.FirmwareVersion);
  const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : sizeof info.FirmwareVersion;
  return std::string(field, length);
}

std::string IPAddressText(const MatrixInfoRecord& info) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", info.IPAddress[0], info.IPAddress[1], info.IPAddress[2],
                info.IPAddress[3]);
  return text;
}
