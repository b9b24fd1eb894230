// Status queries and the assembly of their replies.
#include "link/Readparsestatusunit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "TApdComPort.h"
#include "link/Comportunit.h"
#include "link/LinkWindow.h"
#include "link/Socketunit.h"

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// Copies size bytes of the reply from pos; the reply buffer bounds every copy.
void CopyPayload(void* into, int32_t pos, int32_t size) {
  const auto& reply = Link.ReplyBuffer;
  if (pos < 0 || size <= 0 || pos + size > static_cast<int32_t>(reply.size())) return;
  std::memcpy(into, reply.data() + pos, static_cast<size_t>(size));
}

// One exchange: send the query, then find its marker and store the payload.
// preset is -1 for the queries without a number.
template <typename Store>
int32_t RunQuery(const char* word, int32_t preset, int32_t payloadSize, Store store) {
  if (preset < 0)
    FormatCommand("%s\r", word);
  else
    FormatCommand("%s %d\r", word, preset);
  Link.PromptMinIndex = payloadSize;
  if (IsEthernetConnected())
    QueryTcp();
  else
    QuerySerial();
  if (Link.ReplyTimedOut) return 0;

  const int32_t marker = FindStatusMarker(Link.ReplyBuffer);
  if (marker < 0) {
    ShowLinkStatus(QStringLiteral("Error parsing ") + QString::fromLatin1(word) + QStringLiteral(" message...."));
    Application::ProcessMessages();
    Sleep(100);
    if (std::strcmp(word, "MINFOVX") == 0) Application::ProcessMessages();
    return 0;
  }
  store(marker + 2);
  return 1;
}

int32_t OutputCount() { return LoopBound(WindowStatusRecords().NumOutputs, MaxOutputs); }

// The eight preset queries of one kind; progress(n) runs before preset n.
template <typename Store, typename Progress>
int32_t RunPresetQueries(const char* word, int32_t payloadSize, Store store, Progress progress) {
  for (int32_t n = 0; n < MaxPresets; ++n) {
    progress(n);
    if (!RunQuery(word, n, payloadSize, [&](int32_t pos) { store(pos, n); })) return 0;
  }
  return 1;
}

void ShowReadError(const char* text) {
  HideProgressWindow();
  Dialogs::MessageBox(LinkBoxOwner(), QString::fromLatin1(text),
                      QStringLiteral("Quorin Delvo - VX Control :Error reading from Vextral(s)"), Dialogs::Buttons::Ok);
}

// The queries after the main information, each with the progress dots shown
// before it and the box that tells of its failure.
struct ReadStep {
  const char* dots;
  int32_t (*query)();
  const char* failure;
};

const ReadStep LaterSteps[] = {
    {".", ReadOutputStatus,
     "VX Control unable to read Output Status. (NOTE: VX Control settings on Output will be invalid)"},
    {"...", ReadPrevOutputStatus,
     "VX Control unable to read Prev Output Status. (NOTE: VX Control settings on Output will be invalid)"},
    {"....", ReadPresetStatus, "VX Control unable to read Preset Status. (NOTE: VX Control settings will be invalid)"},
    {".....", ReadGroupStatus,
     "VX Control unable to read Grouping Status. (NOTE: VX Control settings on Grouping will be invalid)"},
    {"......", ReadPresetGroupStatus,
     "VX Control unable to read Preset Group Status. (NOTE: VX Control settings will be invalid)"},
};

}  // namespace

// ---- Parsers: the payload replaces the record byte for byte ----

void ApplyMainInfo(int32_t pos) {
  const StatusRecords state = WindowStatusRecords();
  CopyPayload(&state.MatrixInfo, pos, sizeof state.MatrixInfo);
  ApplyModelCounts(state.MatrixInfo.ModelCode, state.NumInputs, state.NumOutputs);
  MaskToFlags(state.MatrixInfo.ReclockerMask, state.NumOutputs, state.ReclockerOn);
}

void StoreOutputStatus(int32_t pos) { CopyPayload(WindowStatusRecords().RouteTable.data(), pos, 2 * OutputCount()); }

void StorePrevOutputStatus(int32_t pos) {
  CopyPayload(WindowStatusRecords().CommittedInput.data(), pos, OutputCount());
}

void StoreGroupStatus(int32_t pos) { CopyPayload(&WindowStatusRecords().Grouping, pos, sizeof(GroupingRecord)); }

void StorePresetRecord(int32_t pos, int32_t preset) {
  if (IsPresetIndex(preset)) CopyPayload(&WindowStatusRecords().Presets[preset], pos, sizeof(PresetRecord));
}

void StorePresetGroupBlock(int32_t pos, int32_t preset) {
  if (IsPresetIndex(preset)) CopyPayload(&WindowStatusRecords().PresetGrouping[preset], pos, sizeof(GroupingRecord));
}

// ---- The six queries ----

int32_t ReadMainInfo() { return RunQuery("MINFOVX", -1, sizeof(MatrixInfoRecord), ApplyMainInfo); }

int32_t ReadOutputStatus() { return RunQuery("OINFOVX", -1, 2 * OutputCount(), StoreOutputStatus); }

int32_t ReadPrevOutputStatus() { return RunQuery("OPINFOVX", -1, OutputCount(), StorePrevOutputStatus); }

int32_t ReadGroupStatus() { return RunQuery("GINFOVX", -1, sizeof(GroupingRecord), StoreGroupStatus); }

int32_t ReadPresetStatus() {
  return RunPresetQueries("PINFOVX", sizeof(PresetRecord), StorePresetRecord, [](int32_t) {});
}

int32_t ReadPresetGroupStatus() {
  return RunPresetQueries("PGINFOVX", sizeof(GroupingRecord), StorePresetGroupBlock, [](int32_t n) {
    if (n == 2) SetProgressDots(".......");
    if (n == 5) SetProgressDots("........");
  });
}

// A query whose reply could not be read is told of and the read goes on; one
// whose reply never came to its end has lost the link, and the read stops
// there: nothing more goes out, and its box is the only one (none when the
// watchdog or the recovery has told the operator already).
int32_t ReadAllStatus() {
  SetProgressText(QStringLiteral("VX Control querying Vextral. Please wait...."));
  SetProgressDots("");
  ShowProgressWindow();
  if (!ReadMainInfo()) {
    HideProgressWindow();
    return -1;
  }
  for (const ReadStep& step : LaterSteps) {
    SetProgressDots(step.dots);
    if (step.query()) continue;
    const QueryEnd end = Link.LastQueryEnd;
    if (end != QueryEnd::LinkLostTold) ShowReadError(step.failure);
    if (end != QueryEnd::ReplyCame) break;
  }
  HideProgressWindow();
  return 1;
}

// ---- Serial reply assembly ----

int32_t FindStatusMarker(std::span<const uint8_t> reply) {
  const auto searched = reply.first(std::min<size_t>(reply.size(), MarkerSearchLength));
  const auto marker = std::find(searched.begin(), searched.end(), StatusDataMarker);
  return marker == searched.end() ? -1 : static_cast<int32_t>(marker - searched.begin());
}

bool AssembleSerialReply(std::span<uint8_t> reply, int32_t& length, int32_t promptMin, char prompt,
                         std::span<const uint8_t> block) {
  const auto size = static_cast<int32_t>(reply.size());
  const int32_t start = std::clamp<int32_t>(length, 0, size);
  const auto taken = static_cast<int32_t>(std::min<size_t>(block.size(), static_cast<size_t>(size - start)));
  std::copy_n(block.begin(), taken, reply.begin() + start);
  length = start;
  for (int32_t p = start; p < start + taken; ++p) {
    if (reply[p] == static_cast<uint8_t>(prompt) && p >= promptMin && p >= 2 && reply[p - 1] == LF &&
        reply[p - 2] == CR) {
      length = 0;
      return true;
    }
    length = p + 1;
  }
  return false;
}

// Collects a serial status reply. Bytes that would pass the end of the reply
// buffer are dropped; the watchdog then ends the query.
void CollectSerialReply(int count) {
  if (!Link.Receiving) return;
  std::vector<uint8_t> block(static_cast<size_t>(std::max(count, 0)));
  const int got = LinkComPort()->GetBlock(reinterpret_cast<char*>(block.data()), static_cast<int>(block.size()));
  const bool complete = AssembleSerialReply(Link.ReplyBuffer, Link.ReplyLength, Link.PromptMinIndex, Link.AppPromptChar,
                                            std::span(block).first(static_cast<size_t>(std::max(got, 0))));
  if (complete) Link.Receiving = false;
}
