#pragma once
// The emulated switcher: SwitcherProtocol behind a transport, on a thread of
// its own, so the program's blocking waits behave as against hardware. The
// transport is a pseudo-terminal mapped as a COM port or a TCP listener on a
// loopback address.
#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackAddress.h"
#include "PseudoTerminal.h"
#include "SwitcherProtocol.h"

class EmulatedSwitcher {
 public:
  EmulatedSwitcher();
  ~EmulatedSwitcher();
  EmulatedSwitcher(const EmulatedSwitcher&) = delete;
  EmulatedSwitcher& operator=(const EmulatedSwitcher&) = delete;

  // Serial: a fresh pseudo-terminal, mapped as COM n; false when none could be had.
  bool attachToCom(int comNumber);
  // TCP: listens on a loopback address and port (0: any free one), one
  // client at a time.
  bool listenTcp(const std::string& address, uint16_t port);
  // The same on an address of this process's own (see LoopbackAddress.h).
  bool listenOnOwnAddress(uint16_t port = OwnLoopbackPort);
  // Where it listens.
  const std::string& address() const { return tcpAddress; }
  uint16_t port() const { return tcpPort; }
  void stop();
  // The unit's program is killed: nothing answers any more, and the system
  // closes its sockets, resetting the connection (as when the killed
  // program leaves input unread) and refusing new ones.
  void die();

  // Runs f on the protocol (state, faults, record) under the lock.
  template <class F>
  auto with(F&& f) {
    std::lock_guard<std::mutex> lock(mutex);
    return f(protocol);
  }
  emu::SwitcherState state() {
    return with([](emu::SwitcherProtocol& p) { return p.state; });
  }
  void setFaults(const emu::Faults& faults) {
    with([&](emu::SwitcherProtocol& p) { p.faults = faults; });
  }
  std::vector<QByteArray> lines() {
    return with([](emu::SwitcherProtocol& p) { return p.lines; });
  }
  QByteArray received() {
    return with([](emu::SwitcherProtocol& p) { return p.received; });
  }
  void clearRecord();
  // Waits (real time) until at least n lines have come.
  bool waitForLines(size_t n, int timeoutMs);
  // Waits (real time) until the line has been quiet since the call: what
  // reached the switcher before has been taken. What a check that nothing
  // more came waits for; false when the line never went quiet.
  bool waitUntilQuiet(int timeoutMs = 5000);

  bool hungUp() const { return hangUpDone.load(); }
  // Bytes sent back so far.
  int64_t bytesSent() const { return sentCount.load(); }
  // Still sending what answers the lines received so far.
  bool answering() const { return answeringNow.load(); }
  PseudoTerminal* pty() { return terminal.get(); }

 private:
  void run();
  void serve(int fd);
  bool sendAll(int fd, const QByteArray& bytes, int baud);
  bool sendInPieces(int fd, const QByteArray& bytes, const emu::Faults& faults);
  void hangUp();
  void start();
  void stopThread();
  void closeSockets();

  std::mutex mutex;
  std::condition_variable lineCame;
  emu::SwitcherProtocol protocol;

  std::unique_ptr<PseudoTerminal> terminal;
  int listenFd = -1;
  std::string tcpAddress;
  uint16_t tcpPort = 0;
  int clientFd = -1;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<bool> hangUpDone{false};
  std::atomic<int64_t> sentCount{0};
  std::atomic<bool> answeringNow{false};
  std::atomic<int> quietAsked{0};  // requests of waitUntilQuiet, counted
  std::atomic<int> quietSeen{0};   // the last request the thread answered
};
