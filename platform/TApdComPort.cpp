#include "TApdComPort.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "Application.h"
#include "Clock.h"

bool ShowPortsInUse = true;

namespace {

// The tap keeps at most this much between two deliveries; older bytes go.
constexpr int MaxUndelivered = 1 << 16;

// How often a wait for CTS reads the line again (program clock).
constexpr int64_t LineCheckMs = 10;

QSerialPort::Parity toQt(TParity p) {
  switch (p) {
    case TParity::pOdd: return QSerialPort::OddParity;
    case TParity::pEven: return QSerialPort::EvenParity;
    case TParity::pMark: return QSerialPort::MarkParity;
    case TParity::pSpace: return QSerialPort::SpaceParity;
    case TParity::pNone: break;
  }
  return QSerialPort::NoParity;
}

}  // namespace

TApdComPort::TApdComPort(QObject* parent) : QObject(parent), port(new QSerialPort(this)) {
  connect(port, &QSerialPort::readyRead, this, &TApdComPort::absorb);
  connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { onError(e); });
}

TApdComPort::~TApdComPort() {
  // No close event here: the owner is going away.
  if (port->isOpen()) port->close();
}

QString TApdComPort::DeviceForCom(int n) {
  const QByteArray name = "SERIAL_COM" + QByteArray::number(n);
  const char* mapped = std::getenv(name.constData());
  if (mapped && *mapped) return QString::fromLocal8Bit(mapped);
  return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool TApdComPort::Open() const { return port->isOpen(); }

bool TApdComPort::setComNumber(int n) {
  if (n == comNumber) return true;
  if (!port->isOpen()) {
    comNumber = n;
    return true;
  }
  setOpen(false);
  comNumber = n;
  return setOpen(true);
}

bool TApdComPort::setOpen(bool on) {
  if (on == port->isOpen()) return true;
  if (!on) {
    closeDevice();
    emit OnPortClose();
    return true;
  }
  if (!openDevice()) return false;
  emit OnPortOpen();
  return true;
}

bool TApdComPort::openDevice() {
  lastError.clear();
  const QString device = DeviceForCom(comNumber);
  if (comNumber < 1 || !QFileInfo::exists(device)) {
    lastError = QStringLiteral("COM%1 does not exist (%2).").arg(comNumber).arg(device);
    return false;
  }
  port->setPortName(device);
  port->setReadBufferSize(inSize);
  if (!port->open(QIODevice::ReadWrite)) {
    lastError = QStringLiteral("COM%1 (%2): %3").arg(comNumber).arg(device, port->errorString());
    port->clearError();
    return false;
  }
  readLines();
  applyLineSettings();
  inBuffer.clear();
  undelivered.clear();
  deviceLost = false;
  ++opens;
  return true;
}

void TApdComPort::closeDevice() {
  port->close();
  port->clearError();
  inBuffer.clear();
  undelivered.clear();
  linesKnown = false;
}

void TApdComPort::applyLineSettings() {
  if (!port->isOpen()) return;
  // A device that refuses a setting (a pseudo-terminal has no modem lines)
  // keeps working with what it accepts.
  port->setBaudRate(baud);
  port->setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(dataBits, 5, 8)));
  port->setParity(toQt(parity));
  port->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  const bool hardware = (hwFlow & hwfUseRTS) && (hwFlow & hwfRequireCTS);
  port->setFlowControl(hardware ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
  if (linesKnown) {
    port->setDataTerminalReady(true);
    if (!hardware) port->setRequestToSend(true);
  }
  port->clearError();
}

void TApdComPort::setBaud(int rate) {
  baud = rate;
  applyLineSettings();
}

void TApdComPort::setDataBits(int bits) {
  dataBits = bits;
  applyLineSettings();
}

void TApdComPort::setParity(TParity p) {
  parity = p;
  applyLineSettings();
}

void TApdComPort::setStopBits(int bits) {
  stopBits = bits;
  applyLineSettings();
}

void TApdComPort::setHWFlowOptions(unsigned options) {
  hwFlow = options;
  applyLineSettings();
}

void TApdComPort::setInSize(int bytes) {
  inSize = std::max(1, bytes);
  port->setReadBufferSize(inSize);
}

void TApdComPort::setOutSize(int bytes) { outSize = std::max(1, bytes); }

void TApdComPort::FlushInBuffer() {
  inBuffer.clear();
  if (port->isOpen()) {
    port->clear(QSerialPort::Input);
    port->clearError();
  }
}

void TApdComPort::FlushOutBuffer() {
  if (!port->isOpen()) return;
  // A pseudo-terminal does not report what its far end has not read yet, so
  // OutBuffUsed counts it as sent; emptying the kernel's queue then would
  // drop bytes that a real line would already have sent.
  if (!linesKnown && port->bytesToWrite() == 0) return;
  port->clear(QSerialPort::Output);
  port->clearError();
}

int TApdComPort::DriverQueue() {
  int bytes = 0;
  if (!port->isOpen() || port->handle() < 0 || ::ioctl(port->handle(), TIOCOUTQ, &bytes) != 0) return 0;
  return std::max(bytes, 0);
}

int TApdComPort::OutBuffUsed() {
  if (!port->isOpen()) return 0;
  const qint64 used = port->bytesToWrite() + DriverQueue();
  return static_cast<int>(std::min<qint64>(used, 1 << 30));
}

bool TApdComPort::WaitOutBuffEmpty(int64_t deadlineMs) {
  for (;;) {
    const qint64 queued = port->isOpen() ? port->bytesToWrite() : 0;
    const int held = DriverQueue();
    if (queued + held == 0) return true;
    const int64_t now = Clock::NowMs();
    if (now >= deadlineMs) return false;
    // Our own queue goes to the driver as it takes it, through the message
    // loop. What the driver holds leaves at the line rate, and no event tells
    // of that: look again when it should be out.
    const int bitsPerChar = 1 + dataBits + (parity == TParity::pNone ? 0 : 1) + stopBits;
    const int64_t lineMs = static_cast<int64_t>(held) * bitsPerChar * 1000 / std::max(baud, 1) + 1;
    const int64_t lookAgain = held > 0 ? std::min(deadlineMs, now + lineMs) : deadlineMs;
    Application::PumpUntil([&] { return !port->isOpen() || port->bytesToWrite() != queued; }, lookAgain);
  }
}

bool TApdComPort::WaitForCTS(int64_t deadlineMs) {
  for (;;) {
    if (CTS()) return true;
    const int64_t now = Clock::NowMs();
    if (now >= deadlineMs) return false;
    // No event tells of a change of the modem lines: look again after a while.
    Application::PumpUntil([this] { return !port->isOpen(); }, std::min(deadlineMs, now + LineCheckMs));
  }
}

uint16_t TApdComPort::OutBuffFree() {
  const int freeBytes = std::clamp(outSize - OutBuffUsed(), 0, 0xFFFF);
  return static_cast<uint16_t>(freeBytes);
}

bool TApdComPort::PutString(const QByteArray& text) {
  return PutBlock(text.constData(), static_cast<int>(text.size()));
}

bool TApdComPort::PutChar(char c) { return PutBlock(&c, 1); }

bool TApdComPort::PutBlock(const char* data, int count) {
  if (!port->isOpen() || count < 0 || count > OutBuffFree()) return false;
  if (count == 0) return true;
  if (port->write(data, count) != count) {
    port->clearError();
    return false;
  }
  port->flush();  // hands what it can to the driver now, without blocking
  emit OnTransmit();
  return true;
}

int TApdComPort::GetBlock(char* buffer, int count) {
  const int n = std::clamp(count, 0, static_cast<int>(inBuffer.size()));
  if (n > 0) {
    std::copy_n(inBuffer.constData(), n, buffer);
    inBuffer.remove(0, n);
  }
  // Room again: take in what the device held back meanwhile.
  if (port->isOpen() && port->bytesAvailable() > 0) absorb();
  return n;
}

void TApdComPort::ProcessCommunications() {
  if (!port->isOpen()) return;
  port->flush();
  absorb();
}

void TApdComPort::absorb() {
  if (!port->isOpen()) return;
  const qint64 room = inSize - inBuffer.size();
  const qint64 n = std::min(port->bytesAvailable(), room);
  if (n <= 0) return;
  const QByteArray chunk = port->read(n);
  if (chunk.isEmpty()) return;
  inBuffer.append(chunk);
  if (watch) watch->append(chunk);
  undelivered.append(chunk);
  if (undelivered.size() > MaxUndelivered) undelivered.remove(0, undelivered.size() - MaxUndelivered);
  scheduleDelivery();
}

void TApdComPort::scheduleDelivery() {
  if (deliveryPending) return;
  deliveryPending = true;
  QMetaObject::invokeMethod(this, &TApdComPort::deliver, Qt::QueuedConnection);
}

void TApdComPort::deliver() {
  deliveryPending = false;
  if (!undelivered.isEmpty()) {
    const QByteArray chunk = std::exchange(undelivered, {});
    emit OnReceive();
    emit OnChunk(chunk);
  }
  const int waiting = static_cast<int>(std::min<qsizetype>(inBuffer.size(), 0xFFFF));
  if (waiting <= 0) return;
  emit OnTriggerAvail(waiting);
  // A handler that took only part of it hears of the rest at once: the tail
  // of a burst brings no new bytes to tell of it.
  if (!inBuffer.isEmpty() && inBuffer.size() < waiting) scheduleDelivery();
}

void TApdComPort::onError(int error) {
  switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
      // The device went away. Qt keeps reporting this at full speed until the
      // port is closed, so close it once, from the message loop.
      if (!port->isOpen() || deviceLost) return;
      deviceLost = true;
      QMetaObject::invokeMethod(
          this, [this, openedAs = opens] { hangUp(openedAs); }, Qt::QueuedConnection);
      return;
    default:
      // Time-outs of the blocking waits and settings a device does not know;
      // whoever called looks at them.
      return;
  }
}

void TApdComPort::hangUp(unsigned openedAs) {
  // Opened again meanwhile: that is another line, which has not failed.
  if (openedAs != opens) return;
  if (port->isOpen()) {
    lastError = QStringLiteral("COM%1: %2").arg(comNumber).arg(port->errorString());
    closeDevice();
    emit OnPortClose();
  }
  emit OnHangUp();
}

bool TApdComPort::WaitForString(const QByteArray& text, int ticks, bool yield, bool ignoreCase) {
  const auto matches = [&](const QByteArray& data) {
    if (text.isEmpty()) return true;
    if (!ignoreCase) return data.contains(text);
    return data.toLower().contains(text.toLower());
  };
  // What stands in the buffer now and what arrives meanwhile, even when a
  // handler run by a yielding wait takes it out of the buffer.
  emit OnWaitStart(ticks);
  QByteArray seen = inBuffer;
  const qsizetype initial = seen.size();
  QByteArray* const outer = watch;
  watch = &seen;
  const int64_t deadline = Clock::NowMs() + static_cast<int64_t>(std::max(ticks, 0)) * TickMs;
  absorb();
  bool found = matches(seen);
  if (!found && yield) {
    // The bytes come in through readyRead, among the other messages.
    Application::PumpUntil(
        [&] {
          if (!port->isOpen()) return true;
          absorb();
          found = matches(seen);
          return found || deviceLost;
        },
        deadline);
  }
  while (!found && !yield) {
    const int64_t remaining = deadline - Clock::NowMs();
    if (!port->isOpen() || deviceLost || remaining <= 0) break;
    const int realMs = static_cast<int>(std::min<int64_t>(Clock::RealMs(remaining), 1 << 30));
    if (inBuffer.size() >= inSize) {
      // Full: nothing more can come in until someone reads.
      QThread::msleep(static_cast<unsigned long>(realMs));
      continue;
    }
    port->waitForReadyRead(realMs);
    if (port->error() == QSerialPort::TimeoutError) port->clearError();
    absorb();
    found = matches(seen);
  }
  watch = outer;
  if (outer) outer->append(seen.mid(initial));
  return found;
}

int TApdComPort::readLines() {
  if (!port->isOpen()) {
    linesKnown = false;
    return 0;
  }
  const QSerialPort::PinoutSignals lines = port->pinoutSignals();
  linesKnown = port->error() == QSerialPort::NoError;
  port->clearError();
  return static_cast<int>(lines);
}

bool TApdComPort::CTS() {
  if (!port->isOpen() || !linesKnown) return true;
  const int lines = readLines();
  return !linesKnown || (lines & QSerialPort::ClearToSendSignal);
}

bool TApdComPort::DSR() {
  if (!port->isOpen() || !linesKnown) return false;
  return readLines() & QSerialPort::DataSetReadySignal;
}

bool TApdComPort::DCD() {
  if (!port->isOpen() || !linesKnown) return false;
  return readLines() & QSerialPort::DataCarrierDetectSignal;
}

bool IsPortAvailable(int comNumber) {
  if (comNumber < 1) return false;
  const QString device = TApdComPort::DeviceForCom(comNumber);
  if (!QFileInfo::exists(device)) return false;
  if (ShowPortsInUse) return true;
  // Free only when it can be opened now; open it briefly to find out.
  QSerialPort probe;
  probe.setPortName(device);
  if (!probe.open(QIODevice::ReadWrite)) return false;
  probe.close();
  return true;
}
