#pragma once
// The TCP client socket, used non-blocking: Open starts the connect, which
// completes later through the Connect or Error event; received bytes wait in
// the socket until Read's handler takes them. Timeouts are not errors. Errors
// arrive through the message loop, never from inside the socket's own work,
// so that a handler may close and open the socket again; an error of an
// attempt that has since been closed or replaced is dropped.
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

class TClientSocket : public QObject {
  Q_OBJECT
 public:
  // What the error event reports as its kind.
  enum ErrorEvent { eeGeneral = 0, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

  explicit TClientSocket(QObject* parent = nullptr);

  QString Address;  // an IPv4 or IPv6 address as text; host names are not looked up
  int Port = 0;
  int Tag = 0;

  // True from the connect event until the connection is closed, by either end.
  bool Active() const;
  // Starts a connect to Address:Port; a connect already running or up is closed first.
  void Open();
  // Closes the connection or the attempt at once.
  void Close();
  // Connections made so far: a new number means a new connection.
  int ConnectionCount() const { return connections; }

  // Hands the bytes to the socket; returns the count accepted (-1 when not connected).
  int SendText(const QByteArray& text);
  int SendBuf(const char* data, int count);

  // Bytes received and not yet read.
  int ReceiveLength() const;
  // Reads at most count bytes into data; returns the count read.
  int ReceiveBuf(char* data, int count);

 signals:
  void Connect(TClientSocket* socket);
  void Disconnect(TClientSocket* socket);
  void Read(TClientSocket* socket);
  // A handler that leaves errorCode non-zero has the error shown by the application.
  void Error(TClientSocket* socket, int errorEvent, int& errorCode);

 private:
  void onStateChanged();
  void onError();
  void ReportError(int event, int code);

  QTcpSocket* socket;
  bool wasConnected = false;
  int connections = 0;
  int attempt = 0;  // counts opens and closes
};
