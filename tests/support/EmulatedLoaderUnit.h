#pragma once
// The emulated loader unit on its own thread, reached over a pseudo-terminal
// mapped as a COM port or over loopback TCP. Settings and record are read and
// changed through with(); the thread answers as the protocol says.
#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoaderUnitProtocol.h"

class PseudoTerminal;

class EmulatedLoaderUnit {
 public:
  // A unit on a new pseudo-terminal mapped as COM comNumber.
  static std::unique_ptr<EmulatedLoaderUnit> OnCom(int comNumber);
  // A unit listening on address:port (port 0: any free one, see port()).
  static std::unique_ptr<EmulatedLoaderUnit> OnTcp(const std::string& address, int port = 0);
  ~EmulatedLoaderUnit();

  bool ok() const { return fd >= 0 || listener >= 0 || tcpReady; }
  int port() const { return tcpPort; }

  // Runs f on the protocol with the thread held off.
  template <typename F>
  auto with(F&& f) {
    std::lock_guard<std::mutex> lock(mutex);
    return f(protocol);
  }

  std::vector<std::string> lines();
  std::vector<emu::UploadRecord> uploads();
  bool loaderMode();
  QByteArray received();

  // Waits (real time) until the condition holds; false when it never did.
  bool waitFor(const std::function<bool(const emu::LoaderUnitProtocol&)>& condition, int timeoutMs = 5000);
  // Waits (real time) until the unit has found its line quiet since the
  // call: whatever reached it before, bytes or a connection, has been taken
  // and answered. What a check that nothing more came waits for; false
  // when the line never went quiet.
  bool waitUntilQuiet(int timeoutMs = 5000);

  // Faults: each byte sent back is delayed (microseconds); the line goes
  // away (pty closed, TCP connection closed).
  void setByteDelayUs(int us) { byteDelayUs = us; }
  // Takes in at most this many bytes a second, as a line of that rate
  // would (0: as fast as they come).
  void setReadPace(int bytesPerSecond) { readPace = bytesPerSecond; }
  void hangUp() { hangUpRequested = true; }
  // TCP only: refuses new connections (nothing listens) until switched off;
  // a connection already up stays. Returns once the switch has taken effect.
  void setRefusing(bool on);
  // TCP only: connections accepted so far.
  int connections() const { return accepted; }
  // TCP only: a connection is open at the unit's end.
  bool connectionOpen() const { return tcpOpen; }
  // Sends bytes unasked, as unit output outside an exchange.
  void say(const QByteArray& bytes);

 private:
  EmulatedLoaderUnit() = default;
  void start();
  void run();
  void send(const QByteArray& bytes);
  void keepListening();

  std::mutex mutex;
  emu::LoaderUnitProtocol protocol;
  std::unique_ptr<PseudoTerminal> pty;
  int fd = -1;        // the pty master or the accepted TCP connection
  int listener = -1;  // TCP only
  int tcpPort = 0;
  bool tcpReady = false;
  std::string tcpAddress;
  std::atomic<bool> refusing{false};
  std::atomic<bool> listening{false};
  std::atomic<int> accepted{0};
  std::atomic<bool> tcpOpen{false};
  QByteArray pending;  // said unasked, sent by the thread
  std::atomic<int> byteDelayUs{0};
  std::atomic<int> readPace{0};
  std::atomic<bool> hangUpRequested{false};
  std::atomic<bool> stopping{false};
  std::atomic<int> quietAsked{0};  // requests of waitUntilQuiet, counted
  std::atomic<int> quietSeen{0};   // the last request the thread answered
  std::thread thread;
};
