#include "TClientSocket.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "Application.h"

TClientSocket::TClientSocket(QObject* parent) : QObject(parent), socket(new QTcpSocket(this)) {
  connect(socket, &QTcpSocket::stateChanged, this, &TClientSocket::onStateChanged);
  connect(socket, &QTcpSocket::readyRead, this, [this] { emit Read(this); });
  connect(socket, &QTcpSocket::errorOccurred, this, &TClientSocket::onError);
}

bool TClientSocket::Active() const { return socket->state() == QAbstractSocket::ConnectedState; }

void TClientSocket::Open() {
  if (socket->state() != QAbstractSocket::UnconnectedState) Close();
  ++attempt;
  const QHostAddress host(Address.trimmed());
  if (host.isNull()) {
    // Never resolve names: a mistyped address fails here instead of reaching out.
    ReportError(eeLookup, static_cast<int>(QAbstractSocket::HostNotFoundError));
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
  return static_cast<int>(socket->write(data, count));
}

int TClientSocket::ReceiveLength() const { return static_cast<int>(socket->bytesAvailable()); }

int TClientSocket::ReceiveBuf(char* data, int count) {
  if (count <= 0) return 0;
  const auto n = socket->read(data, count);
  return n < 0 ? 0 : static_cast<int>(n);
}

void TClientSocket::onStateChanged() {
  const bool connected = socket->state() == QAbstractSocket::ConnectedState;
  if (connected && !wasConnected) {
    wasConnected = true;
    ++connections;
    emit Connect(this);
  } else if (!connected && wasConnected) {
    wasConnected = false;
    emit Disconnect(this);
  }
}

void TClientSocket::onError() {
  const auto error = socket->error();
  // A timeout is no data, and the far end closing is a disconnect, not an error.
  if (error == QAbstractSocket::SocketTimeoutError || error == QAbstractSocket::RemoteHostClosedError) return;
  ReportError(wasConnected ? eeGeneral : eeConnect, static_cast<int>(error) + 1);
}

void TClientSocket::ReportError(int event, int code) {
  const int of = attempt;
  QMetaObject::invokeMethod(
      this,
      [this, of, event, code] {
        if (of != attempt) return;
        int left = code;
        emit Error(this, event, left);
        if (left != 0) Application::ShowException(QStringLiteral("Socket Error # %1").arg(left));
      },
      Qt::QueuedConnection);
}
