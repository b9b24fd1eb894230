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

ComportData Comport;

namespace {

enum class OverTcp { Reply, NoWait };

TApdComPort* Port() { return LinkComPort(); }

// Hands the command buffer to the link in use. A command that did not reach
// the switcher over TCP is given up, and the operator is told.
void SendFormatted(OverTcp tcp) {
  Comport.CommandGivenUp = false;
  if (Comport.SerialConnected) {
    SendCommandSerial();
    return;
  }
  const bool reached = tcp == OverTcp::Reply ? SendCommandTcpAwait() : SendCommandTcp();
  if (reached) return;
  Comport.CommandGivenUp = true;
  Dialogs::ShowMessage(SocketErrorText(TClientSocket::eeSend));
}

__attribute__((format(printf, 1, 0))) void FormatCommandList(const char* format, va_list args) {
  std::vsnprintf(Link.CommandBuffer.data(), Link.CommandBuffer.size(), format, args);
}

// The path every encoder takes; with no link in use nothing is sent. A printf
// function, so the compiler checks each encoder's format against its values.
__attribute__((format(printf, 2, 3))) void SendCommand(OverTcp tcp, const char* format, ...) {
  Comport.CommandGivenUp = false;
  if (!IsLinkInUse()) return;
  va_list args;
  va_start(args, format);
  FormatCommandList(format, args);
  va_end(args);
  SendFormatted(tcp);
}

// The reset commands wait long for their prompt, and only they.
void SendResetCommand(const char* text) {
  if (Comport.SerialConnected) Comport.PromptTimeoutTicks = ResetPromptTicks;
  SendCommand(OverTcp::NoWait, "%s", text);
  Comport.PromptTimeoutTicks = NormalPromptTicks;
}

// Closes or opens the port and waits, pumping, for its event or the
// watchdog, which bounds the wait.
void WaitForPortState(bool open) {
  Link.ReplyTimedOut = false;
  LinkWatchdog()->setEnabled(true);
  Application::PumpUntil([open] { return IsPortOpenReported() == open || Link.ReplyTimedOut; });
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
  Comport.PromptTimeoutTicks = ProbePromptTicks;
  Comport.LastSerialResult = ProbeComPort(Port()->ComNumber(), true);
  bool ask = Comport.LastSerialResult < 0 || askFirst;
  while (ask) {
    const Dialogs::Answer answer = Dialogs::MessageBox(
        LinkBoxOwner(),
        QStringLiteral("Error! COM Port communication with Vextral has failed. Please check           the RS-232 "
                       "cable. Click OK to retry. Click Cancel to FAIL communications."),
        QStringLiteral("COM Port error"), Dialogs::Buttons::OkCancel);
    if (answer != Dialogs::Answer::Ok) {
      Comport.PromptTimeoutTicks = NormalPromptTicks;
      return false;
    }
    Comport.LastSerialResult = ProbeComPort(Port()->ComNumber(), true);
    ask = Comport.LastSerialResult < 0;
  }
  Comport.PromptTimeoutTicks = NormalPromptTicks;
  return true;
}

}  // namespace

// ---- Encoders ----

void SendIpConfig(int32_t a, int32_t b, int32_t c, int32_t d) {
  FormatCommand("IPCONFIG %d %d %d %d\r", a, b, c, d);
  Comport.CommandGivenUp = false;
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
  Comport.PromptTimeoutTicks = ProbePromptTicks;

  bool found = false;
  if (port != 0) {
    Comport.LastSerialResult = OpenAndProbeComPort(port);
    found = Comport.LastSerialResult == 0;
  } else {
    for (int32_t n = 1; n <= 4 && !found; ++n) {
      Comport.LastSerialResult = OpenAndProbeComPort(n);
      found = Comport.LastSerialResult == 0;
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
  Comport.PromptTimeoutTicks = NormalPromptTicks;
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
  const bool prompt = com->WaitForString(QByteArray(1, Link.AppPromptChar), Comport.PromptTimeoutTicks, false, false);
  ShowLinkStatus(QString());
  EnableWindowPages(true);
  return prompt;
}

void SendCommandSerial() {
  const bool setCursor = !Application::IsHourglassCursor();
  if (setCursor) Application::HourglassCursor();
  Comport.LastSerialResult = SendAndAwaitPrompt(Link.CommandBuffer.data()) ? 1 : 0;
  for (int retry = 0; retry < 2 && Comport.LastSerialResult == 0; ++retry)
    Comport.LastSerialResult = SendAndAwaitPrompt("\r") ? 1 : 0;
  if (Comport.LastSerialResult == 0) RecoverSerialLink();
  Comport.CommandGivenUp = Comport.LastSerialResult != 1;
  if (setCursor) Application::ArrowCursor();
}

// Re-probes the port and sends the command again until it is answered or
// the operator gives up. After a pass whose re-probe answered but whose
// command again got no prompt, the box comes again, so a switcher that
// answers only the bare carriage return cannot keep this going without end.
void RecoverSerialLink() {
  Comport.LastSerialResult = 0;
  bool commandUnanswered = false;
  while (Comport.LastSerialResult == 0) {
    if (!ReprobeUntilAnswered(commandUnanswered)) return;
    Comport.LastSerialResult = SendAndAwaitPrompt(Link.CommandBuffer.data()) ? 1 : 0;
    commandUnanswered = true;
  }
}

void QuerySerial() {
  TApdComPort* com = Port();
  // A port that closed under the link in use (the switcher hung up, or a
  // recovery could not open it again) is probed and opened again first, as
  // for a command; Cancel in the recovery's box gives the query up.
  if (!com->Open() && Comport.SerialConnected && !ReprobeUntilAnswered(false)) {
    Link.ReplyTimedOut = true;
    Link.LastQueryEnd = QueryEnd::LinkLostTold;
    return;
  }
  if (!com->Open()) {
    Link.ReplyTimedOut = true;
    Link.LastQueryEnd = QueryEnd::LinkLost;
    return;
  }
  Link.ReplyTimedOut = false;
  Link.ConnectTimedOut = false;
  Link.ReplyLength = 0;
  // The whole buffer, not only its first byte: a short reply must not find
  // its marker or payload among the bytes of an earlier, longer one.
  Link.ReplyBuffer.fill(0);
  Link.Receiving = true;
  com->FlushInBuffer();
  LinkWatchdog()->setEnabled(true);
  WriteSerial(Link.CommandBuffer.data());
  // A port that closes meanwhile (a hang-up) ends the wait as failed.
  Application::PumpUntil([com] { return !Link.Receiving || Link.ReplyTimedOut || !com->Open(); });
  if (Link.Receiving && !Link.ReplyTimedOut) {
    Link.Receiving = false;
    Link.ReplyTimedOut = true;
  }
  LinkWatchdog()->setEnabled(false);
  // Only the watchdog sets the connect flag, after its box.
  if (!Link.ReplyTimedOut)
    Link.LastQueryEnd = QueryEnd::ReplyCame;
  else
    Link.LastQueryEnd = Link.ConnectTimedOut ? QueryEnd::LinkLostTold : QueryEnd::LinkLost;
}

// ---- Link state ----

// The link the commands take: serial while that link is in use, else TCP
// while it is up or since the switcher closed it. Only with neither (no
// link made yet, or given up by the operator) do commands go nowhere unsaid.
bool IsLinkInUse() { return Comport.SerialConnected || IsEthernetConnected() || IsEthernetLinkLost(); }

void SetSerialConnected(bool on) {
  Comport.SerialConnected = on;
  ShowLineLights(on);
}

// ---- Shared with the link's other units ----

void FormatCommand(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatCommandList(format, args);
  va_end(args);
}
