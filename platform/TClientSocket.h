#pragma once
// The TCP client socket. Open starts the connect, which completes later
// through the Connect or Error event, in either kind of use.
//
// Non-blocking use: received bytes wait in the socket until Read's handler
// takes them. Blocking use: each exchange wraps the socket in a
// TWinSocketStream, whose waits and reads block for at most its time-out;
// events that come meanwhile reach the program afterwards, through the
// message loop. Timeouts are not errors. Errors always arrive through the
// message loop, never from inside the socket's own work, so that a handler
// may close and open the socket again; an error of an attempt that has since
// been closed or replaced is dropped.
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

enum TClientType { ctNonBlocking, ctBlocking };

class TClientSocket : public QObject {
  Q_OBJECT
 public:
  // What the error event reports as its kind.
  enum ErrorEvent { eeGeneral = 0, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

  explicit TClientSocket(QObject* parent = nullptr);

  QString Address;  // an IPv4 or IPv6 address as text; host names are not looked up
  int Port = 0;
  int Tag = 0;
  TClientType ClientType = ctNonBlocking;

  // True from the connect event until the connection is closed, by either end.
  bool Active() const;
  // Starts a connect to Address:Port; a connect already running or up is closed first.
  void Open();
  // Closes the connection or the attempt at once.
  void Close();
  // Connections made so far: a new number means a new connection.
  int ConnectionCount() const { return connections; }

  // Hands the bytes to the socket; returns the count accepted (-1 when not
  // connected). They are on their way when this returns, as far as the
  // system takes them at once; the rest follows through the message loop.
  int SendText(const QByteArray& text);
  int SendBuf(const char* data, int count);

  // Bytes received and not yet read.
  int ReceiveLength() const;
  // Reads at most count bytes into data; returns the count read.
  int ReceiveBuf(char* data, int count);
  // Drops what has been received and not read, also what is still on its way
  // in the system's buffers; a far end that keeps sending cannot hold it.
  void DiscardReceived();

 signals:
  void Lookup(TClientSocket* socket);
  void Connecting(TClientSocket* socket);
  void Connect(TClientSocket* socket);
  void Disconnect(TClientSocket* socket);
  void Read(TClientSocket* socket);
  // A handler that leaves errorCode non-zero has the error shown by the application.
  void Error(TClientSocket* socket, int errorEvent, int& errorCode);

 private:
  friend class TWinSocketStream;

  void onStateChanged();
  void onError();
  // Reports the error of the current attempt through the message loop.
  void RaiseError(int errorEvent, int errorCode);
  // Emits at once, or through the message loop while a stream waits.
  template <typename Emit>
  void Deliver(Emit emitEvent);
  // Waits up to realMs for bytes beyond those already received.
  bool WaitForMore(int realMs);

  QTcpSocket* socket;
  bool wasConnected = false;
  int streamWaits = 0;  // blocking waits in progress
  int connections = 0;
  int attempt = 0;  // counts opens and closes
};

// The blocking view of a client socket for one exchange.
class TWinSocketStream {
 public:
  TWinSocketStream(TClientSocket& socket, int timeoutMs);
  TWinSocketStream(const TWinSocketStream&) = delete;
  TWinSocketStream& operator=(const TWinSocketStream&) = delete;

  // True as soon as received data waits; false when timeoutMs (program
  // clock) runs out first or the connection is closed.
  bool WaitForData(int timeoutMs);
  // Copies at most count received bytes and returns their number; 0 when
  // nothing came within the stream's time-out or the connection was closed.
  int Read(char* buffer, int count);

 private:
  TClientSocket& client;
  int timeoutMs;
};
