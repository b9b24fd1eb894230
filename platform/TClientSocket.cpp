#include "TClientSocket.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "Application.h"
#include "Clock.h"

TClientSocket::TClientSocket(QObject* parent) : QObject(parent), socket(new QTcpSocket(this)) {
  connect(socket, &QTcpSocket::stateChanged, this, &TClientSocket::onStateChanged);
  connect(socket, &QTcpSocket::readyRead, this, [this] { Deliver([this] { emit Read(this); }); });
  connect(socket, &QTcpSocket::errorOccurred, this, &TClientSocket::onError);
}

bool TClientSocket::Active() const { return socket->state() == QAbstractSocket::ConnectedState; }

void TClientSocket::Open() {
  if (socket->state() != QAbstractSocket::UnconnectedState) Close();
  ++attempt;
  const QHostAddress host(Address.trimmed());
  if (host.isNull()) {
    // Never resolve names: a mistyped address fails here instead of reaching out.
    RaiseError(eeLookup, static_cast<int>(QAbstractSocket::HostNotFoundError));
    return;
  }
  socket->connectToHost(host, static_cast<quint16>(Port));
}

void TClientSocket::Close() {
  ++attempt;
  socket->abort();
}

int TClientSocket::SendText(const QByteArray& text) { return SendBuf(text.constData(), static_cast<int>(text.size())); }

int TClientSocket::SendBuf(const char* data, int count) {
  if (!Active() || count < 0) return -1;
  const auto n = static_cast<int>(socket->write(data, count));
  if (ClientType == ctBlocking) {
    socket->flush();
  } else {
    // The bytes leave now, as a non-blocking send hands them to the system,
    // not at the next turn of the message loop; what the system then tells of
    // the connection still comes through the message loop.
    ++streamWaits;
    socket->flush();
    --streamWaits;
  }
  return n;
}

int TClientSocket::ReceiveLength() const { return static_cast<int>(socket->bytesAvailable()); }

int TClientSocket::ReceiveBuf(char* data, int count) {
  if (count <= 0) return 0;
  const auto n = socket->read(data, count);
  return n < 0 ? 0 : static_cast<int>(n);
}

void TClientSocket::DiscardReceived() {
  constexpr int MaxPasses = 64;
  ++streamWaits;
  socket->readAll();
  for (int pass = 0; pass < MaxPasses && Active() && socket->waitForReadyRead(0); ++pass) socket->readAll();
  --streamWaits;
}

template <typename Emit>
void TClientSocket::Deliver(Emit emitEvent) {
  if (streamWaits > 0)
    QMetaObject::invokeMethod(this, emitEvent, Qt::QueuedConnection);
  else
    emitEvent();
}

void TClientSocket::onStateChanged() {
  const auto state = socket->state();
  const bool connected = state == QAbstractSocket::ConnectedState;
  if (state == QAbstractSocket::HostLookupState) {
    emit Lookup(this);
  } else if (state == QAbstractSocket::ConnectingState) {
    emit Connecting(this);
  } else if (connected && !wasConnected) {
    wasConnected = true;
    ++connections;
    emit Connect(this);
  } else if (!connected && wasConnected) {
    wasConnected = false;
    Deliver([this] { emit Disconnect(this); });
  }
}

void TClientSocket::onError() {
  const auto error = socket->error();
  // A timeout is no data, and the far end closing is a disconnect, not an error.
  if (error == QAbstractSocket::SocketTimeoutError || error == QAbstractSocket::RemoteHostClosedError) return;
  const int event = streamWaits > 0 ? eeReceive : wasConnected ? eeGeneral : eeConnect;
  const int code = static_cast<int>(error) + 1;
  RaiseError(event, code);
}

void TClientSocket::RaiseError(int errorEvent, int errorCode) {
  const int of = attempt;
  QMetaObject::invokeMethod(
      this,
      [this, of, errorEvent, errorCode] {
        if (of != attempt) return;
        int code = errorCode;
        emit Error(this, errorEvent, code);
        if (code != 0) Application::ShowException(QStringLiteral("Socket Error # %1").arg(code));
      },
      Qt::QueuedConnection);
}

bool TClientSocket::WaitForMore(int realMs) {
  if (!Active()) return false;
  ++streamWaits;
  // Data that comes inside the call emits readyRead there; it stays in the
  // socket for the reads that follow.
  const bool more = socket->waitForReadyRead(realMs);
  --streamWaits;
  return more;
}
