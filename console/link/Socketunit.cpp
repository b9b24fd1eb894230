#include "link/Socketunit.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>

#include "Application.h"
#include "Clock.h"
#include "TClientSocket.h"
#include "link/LinkData.h"
#include "link/LinkWindow.h"

SocketData Socket;
SocketSettingsData SocketSettings;

namespace {

constexpr int ShortReplyBytes = 20;
// However the reply trickles in, its collection ends this long after the
// query went out: the data wait and one read of a silent switcher.
constexpr int64_t CollectionBoundMs = 2 * TcpStreamTimeoutMs;

// Sends text on a fresh exchange. What an earlier exchange left unread (the
// late end of a reply) is dropped first, as the serial side flushes its
// input before each command, so it cannot pass for this exchange's reply;
// that also finds a connection the far end has closed meanwhile. False when
// the text did not go out.
bool SendOnSocket(TClientSocket* socket, const char* text) {
  socket->DiscardReceived();
  return socket->SendText(QByteArray(text)) >= 0 && socket->Active();
}

// Reads until the prompt ends the reply, a read brings nothing, the reply
// would outgrow the reply buffer or its time runs out. However small the
// pieces in which the reply comes (a switcher whose network side forwards
// each byte of a slow serial line on its own), they fill the chunks in
// order, each up to its size, so the store holds a whole reply. True when
// the prompt came.
bool CollectReply(TWinSocketStream& stream, std::array<int32_t, TcpChunkCount>& lengths) {
  const int64_t deadline = Clock::NowMs() + CollectionBoundMs;
  const char prompt = Link.AppPromptChar;
  const int32_t minIndex = Link.PromptMinIndex;
  int32_t counted = 0;
  int32_t received = 0;
  size_t chunk = 0;
  bool complete = false;
  while (!complete && chunk < TcpChunkCount && received < ReplyBufferSize) {
    const int64_t left = deadline - Clock::NowMs();
    if (left <= 0 || !stream.WaitForData(static_cast<int>(std::min<int64_t>(left, TcpStreamTimeoutMs)))) break;
    int32_t& filled = lengths[chunk];
    char* bytes = Socket.TcpChunkBuffers[chunk].data() + filled;
    const int n = stream.Read(bytes, TcpChunkSize - filled);
    if (n <= 0) break;
    filled += n;
    received += n;
    if (filled == TcpChunkSize) ++chunk;
    for (int k = 0; k < n && !complete; ++k) {
      if (bytes[k] == prompt && counted >= minIndex)
        complete = true;
      else
        ++counted;
    }
  }
  return complete;
}

// An exchange left unanswered within its wait on a connection that is still
// up: the switcher has stopped, and the link is lost as if it had closed the
// connection. One that went away meanwhile is told by its own event.
void LoseSilentConnection() {
  if (LinkSocket()->Active()) DropSilentEthernetLink();
}

}  // namespace

bool TcpSendAwaitReply(const char* text) {
  Socket.TcpChunkBuffers[0].fill(0);
  TClientSocket* socket = LinkSocket();
  if (!socket->Active()) return false;
  TWinSocketStream stream(*socket, TcpStreamTimeoutMs);
  SendOnSocket(socket, text);
  bool replied = false;
  if (stream.WaitForData(TcpStreamTimeoutMs))
    replied = stream.Read(Socket.TcpChunkBuffers[0].data(), ShortReplyBytes) > 0;
  return replied;
}

bool SendCommandTcpAwait() {
  const bool setCursor = !Application::IsHourglassCursor();
  if (setCursor) Application::HourglassCursor();
  const bool replied = TcpSendAwaitReply(Link.CommandBuffer.data());
  if (setCursor) Application::ArrowCursor();
  // Unanswered, the command may never have been taken: nothing of it counts
  // as done, and the link is lost, as for a status query left unanswered.
  if (!replied) LoseSilentConnection();
  return replied;
}

bool SendCommandTcp() {
  TClientSocket* socket = LinkSocket();
  return socket->Active() && SendOnSocket(socket, Link.CommandBuffer.data());
}

QString SocketErrorText(int errorEvent) {
  switch (errorEvent) {
    case TClientSocket::eeSend: return QStringLiteral("Socket Send Error");
    case TClientSocket::eeReceive: return QStringLiteral("Socket Receive Error");
    // An address that cannot be used fails the connect as a cable would.
    case TClientSocket::eeConnect:
    case TClientSocket::eeLookup: return QStringLiteral("Socket Connection Error: Check Ethernet cable");
    case TClientSocket::eeDisconnect: return QStringLiteral("Socket Disconnect Error");
    default: return QStringLiteral("Socket General Error");
  }
}

void QueryTcp() {
  Link.ReplyTimedOut = false;
  // Until its prompt has come, the reply is lost with the link.
  Link.LastQueryEnd = QueryEnd::LinkLost;
  TClientSocket* socket = LinkSocket();
  if (!socket->Active()) {
    Link.ReplyTimedOut = true;
    return;
  }
  auto& reply = Link.ReplyBuffer;
  reply.fill(0);
  std::array<int32_t, TcpChunkCount> lengths{};
  for (auto& chunk : Socket.TcpChunkBuffers) chunk.fill(0);

  // The pause counts from before the messages run, so they take none of its time.
  const int64_t pauseEndUs = Clock::NowUs() + 1000 * TcpQueryPauseMs;
  Application::ProcessMessages();
  SleepUntil(pauseEndUs);

  bool complete = false;
  {
    TWinSocketStream stream(*socket, TcpStreamTimeoutMs);
    complete = SendOnSocket(socket, Link.CommandBuffer.data()) && CollectReply(stream, lengths);
  }
  if (!complete) {
    LoseSilentConnection();
    return;
  }
  Link.LastQueryEnd = QueryEnd::ReplyCame;
  // Only bytes after the prompt can pass the end of the reply buffer.
  size_t at = 0;
  for (size_t c = 0; c < Socket.TcpChunkBuffers.size() && at < reply.size(); ++c) {
    const size_t n = std::min(static_cast<size_t>(lengths[c]), reply.size() - at);
    std::memcpy(reply.data() + at, Socket.TcpChunkBuffers[c].data(), n);
    at += n;
  }
}
