/*
 * Defines the client socket over a simulated far unit whose state sits in one file-level
 * Connection that every socket shares. The constructor makes the newest socket the one Say reaches
 * and resets the link, keeping only the chosen answer. Open records a dial and then either queues
 * a connect, queues a refusal error or leaves the connect waiting, as the answer says. Say appends
 * bytes and queues one read event. Each queued callback carries the attempt or connection count it
 * was made under, and does nothing once a Close, Open or reconnect has changed that count.
 */
#include "FarUnit.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <algorithm>
#include <cstring>
#include <utility>

#include "Application.h"
#include "TClientSocket.h"

namespace {

struct Connection {
  FarUnit::Answer answer = FarUnit::Answer::Refuse;
  std::vector<FarUnit::Dial> dials;
  bool connecting = false;
  bool up = false;
  QByteArray received;  // waiting to be read
  int readsPending = 0;
};
Connection Link;
// The program's one client socket.
TClientSocket* Socket = nullptr;

}  // namespace

namespace FarUnit {

void SetAnswer(Answer answer) { Link.answer = answer; }

std::vector<Dial> TakeDials() { return std::exchange(Link.dials, {}); }

bool Say(const QByteArray& bytes) {
  if (!Socket || !Link.up) return false;
  Link.received += bytes;
  ++Link.readsPending;
  // Capturing the connection count drops a read told on an earlier connection after a reconnect;
  // the pending count still falls, so ReadsPending reaches zero either way.
  QMetaObject::invokeMethod(
      Socket,
      [of = Socket->ConnectionCount()] {
        --Link.readsPending;
        if (Link.up && Socket->ConnectionCount() == of) emit Socket->Read(Socket);
      },
      Qt::QueuedConnection);
  return true;
}

int ReadsPending() { return Link.readsPending; }

}  // namespace FarUnit

// ---- The client socket, over the far unit ----

TClientSocket::TClientSocket(QObject* parent) : QObject(parent), socket(nullptr) {
  Socket = this;
  // The answer survives the reset, so a SetAnswer made before the socket exists still holds.
  const FarUnit::Answer answer = Link.answer;
  Link = Connection{};
  Link.answer = answer;
}

bool TClientSocket::Active() const { return Link.up; }

void TClientSocket::Open() {
  // Closing first raises attempt, so a connect still queued from the earlier Open is dropped, and
  // Disconnect is emitted if the link was up.
  if (Link.connecting || Link.up) Close();
  ++attempt;
  // The dial is recorded before the address check, so TakeDials also lists connects that end in a
  // lookup error.
  Link.dials.push_back({Address, Port});
  if (QHostAddress(Address.trimmed()).isNull()) {
    RaiseError(eeLookup, static_cast<int>(QAbstractSocket::HostNotFoundError));
    return;
  }
  Link.connecting = true;
  switch (Link.answer) {
    // Up only when the message loop runs the queued callback, never inside Open.
    case FarUnit::Answer::Accept:
      QMetaObject::invokeMethod(
          this,
          [this, of = attempt] {
            if (of != attempt) return;
            Link.connecting = false;
            Link.up = true;
            wasConnected = true;
            ++connections;
            emit Connect(this);
          },
          Qt::QueuedConnection);
      break;
    case FarUnit::Answer::Refuse:
      Link.connecting = false;
      RaiseError(eeConnect, static_cast<int>(QAbstractSocket::ConnectionRefusedError) + 1);
      break;
    // Connecting stays true with nothing queued; only a Close or another Open ends it.
    case FarUnit::Answer::Silent: break;
  }
}

void TClientSocket::Close() {
  // Raising attempt here makes any connect or error queued before the close return without effect.
  ++attempt;
  Link.connecting = false;
  Link.received.clear();
  if (!Link.up) return;
  Link.up = false;
  wasConnected = false;
  emit Disconnect(this);
}

void TClientSocket::RaiseError(int errorEvent, int errorCode) {
  QMetaObject::invokeMethod(
      this,
      [this, of = attempt, errorEvent, errorCode] {
        if (of != attempt) return;
        int code = errorCode;
        emit Error(this, errorEvent, code);
        // The exception dialog follows only when the code is still nonzero after Error has been
        // emitted.
        if (code != 0) Application::ShowException(QStringLiteral("Socket Error # %1").arg(code));
      },
      Qt::QueuedConnection);
}

int TClientSocket::SendText(const QByteArray& text) { return SendBuf(text.constData(), static_cast<int>(text.size())); }

// The unit takes whatever is sent and answers nothing.
int TClientSocket::SendBuf(const char*, int count) { return Link.up && count >= 0 ? count : -1; }

int TClientSocket::ReceiveLength() const { return static_cast<int>(Link.received.size()); }

int TClientSocket::ReceiveBuf(char* data, int count) {
  if (count <= 0) return 0;
  // At most what waits: with 5 bytes waiting and count 3, it returns 3 and leaves 2.
  const auto n = std::min<qsizetype>(count, Link.received.size());
  std::memcpy(data, Link.received.constData(), static_cast<size_t>(n));
  Link.received.remove(0, n);
  return static_cast<int>(n);
}

void TClientSocket::DiscardReceived() { Link.received.clear(); }

// What the unit says is in the socket at once: a wait brings no more.
bool TClientSocket::WaitForMore(int) { return false; }
