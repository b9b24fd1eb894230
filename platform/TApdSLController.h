#pragma once
// The line-light controller: while Monitoring is on, the lamps bound to it
// follow the lines of its port (CTS, DCD, DSR) and its traffic (RXD, TXD).
// A line the device cannot report stays unlit.
#include <QObject>
#include <QPointer>
#include <QTimer>

class TApdComPort;
class TApdStatusLight;

class TApdSLController : public QObject {
  Q_OBJECT
 public:
  explicit TApdSLController(QObject* parent = nullptr);

  void setComPort(TApdComPort* port);
  TApdComPort* ComPort() const { return port; }

  void setCTSLight(TApdStatusLight* light) { cts = light; }
  void setDCDLight(TApdStatusLight* light) { dcd = light; }
  void setDSRLight(TApdStatusLight* light) { dsr = light; }
  void setRXDLight(TApdStatusLight* light) { rxd = light; }
  void setTXDLight(TApdStatusLight* light) { txd = light; }

  bool Monitoring() const { return monitoring; }
  void setMonitoring(bool on);

  // How long an RXD or TXD lamp stays lit after traffic (real time).
  static constexpr int PollMs = 100;

 private:
  void poll();
  void lightAll(bool on);

  QPointer<TApdComPort> port;
  QPointer<TApdStatusLight> cts, dcd, dsr, rxd, txd;
  QTimer pollTimer;
  bool monitoring = false;
  bool received = false;
  bool transmitted = false;
};
