#include "link/Comportunit.h"

#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Application.h"
#include "Dialogs.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "TTimer.h"
#include "link/LinkWindow.h"
#include "link/Socketunit.h"

namespace {

constexpr int32_t NormalTicks = 80;
constexpr int32_t ProbeTicks = 10;
constexpr int32_t ResetTicks = 810;

struct SerialLinkData {
  int32_t PromptTimeoutTicks = NormalTicks;
  bool SerialConnected = false;
  int32_t LastResult = 0;
  bool CommandGivenUp = false;
};

SerialLinkData SerialLink;

// The shared command buffer, as this unit writes it.
const std::span<char, CommandBufferSize> CommandBuffer = CommandBytes();

enum class OverTcp { Reply, NoWait };

TApdComPort* Port() { return LinkComPort(); }

// Hands the command buffer to the link in use. A command that did not reach
// the switcher over TCP is given up, and the operator is told.
void SendFormatted(OverTcp tcp) {
  SerialLink.CommandGivenUp = false;
  if (SerialLink.SerialConnected) {
    SendCommandSerial();
    return;
  }
  const bool reached = tcp == OverTcp::Reply ? SendCommandTcpAwait() : SendCommandTcp();
  if (reached) return;
  SerialLink.CommandGivenUp = true;
  Dialogs::ShowMessage(SocketErrorText(TClientSocket::eeSend));
}

__attribute__((format(printf, 1, 0))) void FormatCommandList(const char* format, va_list args) {
  std::vsnprintf(CommandBuffer.data(), CommandBuffer.size(), format, args);
}

// The path every encoder takes; with no link in use nothing is sent. A printf
// function, so the compiler checks each encoder's format against its values.
__attribute__((format(printf, 2, 3))) void SendCommand(OverTcp tcp, const char* format, ...) {
  SerialLink.CommandGivenUp = false;
  if (!IsLinkInUse()) return;
  va_list args;
  va_start(args, format);
  FormatCommandList(format, args);
  va_end(args);
  SendFormatted(tcp);
}

// The reset commands wait long for their prompt, and only they.
void SendResetCommand(const char* text) {
  if (SerialLink.SerialConnected) SerialLink.PromptTimeoutTicks = ResetTicks;
  SendCommand(OverTcp::NoWait, "%s", text);
  SerialLink.PromptTimeoutTicks = NormalTicks;
}

// Closes or opens the port and waits, pumping, for its event or the
// watchdog, which bounds the wait.
void WaitForPortState(bool open) {
  SetReplyTimedOut(false);
  LinkWatchdog()->setEnabled(true);
  Application::PumpUntil([open] { return IsPortOpenReported() == open || IsReplyTimedOut(); });
  LinkWatchdog()->setEnabled(false);
}

QString PortNote(int32_t port, const char* tail) {
  return QStringLiteral("Note: COM Port #") + QString::number(port) + QString::fromLatin1(tail);
}

// Opens port n and probes it. In a recovery (inRecovery) a port that hung up
// and has not been opened since, or that hangs up during the probe, gets no
// note: the recovery's own box follows, and no other program holds the port.
int32_t ProbeComPort(int32_t port, bool inRecovery) {
  TApdComPort* com = Port();
  const bool afterHangUp = inRecovery && com->DeviceLost();
  ShowPortsInUse = false;
  if (!com->Open() && !IsPortAvailable(port)) return ProbeNotAvailable;

  if (com->Open()) {
    com->setOpen(false);
    WaitForPortState(false);
  }
  com->setComNumber(port);
  // A close that was never confirmed leaves the port as it is.
  if (!IsPortOpenReported()) {
    if (!com->setOpen(true)) {
      if (!afterHangUp) Dialogs::ShowMessage(PortNote(port, " is not responding/being used by another application."));
      return ProbeCannotOpen;
    }
    WaitForPortState(true);
  }

  bool answered = SendAndAwaitPrompt("\r");
  if (!answered) answered = SendAndAwaitPrompt("\r");
  if (!answered && com->DeviceLost()) {
    if (!inRecovery) Dialogs::ShowMessage(PortNote(port, " is not responding."));
    return ProbeError;
  }
  return answered ? 0 : ProbeNoPrompt;
}

// The recovery's probe of the port in use, at the search's short wait, with
// the OK/Cancel box while it fails (and first, when askFirst). True when the
// port answered; false when the operator gave up.
bool ReprobeUntilAnswered(bool askFirst) {
  SerialLink.PromptTimeoutTicks = ProbeTicks;
  SerialLink.LastResult = ProbeComPort(Port()->ComNumber(), true);
  bool ask = SerialLink.LastResult < 0 || askFirst;
  while (ask) {
    const Dialogs::Answer answer = Dialogs::MessageBox(
        LinkBoxOwner(),
        QStringLiteral("Error! COM Port communication with Vextral has failed. Please check           the RS-232 "
                       "cable. Click OK to retry. Click Cancel to FAIL communications."),
        QStringLiteral("COM Port error"), Dialogs::Buttons::OkCancel);
    if (answer != Dialogs::Answer::Ok) {
      SerialLink.PromptTimeoutTicks = NormalTicks;
      return false;
    }
    SerialLink.LastResult = ProbeComPort(Port()->ComNumber(), true);
    ask = SerialLink.LastResult < 0;
  }
  SerialLink.PromptTimeoutTicks = NormalTicks;
  return true;
}

}  // namespace

// ---- Encoders ----

void SendIpConfig(int32_t a, int32_t b, int32_t c, int32_t d) {
  FormatCommand("IPCONFIG %d %d %d %d\r", a, b, c, d);
  SerialLink.CommandGivenUp = false;
  if (IsLinkInUse()) SendFormatted(OverTcp::NoWait);
}
void SendRouteTemp(int32_t output, int32_t input) {
  SendCommand(OverTcp::Reply, "RTEMP %d %d\r", output + 1, input + 1);
}
void SendTake() { SendCommand(OverTcp::Reply, "TAKE 1\r"); }
void SendCancelTake() { SendCommand(OverTcp::Reply, "TAKE 0\r"); }
void SendReclock(int32_t output, int32_t on) { SendCommand(OverTcp::Reply, "RCLOCK %d %d\r", output + 1, on); }
void SendVIState(int32_t on) { SendCommand(OverTcp::Reply, "VISTATE %d\r", on); }
void SendFrontPanelLock(int32_t on) { SendCommand(OverTcp::Reply, "FPLOCK %d\r", on); }
void SendSystemSave() { SendCommand(OverTcp::NoWait, "UPSYS\r"); }
void SendSystemRecall() { SendCommand(OverTcp::Reply, "RSYS\r"); }
void SendResetToSaved() { SendResetCommand("RESETVX R\r"); }
void SendFactoryReset() { SendResetCommand("RESETVX F\r"); }
void SendClearAll() { SendCommand(OverTcp::Reply, "CLEAR\r"); }
void SendRecallPreset(int32_t preset, int32_t mode) { SendCommand(OverTcp::NoWait, "RPRST %d %d\r", preset + 1, mode); }
void SendSavePreset(int32_t preset) { SendCommand(OverTcp::NoWait, "PRST %d\r", preset + 1); }
void SendGroupClear(int32_t group) { SendCommand(OverTcp::Reply, "GCLEAR %d\r", group + 1); }
void SendGroupAdd(int32_t group, int32_t output, int32_t input) {
  SendCommand(OverTcp::Reply, "GADD %d %d %d\r", group + 1, output + 1, input + 1);
}
void SendGroupDelete(int32_t group, int32_t output, int32_t input) {
  SendCommand(OverTcp::Reply, "GDEL %d %d %d\r", group + 1, output + 1, input + 1);
}

// ---- Serial operations ----

int32_t OpenAndProbeComPort(int32_t port) { return ProbeComPort(port, false); }

int32_t FindSerialDevice(int32_t port) {
  EnableWindowPages(false);
  Application::HourglassCursor();
  SerialLink.PromptTimeoutTicks = ProbeTicks;

  bool found = false;
  if (port != 0) {
    SerialLink.LastResult = OpenAndProbeComPort(port);
    found = SerialLink.LastResult == 0;
  } else {
    for (int32_t n = 1; n <= 4 && !found; ++n) {
      SerialLink.LastResult = OpenAndProbeComPort(n);
      found = SerialLink.LastResult == 0;
    }
  }

  int32_t result = 1;
  if (found) {
    const QString number = QString::number(Port()->ComNumber());
    ShowLinkStatus(QStringLiteral("Established communication with Vextral on Com ") + number);
    ShowComNumber(number);
  } else {
    Port()->setOpen(false);
    ShowComNumber(QStringLiteral("None"));
    result = -1;
  }
  SerialLink.PromptTimeoutTicks = NormalTicks;
  Application::ArrowCursor();
  EnableWindowPages(true);
  return result;
}

void WriteSerial(const char* text) {
  TApdComPort* com = Port();
  if (!com->Open()) return;
  const size_t length = std::strlen(text);
  if (length < com->OutBuffFree())
    com->PutString(QByteArray(text, static_cast<qsizetype>(length)));
  else
    Dialogs::ShowMessage(
        QStringLiteral("Error! RS-232 communication port output buffer overflow. Please resend command."));
}

bool SendAndAwaitPrompt(const char* text) {
  TApdComPort* com = Port();
  // A closed port drops the text: that is no answer, whether the port hung
  // up or a recovery could not open it again.
  if (!com->Open()) return false;
  const BusyHold busy;
  com->FlushInBuffer();
  ShowLinkStatus(QStringLiteral("Sending command...."));
  WriteSerial(text);
  EnableWindowPages(false);
  const bool prompt = com->WaitForString(QByteArray(1, AppPrompt()), SerialLink.PromptTimeoutTicks, false, false);
  ShowLinkStatus(QString());
  EnableWindowPages(true);
  return prompt;
}

void SendCommandSerial() {
  const bool setCursor = !Application::IsHourglassCursor();
  if (setCursor) Application::HourglassCursor();
  SerialLink.LastResult = SendAndAwaitPrompt(CommandBuffer.data()) ? 1 : 0;
  for (int retry = 0; retry < 2 && SerialLink.LastResult == 0; ++retry)
    SerialLink.LastResult = SendAndAwaitPrompt("\r") ? 1 : 0;
  if (SerialLink.LastResult == 0) RecoverSerialLink();
  SerialLink.CommandGivenUp = SerialLink.LastResult != 1;
  if (setCursor) Application::ArrowCursor();
}

// Re-probes the port and sends the command again until it is answered or
// the operator gives up. After a pass whose re-probe answered but whose
// command again got no prompt, the box comes again, so a switcher that
// answers only the bare carriage return cannot keep this going without end.
void RecoverSerialLink() {
  SerialLink.LastResult = 0;
  bool commandUnanswered = false;
  while (SerialLink.LastResult == 0) {
    if (!ReprobeUntilAnswered(commandUnanswered)) return;
    SerialLink.LastResult = SendAndAwaitPrompt(CommandBuffer.data()) ? 1 : 0;
    commandUnanswered = true;
  }
}

void QuerySerial() {
  TApdComPort* com = Port();
  // A port that closed under the link in use (the switcher hung up, or a
  // recovery could not open it again) is probed and opened again first, as
  // for a command; Cancel in the recovery's box gives the query up.
  if (!com->Open() && SerialLink.SerialConnected && !ReprobeUntilAnswered(false)) {
    SetReplyTimedOut(true);
    SetQueryEnd(QueryEnd::LinkLostTold);
    return;
  }
  if (!com->Open()) {
    SetReplyTimedOut(true);
    SetQueryEnd(QueryEnd::LinkLost);
    return;
  }
  SetReplyTimedOut(false);
  SetConnectTimedOut(false);
  SetReplyLength(0);
  // The whole buffer, not only its first byte: a short reply must not find
  // its marker or payload among the bytes of an earlier, longer one.
  const auto reply = ReplyBytes();
  std::fill(reply.begin(), reply.end(), uint8_t{0});
  SetReceiving(true);
  com->FlushInBuffer();
  LinkWatchdog()->setEnabled(true);
  WriteSerial(CommandBuffer.data());
  // A port that closes meanwhile (a hang-up) ends the wait as failed.
  Application::PumpUntil([com] { return !IsReceiving() || IsReplyTimedOut() || !com->Open(); });
  if (IsReceiving() && !IsReplyTimedOut()) {
    SetReceiving(false);
    SetReplyTimedOut(true);
  }
  LinkWatchdog()->setEnabled(false);
  // Only the watchdog sets the connect flag, after its box.
  if (!IsReplyTimedOut())
    SetQueryEnd(QueryEnd::ReplyCame);
  else
    SetQueryEnd(IsConnectTimedOut() ? QueryEnd::LinkLostTold : QueryEnd::LinkLost);
}

// ---- Link state ----

void ResetSerialLinkData() { SerialLink = SerialLinkData{}; }

bool IsSerialConnected() { return SerialLink.SerialConnected; }

// The link the commands take: serial while that link is in use, else TCP
// while it is up or since the switcher closed it. Only with neither (no
// link made yet, or given up by the operator) do commands go nowhere unsaid.
bool IsLinkInUse() { return SerialLink.SerialConnected || IsEthernetConnected() || IsEthernetLinkLost(); }

void SetSerialConnected(bool on) {
  SerialLink.SerialConnected = on;
  ShowLineLights(on);
}

// ---- Shared with the link's other units ----

void FormatCommand(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatCommandList(format, args);
  va_end(args);
}

int32_t PromptTimeout() { return SerialLink.PromptTimeoutTicks; }
int32_t LastSerialResult() { return SerialLink.LastResult; }
bool LastCommandGivenUp() { return SerialLink.CommandGivenUp; }
