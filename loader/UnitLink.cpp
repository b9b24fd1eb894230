// The unit link: sending, prompt waits, reply collection and the watchdog.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Application.h"
#include "ClientSocketUnit.h"
#include "Clock.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "Progress.h"
#include "ReplyCollection.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "TTimer.h"

namespace {

// Over RS-232 a reply wait ends on its own after this long, well before the
// watchdog: a reply without its prompt is kept as it came.
constexpr int64_t SerialReplyWaitMs = 6000;
// Over TCP a reply wait that gets no answer is ended by the watchdog. Its own
// bound lies this far beyond the watchdog's interval, on the same clock, so
// that the watchdog fires first however fast the clock runs, and the command
// that its reconnect sends again still has time for an answer.
constexpr int64_t ReplyWaitBeyondWatchdogMs = 6000;
constexpr int ProbeTicks = 125;
constexpr int TerminalChunkCapacity = 1024;

ReplyCollection::State Collection() {
  return {MainUnit.ReplyBuffer, MainUnit.ReplyLength, MainUnit.Receiving, MainUnit.PromptMinIndex};
}

}  // namespace

void TRomcasterForm::SetCommandBuffer(const QByteArray& text) {
  const auto n = std::min<size_t>(static_cast<size_t>(text.size()), CommandBuffer.size() - 1);
  std::memcpy(CommandBuffer.data(), text.constData(), n);
  CommandBuffer[n] = '\0';
  CommandLineEnd.clear();
}

void TRomcasterForm::SendString(const QByteArray& text) {
  if (ApdComPort1->Open()) {
    if (text.size() < ApdComPort1->OutBuffFree())
      ApdComPort1->PutString(text);
    else
      Dialogs::ShowMessage(QStringLiteral("Error! Communications Port Output Buffer Overflow"));
  } else if (ClientSocket1->Active()) {
    ClientSocket1->SendText(text);
  }
}

void TRomcasterForm::SendPendingCmd() {
  if (!ApdComPort1->Open() && !ClientSocket1->Active()) return;
  CommandLineEnd.clear();
  SendString(QByteArray(CommandBuffer.data()));
}

// The device is known gone as soon as the port has failed on it, before
// its hang-up has come through the message loop.
bool TRomcasterForm::SerialPortLost() const {
  return (SerialLinkLost && !ApdComPort1->Open()) || (ApdComPort1->Open() && ApdComPort1->DeviceLost());
}

bool TRomcasterForm::TcpLinkLost() const { return (EthernetLinkLost || TcpUpAtRunStart) && !ClientSocket1->Active(); }

bool TRomcasterForm::LinkLost() const { return SerialPortLost() || TcpLinkLost(); }

void TRomcasterForm::ReportLinkLost() {
  if (LinkLossReported) return;
  LinkLossReported = 1;
  Dialogs::ShowMessage(QStringLiteral("Error! Communications lost."));
}

void TRomcasterForm::SendCmdCollectReply() {
  const bool socketWasActive = ClientSocket1->Active();
  const bool portWasOpen = ApdComPort1->Open();
  if (!portWasOpen && !socketWasActive) return;
  MainUnit.Receiving = 0;
  MainUnit.ReplyTimedOut = 0;
  MainUnit.ReplyBuffer[0] = '\0';
  MainUnit.ReplyLength = 0;
  if (ApdComPort1->Open()) ApdComPort1->FlushInBuffer();
  CommandTimer->setEnabled(true);
  SendString(QByteArray(CommandBuffer.data()));
  Sleep(200);
  if (ApdComPort1->Open()) {
    // Drops what the unit has echoed of the command.
    ApdComPort1->FlushInBuffer();
    CommandLineEnd = "\r";
  } else {
    CommandLineEnd = "\r\n";
  }
  SendString(CommandLineEnd);
  MainUnit.Receiving = 1;
  const int64_t waitMs = portWasOpen ? SerialReplyWaitMs : CommandTimer->interval() + ReplyWaitBeyondWatchdogMs;
  const int64_t deadline = Clock::NowMs() + waitMs;
  // No reply can come through a link that has gone.
  const auto linkGone = [&] {
    return (socketWasActive && !ClientSocket1->Active()) || (portWasOpen && !ApdComPort1->Open());
  };
  Application::PumpUntil([&] { return !MainUnit.Receiving || MainUnit.ReplyTimedOut || linkGone(); }, deadline);
  if (MainUnit.Receiving && !MainUnit.ReplyTimedOut) {
    MainUnit.Receiving = 0;
    MainUnit.ReplyTimedOut = 1;
  }
  CommandTimer->setEnabled(false);
}

bool TRomcasterForm::SendCOMCmd_GetPrompt(const QByteArray& command) {
  if (ApdComPort1->Open()) {
    ApdComPort1->FlushInBuffer();
    SendString(command);
    const int ticks = MainUnit.ProbingPort == 1 ? ProbeTicks : MainUnit.PromptTimeoutTicks;
    const bool seen = ApdComPort1->WaitForString(QByteArray(1, MainUnit.ExpectedPrompt), ticks, true, false);
    ApdComPort1->FlushInBuffer();
    ApdComPort1->FlushOutBuffer();
    return seen;
  }
  // A run whose link has gone does not go on over another connection, and a
  // serial port that hung up is no reason to dial the dialog's address.
  if (LinkLost() || LostComPort != 0) return false;
  if (!ClientSocket1->Active() && ClientSocketForm) ClientSocketForm->ConnectButtonClick();
  if (!ClientSocket1->Active()) return false;
  SetCommandBuffer(command);
  MainUnit.PromptMinIndex = 0;
  SendCmdCollectReply();
  Sleep(500);
  const bool seen = !MainUnit.ReplyTimedOut;
  Application::ProcessMessages();
  return seen;
}

void TRomcasterForm::ApdComPort1TriggerAvail(int count) {
  // The terminal takes what this handler leaves of the bytes it is told of:
  // during an exchange every chunk of them is taken now, up to the prompt.
  for (int waiting = count; MainUnit.Receiving && waiting > 0; waiting = ApdComPort1->InBuffUsed()) {
    ReplyCollection::State state = Collection();
    std::array<char, ReplyCollection::Capacity> chunk{};
    const int got = ApdComPort1->GetBlock(chunk.data(), ReplyCollection::FitChunk(state, waiting));
    if (got <= 0) return;
    ReplyCollection::AddChunk(state, std::span(chunk).first(static_cast<size_t>(got)), MainUnit.AppPromptChar,
                              MainUnit.LoaderPromptChar);
  }
}

// The unit went away: the exchange or upload running now fails, and the
// script run stops after its line.
void TRomcasterForm::ApdComPort1HangUp() {
  SerialLinkLost = 1;
  LostComPort = ApdComPort1->ComNumber();
}

void TRomcasterForm::ClientSocket1Read() {
  // The socket tells of new bytes once: what a chunk leaves in it is taken
  // as further chunks now, not left to run into the next reply.
  for (int n = ClientSocket1->ReceiveLength(); n > 0; n = ClientSocket1->ReceiveLength()) {
    if (MainUnit.Receiving) {
      ReplyCollection::State state = Collection();
      std::array<char, ReplyCollection::Capacity> chunk{};
      n = ReplyCollection::FitChunk(state, n);
      n = ClientSocket1->Active() ? ClientSocket1->ReceiveBuf(chunk.data(), n) : 0;
      if (n <= 0) return;
      ReplyCollection::AddChunk(state, std::span(chunk).first(static_cast<size_t>(n)), MainUnit.ExpectedPrompt,
                                MainUnit.ExpectedPrompt);
      continue;
    }
    // Outside an exchange the unit's output goes to the terminal, in pieces
    // that fit its text buffer.
    std::array<char, TerminalChunkCapacity> text{};
    const int got = ClientSocket1->ReceiveBuf(text.data(), std::min(n, TerminalChunkCapacity - 1));
    if (got <= 0) return;
    // Each backspace erases the character before it as it comes, however
    // the bytes were split into reads.
    for (const char c : std::span(text).first(static_cast<size_t>(got))) {
      AdTerminal1->WriteChar(c);
      if (c == 8) AdTerminal1->WriteString(QByteArray(" \b"));
    }
  }
}

void TRomcasterForm::CommandTimerTimer() {
  CommandTimer->setEnabled(false);
  if (ClientSocket1->Active() && !MainUnit.EthernetRetried) {
    MainUnit.EthernetRetried = 1;
    ClientSocketTryAgain(this);
    return;
  }
  if (ProgressForm) ProgressForm->CancelRequested = 1;
  MessageText =
      QStringLiteral("Timeout error! Connection failure! Please check RS232/Ethernet connection. Exiting script.");
  Dialogs::ShowMessage(MessageText);
  MainUnit.ReplyTimedOut = 1;
  Application::ProcessMessages();
}
