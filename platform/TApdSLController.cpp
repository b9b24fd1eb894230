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
  connect(port, &TApdComPort::OnReceive, this, [this] { traffic(received, rxd); });
  connect(port, &TApdComPort::OnTransmit, this, [this] { traffic(transmitted, txd); });
  // An open finds out whether the device reports its lines.
  for (auto event : {&TApdComPort::OnPortOpen, &TApdComPort::OnPortClose})
    connect(port, event, this, [this] {
      if (monitoring) poll();
    });
}

void TApdSLController::setMonitoring(bool on) {
  if (on == monitoring) return;
  monitoring = on;
  received = transmitted = false;
  if (on) {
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

// A lamp lit by traffic stays lit until a look finds no traffic since the
// one before. Where no look was due, the one started here is the first.
void TApdSLController::traffic(bool& seen, TApdStatusLight* light) {
  if (!monitoring || !light) return;
  light->setLit(true);
  seen = pollTimer.isActive();
  if (!seen) pollTimer.start();
}

void TApdSLController::poll() {
  const bool lines = port && port->Open() && port->LinesKnown();
  if (cts) cts->setLit(lines && port->CTS());
  if (dcd) dcd->setLit(lines && port->DCD());
  if (dsr) dsr->setLit(lines && port->DSR());
  if (rxd) rxd->setLit(received);
  if (txd) txd->setLit(transmitted);
  received = transmitted = false;
  // Lines that cannot be read are not looked at again; a lit lamp still goes out.
  const bool lampLit = (rxd && rxd->lit()) || (txd && txd->lit());
  if (!lines && !lampLit)
    pollTimer.stop();
  else if (!pollTimer.isActive())
    pollTimer.start();
}
