#include "Socketunit.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>

#include "Application.h"
#include "Clock.h"
#include "Comportunit.h"
#include "MatrixMainUnit.h"
#include "Readparsestatusunit.h"
#include "TClientSocket.h"

namespace {

constexpr int ShortReplyBytes = 20;
// However the reply trickles in, its collection ends this long after the
// query went out: the data wait and one read of a silent switcher.
constexpr int64_t CollectionBoundMs = 2 * TcpStreamTimeoutMs;

std::array<std::array<char, TcpChunkSize>, TcpChunkCount> TcpChunkBuffers{};

TClientSocket* Socket() { return MatrixForm->ClientSocket1; }

// Sends text on a fresh exchange. What an earlier exchange left unread (the
// late end of a reply) is dropped first, as the serial side flushes its
// input before each command, so it cannot pass for this exchange's reply.
void SendOnSocket(TClientSocket* socket, const char* text) {
  socket->DiscardReceived();
  socket->SendText(QByteArray(text));
}

// Reads chunk after chunk until the prompt ends the reply, a read brings
// nothing, the reply would outgrow the reply buffer or its time runs out.
// Returns the number of chunks filled; complete tells whether the prompt came.
int CollectReply(TWinSocketStream& stream, std::array<int32_t, TcpChunkCount>& lengths, bool& complete) {
  const int64_t deadline = Clock::NowMs() + CollectionBoundMs;
  const char prompt = AppPrompt();
  const int32_t minIndex = QueryPayloadSize();
  int32_t counted = 0;
  int32_t received = 0;
  int chunk = 0;
  complete = false;
  while (!complete && chunk < TcpChunkCount && received < ReplyBufferSize) {
    const int64_t left = deadline - Clock::NowMs();
    if (left <= 0 || !stream.WaitForData(static_cast<int>(std::min<int64_t>(left, TcpStreamTimeoutMs)))) break;
    char* bytes = TcpChunkBuffers[static_cast<size_t>(chunk)].data();
    const int n = stream.Read(bytes, TcpChunkSize);
    if (n <= 0) break;
    lengths[static_cast<size_t>(chunk)] = n;
    received += n;
    ++chunk;
    for (int k = 0; k < n && !complete; ++k) {
      if (bytes[k] == prompt && counted >= minIndex)
        complete = true;
      else
        ++counted;
    }
  }
  return chunk;
}

}  // namespace

bool TcpSendAwaitReply(const char* text) {
  TcpChunkBuffers[0].fill(0);
  TClientSocket* socket = Socket();
  if (!socket->Active()) return false;
  TWinSocketStream stream(*socket, TcpStreamTimeoutMs);
  SendOnSocket(socket, text);
  bool replied = false;
  if (stream.WaitForData(TcpStreamTimeoutMs)) replied = stream.Read(TcpChunkBuffers[0].data(), ShortReplyBytes) > 0;
  return replied;
}

void SendCommandTcpAwait() {
  const bool setCursor = !Application::IsHourglassCursor();
  if (setCursor) Application::HourglassCursor();
  TcpSendAwaitReply(CommandText());
  if (setCursor) Application::ArrowCursor();
}

void SendCommandTcp() {
  TClientSocket* socket = Socket();
  if (socket->Active()) SendOnSocket(socket, CommandText());
}

void QueryTcp() {
  SetReplyTimedOut(false);
  TClientSocket* socket = Socket();
  if (!socket->Active()) {
    SetReplyTimedOut(true);
    return;
  }
  const auto reply = ReplyBytes();
  std::fill(reply.begin(), reply.end(), uint8_t{0});
  std::array<int32_t, TcpChunkCount> lengths{};
  for (auto& chunk : TcpChunkBuffers) chunk.fill(0);

  Application::ProcessMessages();
  Sleep(TcpQueryPauseMs);

  bool complete = false;
  int chunks = 0;
  {
    TWinSocketStream stream(*socket, TcpStreamTimeoutMs);
    SendOnSocket(socket, CommandText());
    chunks = CollectReply(stream, lengths, complete);
  }
  if (!complete) return;
  // Only bytes after the prompt can pass the end of the reply buffer.
  size_t at = 0;
  for (int c = 0; c < chunks && at < reply.size(); ++c) {
    const size_t n = std::min(static_cast<size_t>(lengths[static_cast<size_t>(c)]), reply.size() - at);
    std::memcpy(reply.data() + at, TcpChunkBuffers[static_cast<size_t>(c)].data(), n);
    at += n;
  }
}
