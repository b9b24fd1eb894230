#pragma once
// The line-light controller: while Monitoring is on, the lamps bound to it
// follow the lines of its port (CTS, DCD, DSR) and its traffic (RXD, TXD).
// A line the device cannot report stays unlit, and is not looked at: the
// lines are read every PollMs only on a device that reports them, and
// otherwise the timer runs only to put out a traffic lamp.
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

  // Whether the lamps are looked at again after PollMs.
  bool Polling() const { return pollTimer.isActive(); }

 private:
  void poll();
  void traffic(bool& seen, TApdStatusLight* light);
  void lightAll(bool on);

  QPointer<TApdComPort> port;
  QPointer<TApdStatusLight> cts, dcd, dsr, rxd, txd;
  QTimer pollTimer;
  bool monitoring = false;
  bool received = false;
  bool transmitted = false;
};
