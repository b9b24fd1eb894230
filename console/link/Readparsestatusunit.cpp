// Status queries and the assembly of their replies.
#include "Readparsestatusunit.h"

#include <algorithm>
#include <cstring>

#include "Application.h"
#include "Clock.h"
#include "Comportunit.h"
#include "Dialogs.h"
#include "LinkWindow.h"
#include "MatrixMainUnit.h"
#include "Socketunit.h"
#include "TApdComPort.h"

namespace {

// Payload size of the query in progress: a prompt below it is data.
int32_t PromptMinIndex = 0;

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// Copies size bytes of the reply from pos; the reply buffer bounds every copy.
void CopyPayload(void* into, int32_t pos, int32_t size) {
  const auto reply = ReplyBytes();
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
  PromptMinIndex = payloadSize;
  if (MatrixForm->EthernetConnected)
    QueryTcp();
  else
    QuerySerial();
  if (IsReplyTimedOut()) return 0;

  const auto reply = ReplyBytes();
  const auto end = reply.begin() + MarkerSearchLength;
  const auto marker = std::find(reply.begin(), end, StatusDataMarker);
  if (marker == end) {
    ShowLinkStatus(QStringLiteral("Error parsing ") + QString::fromLatin1(word) + QStringLiteral(" message...."));
    Application::ProcessMessages();
    Sleep(100);
    if (std::strcmp(word, "MINFOVX") == 0) Application::ProcessMessages();
    return 0;
  }
  store(static_cast<int32_t>(marker - reply.begin()) + 2);
  return 1;
}

int32_t OutputCount() { return LoopBound(MatrixForm->NumOutputs, MaxOutputs); }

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
  Dialogs::MessageBox(MatrixForm, QString::fromLatin1(text),
                      QStringLiteral("Quorin Delvo - VX Control :Error reading from Vextral(s)"), Dialogs::Buttons::Ok);
}

}  // namespace

void ResetStatusQueryData() { PromptMinIndex = 0; }

// ---- Parsers: the payload replaces the record byte for byte ----

void ApplyMainInfo(int32_t pos) {
  TMatrixForm* form = MatrixForm;
  CopyPayload(&form->MatrixInfo, pos, sizeof form->MatrixInfo);
  ApplyModelCounts(form->MatrixInfo.ModelCode, form->NumInputs, form->NumOutputs);
  MaskToFlags(form->MatrixInfo.ReclockerMask, form->NumOutputs, form->ReclockerOn);
}

void StoreOutputStatus(int32_t pos) { CopyPayload(MatrixForm->RouteTable.data(), pos, 2 * OutputCount()); }

void StorePrevOutputStatus(int32_t pos) { CopyPayload(MatrixForm->CommittedInput.data(), pos, OutputCount()); }

void StoreGroupStatus(int32_t pos) { CopyPayload(&MatrixForm->Grouping, pos, sizeof(GroupingRecord)); }

void StorePresetRecord(int32_t pos, int32_t preset) {
  if (IsPresetIndex(preset)) CopyPayload(&MatrixForm->Presets[preset], pos, sizeof(PresetRecord));
}

void StorePresetGroupBlock(int32_t pos, int32_t preset) {
  if (IsPresetIndex(preset)) CopyPayload(&MatrixForm->PresetGrouping[preset], pos, sizeof(GroupingRecord));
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

int32_t ReadAllStatus() {
  SetProgressText(QStringLiteral("VX Control querying Vextral. Please wait...."));
  SetProgressDots("");
  ShowProgressWindow();
  if (!ReadMainInfo()) {
    HideProgressWindow();
    return -1;
  }
  SetProgressDots(".");
  if (!ReadOutputStatus())
    ShowReadError("VX Control unable to read Output Status. (NOTE: VX Control settings on Output will be invalid)");
  SetProgressDots("...");
  if (!ReadPrevOutputStatus())
    ShowReadError(
        "VX Control unable to read Prev Output Status. (NOTE: VX Control settings on Output will be invalid)");
  SetProgressDots("....");
  if (!ReadPresetStatus())
    ShowReadError("VX Control unable to read Preset Status. (NOTE: VX Control settings will be invalid)");
  SetProgressDots(".....");
  if (!ReadGroupStatus())
    ShowReadError("VX Control unable to read Grouping Status. (NOTE: VX Control settings on Grouping will be invalid)");
  SetProgressDots("......");
  if (!ReadPresetGroupStatus())
    ShowReadError("VX Control unable to read Preset Group Status. (NOTE: VX Control settings will be invalid)");
  HideProgressWindow();
  return 1;
}

int32_t QueryPayloadSize() { return PromptMinIndex; }

// ---- Serial reply assembly ----

// Collects a serial status reply. Bytes that would pass the end of the reply
// buffer are dropped; the watchdog then ends the query.
void TMatrixForm::ApdComPort1TriggerAvail(int Count) {
  if (!IsReceiving()) return;
  const auto reply = ReplyBytes();
  const int32_t start = std::clamp<int32_t>(ReplyLength, 0, ReplyBufferSize);
  const int32_t room = ReplyBufferSize - start;
  const int32_t got = ApdComPort1->GetBlock(reinterpret_cast<char*>(reply.data()) + start, std::min(Count, room));
  if (Count > room) {
    char sink[256];
    for (int32_t left = Count - room; left > 0;) {
      const int32_t n = ApdComPort1->GetBlock(sink, std::min<int32_t>(left, sizeof sink));
      if (n <= 0) break;
      left -= n;
    }
  }
  const char prompt = AppPrompt();
  for (int32_t p = start; p < start + got; ++p) {
    if (reply[p] == static_cast<uint8_t>(prompt) && p >= PromptMinIndex && p >= 2 && reply[p - 1] == LF &&
        reply[p - 2] == CR) {
      ReplyLength = 0;
      SetReceiving(false);
      return;
    }
    ReplyLength = p + 1;
  }
}
