// The console's serial status reply: its assembly from blocks as the port
// delivers them, the search for the data marker and the parser of the query,
// which stores the payload into the main window's records.
//
// Input: the query (one of six), the output count in force, the preset index,
// then blocks, each its length byte and its bytes.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"
#include "link/Readparsestatusunit.h"

namespace {

constexpr uint8_t CR = 0x0D, LF = 0x0A;
constexpr char Prompt = '#';

enum Query { MainInfo, OutputStatus, PrevOutputStatus, GroupStatus, PresetStatus, PresetGroupStatus, QueryCount };

int32_t PayloadSize(int query, int outputs) {
  switch (query) {
    case MainInfo: return sizeof(MatrixInfoRecord);
    case OutputStatus: return 2 * outputs;
    case PrevOutputStatus: return outputs;
    case GroupStatus: return sizeof(GroupingRecord);
    case PresetStatus: return sizeof(PresetRecord);
    default: return sizeof(GroupingRecord);
  }
}

// Where a reply made of these bytes ends, by the plain rule; -1 when it does not.
int32_t ExpectedEnd(const std::vector<uint8_t>& bytes, int32_t promptMin) {
  for (int32_t p = std::max(promptMin, 2); p < static_cast<int32_t>(bytes.size()); ++p)
    if (bytes[p] == Prompt && bytes[p - 1] == LF && bytes[p - 2] == CR) return p;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  MatrixForm = new TMatrixForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  TMatrixForm& form = *MatrixForm;
  const int query = in.Byte() % QueryCount;
  // Any count, as a model code or a file may leave it: the parsers bound it.
  form.NumOutputs = static_cast<int8_t>(in.Byte());
  form.NumInputs = 16;
  const int preset = in.Byte() % (MaxPresets + 1);  // one beyond the table too
  const int outputs = LoopBound(form.NumOutputs, MaxOutputs);
  const int32_t promptMin = PayloadSize(query, outputs);

  // As a serial query starts: an empty buffer, collected from position 0.
  auto& reply = Link.ReplyBuffer;
  std::fill(reply.begin(), reply.end(), 0);
  int32_t length = 0;
  std::vector<uint8_t> received;
  bool complete = false;
  while (!complete && !in.Empty()) {
    const auto block = in.Take(in.Byte());
    received.insert(received.end(), block.begin(), block.end());
    complete = AssembleSerialReply(reply, length, promptMin, Prompt, block);
    FUZZ_CHECK(length >= 0 && length <= ReplyBufferSize);
  }
  if (received.size() > reply.size()) received.resize(reply.size());
  const int32_t end = ExpectedEnd(received, promptMin);
  FUZZ_CHECK(complete == (end >= 0));
  FUZZ_CHECK(complete ? length == 0 : length == static_cast<int32_t>(received.size()));
  const size_t kept = complete ? static_cast<size_t>(end) + 1 : received.size();
  FUZZ_CHECK(std::equal(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(kept), reply.begin()));

  const int32_t marker = FindStatusMarker(reply);
  const auto first = std::find(reply.begin(), reply.begin() + MarkerSearchLength, StatusDataMarker);
  FUZZ_CHECK(marker == (first == reply.begin() + MarkerSearchLength ? -1 : first - reply.begin()));
  if (marker < 0) return 0;

  const int32_t pos = marker + 2;
  const uint8_t* payload = reply.data() + pos;
  const auto inputsBefore = form.NumInputs;
  const auto outputsBefore = form.NumOutputs;
  switch (query) {
    case MainInfo:
      ApplyMainInfo(pos);
      FUZZ_CHECK(std::memcmp(&form.MatrixInfo, payload, sizeof form.MatrixInfo) == 0);
      FUZZ_CHECK((form.NumInputs == inputsBefore && form.NumOutputs == outputsBefore) ||
                 (form.NumInputs == form.NumOutputs && (form.NumOutputs == 8 || form.NumOutputs == 16)));
      break;
    case OutputStatus:
      StoreOutputStatus(pos);
      FUZZ_CHECK(std::memcmp(form.RouteTable.data(), payload, 2 * static_cast<size_t>(outputs)) == 0);
      break;
    case PrevOutputStatus:
      StorePrevOutputStatus(pos);
      FUZZ_CHECK(std::memcmp(form.CommittedInput.data(), payload, static_cast<size_t>(outputs)) == 0);
      break;
    case GroupStatus:
      StoreGroupStatus(pos);
      FUZZ_CHECK(std::memcmp(&form.Grouping, payload, sizeof(GroupingRecord)) == 0);
      break;
    case PresetStatus:
      StorePresetRecord(pos, preset);
      if (preset < MaxPresets) FUZZ_CHECK(std::memcmp(&form.Presets[preset], payload, sizeof(PresetRecord)) == 0);
      break;
    default:
      StorePresetGroupBlock(pos, preset);
      if (preset < MaxPresets)
        FUZZ_CHECK(std::memcmp(&form.PresetGrouping[preset], payload, sizeof(GroupingRecord)) == 0);
      break;
  }
  return 0;
}
