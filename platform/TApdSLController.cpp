#include "TApdSLController.h"

#include "TApdComPort.h"
#include "TApdStatusLight.h"

TApdSLController::TApdSLController(QObject* parent) : QObject(parent) {
  pollTimer.setInterval(PollMs);
  connect(&pollTimer, &QTimer::timeout, this, &TApdSLController::poll);
}

void TApdSLController::setComPort(TApdComPort* p) {
  if (port) disconnect(port, nullptr, this, nullptr);
  port = p;
  if (!port) return;
  connect(port, &TApdComPort::OnReceive, this, [this] {
    received = true;
    if (monitoring && rxd) rxd->setLit(true);
  });
  connect(port, &TApdComPort::OnTransmit, this, [this] {
    transmitted = true;
    if (monitoring && txd) txd->setLit(true);
  });
  connect(port, &TApdComPort::OnPortClose, this, [this] {
    if (monitoring) poll();
  });
}

void TApdSLController::setMonitoring(bool on) {
  if (on == monitoring) return;
  monitoring = on;
  received = transmitted = false;
  if (on) {
    pollTimer.start();
    poll();
  } else {
    pollTimer.stop();
    lightAll(false);
  }
}

void TApdSLController::lightAll(bool on) {
  for (TApdStatusLight* light : {cts.data(), dcd.data(), dsr.data(), rxd.data(), txd.data()})
    if (light) light->setLit(on);
}

void TApdSLController::poll() {
  const bool lines = port && port->Open() && port->LinesKnown();
  if (cts) cts->setLit(lines && port->CTS());
  if (dcd) dcd->setLit(lines && port->DCD());
  if (dsr) dsr->setLit(lines && port->DSR());
  if (rxd) rxd->setLit(received);
  if (txd) txd->setLit(transmitted);
  received = transmitted = false;
}
