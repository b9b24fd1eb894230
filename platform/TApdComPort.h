#pragma once
// The serial port component of both programs, over QSerialPort.
//
// COMn is the device /dev/ttyS<n-1> unless the environment variable
// SERIAL_COM<n> names another one; a port exists when its device exists.
//
// Received bytes are kept in one input buffer per port. The data-available
// event (OnTriggerAvail) and the tap (OnChunk) reach the program only through
// the message loop, never from inside a blocking wait. A hang-up of the
// device closes the port and is reported to the owner once, through the
// message loop (OnPortClose, then OnHangUp).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QSerialPort;

// Hardware flow control options (may be or-ed).
enum THWFlowOption : unsigned {
  hwfUseDTR = 1,
  hwfUseRTS = 2,
  hwfRequireDSR = 4,
  hwfRequireCTS = 8,
};

enum class TParity { pNone, pOdd, pEven, pMark, pSpace };

class TApdComPort : public QObject {
  Q_OBJECT
 public:
  explicit TApdComPort(QObject* parent = nullptr);
  ~TApdComPort() override;

  // The device that COM n opens.
  static QString DeviceForCom(int comNumber);

  int ComNumber() const { return comNumber; }
  // Changing the number of an open port closes it and opens it on the new one.
  bool setComNumber(int n);

  bool Open() const;
  // Opens or closes the port. An open that fails returns false (the reason
  // in LastError) and leaves the port closed; no event is sent then.
  bool setOpen(bool on);
  QString LastError() const { return lastError; }

  int Baud() const { return baud; }
  void setBaud(int rate);  // an open port takes the new rate at once
  int DataBits() const { return dataBits; }
  void setDataBits(int bits);
  TParity Parity() const { return parity; }
  void setParity(TParity p);
  int StopBits() const { return stopBits; }
  void setStopBits(int bits);
  unsigned HWFlowOptions() const { return hwFlow; }
  void setHWFlowOptions(unsigned options);

  int InSize() const { return inSize; }
  void setInSize(int bytes);
  int OutSize() const { return outSize; }
  void setOutSize(int bytes);
  // Input-buffer thresholds of the hardware flow control; kept as set.
  int BufferFull() const { return bufferFull; }
  void setBufferFull(int bytes) { bufferFull = bytes; }
  int BufferResume() const { return bufferResume; }
  void setBufferResume(int bytes) { bufferResume = bytes; }

  void FlushInBuffer();
  // Discards what waits to be sent; on a device without modem lines (a
  // pseudo-terminal) only while some of it is still the port's own.
  void FlushOutBuffer();
  // Free and used bytes of the output buffer (the driver's queue included).
  uint16_t OutBuffFree();
  int OutBuffUsed();
  // Received bytes waiting to be read.
  int InBuffUsed() const { return static_cast<int>(inBuffer.size()); }
  bool CharReady() const { return !inBuffer.isEmpty(); }

  // Queue bytes for sending; false (nothing queued) when the port is closed
  // or they do not fit the free output space.
  bool PutString(const QByteArray& text);
  bool PutBlock(const char* data, int count);
  bool PutChar(char c);
  // Copies up to count waiting bytes into buffer; returns how many.
  int GetBlock(char* buffer, int count);
  // Sends what is queued and takes in what has arrived, without waiting.
  void ProcessCommunications();

  // True as soon as text stands in the input buffer (which keeps it); false
  // when ticks of 55 ms pass first or the port closes. With yield false no
  // window message is processed meanwhile.
  bool WaitForString(const QByteArray& text, int ticks, bool yield, bool ignoreCase);

  // Process window messages until the output buffer is empty (a closed port
  // has none) or the program clock (Clock::NowMs) reaches deadlineMs; true
  // when it is empty.
  bool WaitOutBuffEmpty(int64_t deadlineMs);
  // The same until CTS is set (see CTS).
  bool WaitForCTS(int64_t deadlineMs);

  // The device failed (hang-up, read or write error) since the port opened.
  bool DeviceLost() const { return deviceLost; }

  // Modem lines; a device that cannot report them (a pseudo-terminal) gives
  // CTS as set and the others as unknown.
  bool LinesKnown() const { return linesKnown; }
  bool CTS();
  bool DSR();
  bool DCD();

  static constexpr int TickMs = 55;

 signals:
  void OnPortOpen();
  void OnPortClose();
  // count bytes are waiting in the input buffer (at most 65535 reported).
  void OnTriggerAvail(int count);
  // Every chunk that arrived, in order, before its OnTriggerAvail.
  void OnChunk(const QByteArray& chunk);
  // A byte went out (for the TXD lamp) or came in (RXD).
  void OnTransmit();
  void OnReceive();
  // A WaitForString begins, with its time-out.
  void OnWaitStart(int ticks);
  // The device went away (a hang-up, a read or write error) while the port
  // was open; once per open. The port has been closed before, unless it was
  // opened again since.
  void OnHangUp();

 private:
  void absorb();
  void scheduleDelivery();
  void deliver();
  void onError(int error);
  void hangUp(unsigned openedAs);
  void applyLineSettings();
  bool openDevice();
  void closeDevice();
  // The modem lines as the device reports them (0 when it cannot).
  int readLines();
  // Bytes the driver holds that have not gone out on the line yet.
  int DriverQueue();

  QSerialPort* port;
  QByteArray inBuffer;
  QByteArray undelivered;       // chunks not yet shown through OnChunk
  QByteArray* watch = nullptr;  // what the running WaitForString has seen
  bool deliveryPending = false;
  bool linesKnown = false;
  bool deviceLost = false;
  unsigned opens = 0;  // counts the opens, so a late hang-up knows its own
  QString lastError;

  int comNumber = 1;
  int baud = 19200;
  int dataBits = 8;
  TParity parity = TParity::pNone;
  int stopBits = 1;
  unsigned hwFlow = 0;
  int inSize = 4096;
  int outSize = 4096;
  int bufferFull = 3686;
  int bufferResume = 409;
};

// The port test: whether COM n can be used. With ShowPortsInUse on (the
// default) a port that exists counts, even when another program holds it;
// off, only a port that can be opened now counts.
bool IsPortAvailable(int comNumber);
extern bool ShowPortsInUse;
