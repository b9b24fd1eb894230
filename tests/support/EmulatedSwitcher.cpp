/*
 * Runs emu::SwitcherProtocol on a thread of its own, behind either a pseudo-terminal or a loopback
 * TCP listener that serves one client at a time. run() polls a wake pipe, the data descriptor and
 * the listener; serve() reads what arrived, feeds it to the protocol under the mutex, and writes
 * the responses back, paced by the baud and piece settings of the faults. Tests read and change
 * the protocol through with() under the same mutex, wait on lineCame for lines, and use the
 * quietAsked/quietSeen counters to learn when a poll found nothing. stop() and die() join the
 * thread before closing sockets, because the thread uses those descriptors without the lock.
 */
#include "EmulatedSwitcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "LoopbackAddress.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
}

EmulatedSwitcher::EmulatedSwitcher() {
  // Without a wake pipe, stopThread cannot interrupt poll, and the thread notices stopping only
  // when its poll times out.
  if (pipe(wake) != 0) wake[0] = wake[1] = -1;
}

EmulatedSwitcher::~EmulatedSwitcher() {
  stop();
  for (int fd : wake)
    if (fd >= 0) close(fd);
}

bool EmulatedSwitcher::attachToCom(int comNumber) {
  terminal = std::make_unique<PseudoTerminal>();
  if (!terminal->ok()) return false;
  terminal->mapAsCom(comNumber);
  start();
  return true;
}

bool EmulatedSwitcher::listenTcp(const std::string& address, uint16_t port) {
  listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return false;
  const int yes = 1;
  setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  socklen_t length = sizeof where;
  // Only loopback addresses: tests never reach anything else.
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 || (ntohl(where.sin_addr.s_addr) >> 24) != 127 ||
      bind(listenFd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listenFd, 1) != 0 ||
      getsockname(listenFd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    close(listenFd);
    listenFd = -1;
    return false;
  }
  tcpAddress = address;
  // Taken from getsockname, so a request for port 0 yields the port the system chose.
  tcpPort = ntohs(where.sin_port);
  start();
  return true;
}

bool EmulatedSwitcher::listenOnOwnAddress(uint16_t port) {
  const OwnLoopbackSocket own = BindOwnLoopback(port, 1);
  if (own.fd < 0) return false;
  listenFd = own.fd;
  tcpAddress = own.address;
  tcpPort = own.port;
  start();
  return true;
}

void EmulatedSwitcher::start() {
  // Reset so that the loop in run() does not end at once.
  stopping = false;
  thread = std::thread([this] { run(); });
}

void EmulatedSwitcher::stop() {
  stopThread();
  closeSockets();
}

void EmulatedSwitcher::stopThread() {
  if (!thread.joinable()) return;
  stopping = true;
  // The byte makes run()'s poll return at once instead of after its timeout.
  if (wake[1] >= 0) {
    const char c = 0;
    (void)!write(wake[1], &c, 1);
  }
  thread.join();
}

void EmulatedSwitcher::closeSockets() {
  if (clientFd >= 0) close(clientFd);
  if (listenFd >= 0) close(listenFd);
  clientFd = listenFd = -1;
}

void EmulatedSwitcher::die() {
  // The thread is joined first so that it no longer touches clientFd while the socket is changed
  // and closed.
  stopThread();
  if (clientFd >= 0) {
    // A linger time of zero makes close reset the connection rather than shut it down in order.
    const linger now{1, 0};
    setsockopt(clientFd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  closeSockets();
}

void EmulatedSwitcher::clearRecord() {
  with([](emu::SwitcherProtocol& p) {
    p.lines.clear();
    p.lineTimes.clear();
    p.received.clear();
  });
}

bool EmulatedSwitcher::waitForLines(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate is checked again on each notify from serve() and at the timeout; the result is
  // false if fewer than n lines had come by then.
  return lineCame.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return protocol.lines.size() >= n; });
}

bool EmulatedSwitcher::waitUntilQuiet(int timeoutMs) {
  // Example: the third call gets request 3 and returns once the thread's next empty poll raises
  // quietSeen to 3.
  const int request = ++quietAsked;
  const auto until = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (quietSeen < request) {
    if (SteadyClock::now() > until || !thread.joinable()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void EmulatedSwitcher::run() {
  while (!stopping) {
    // Recomputed on each pass because accept and close change clientFd; poll ignores an entry
    // whose fd is -1.
    const int dataFd = terminal ? terminal->masterFd() : clientFd;
    pollfd fds[3] = {{wake[0], POLLIN, 0}, {dataFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
    // No new client while one is served.
    if (clientFd >= 0) fds[2].fd = -1;
    // A wait that finds nothing answers the requests made before it.
    const int quietRequest = quietAsked;
    // While a quiet request is pending, a short timeout lets it be answered within about 5 ms.
    const int ready = poll(fds, 3, quietRequest > quietSeen ? 5 : 100);
    if (ready < 0 && errno != EINTR) break;
    // quietRequest was read before the poll, so a request made during this poll waits for a later
    // empty poll.
    if (ready == 0) quietSeen = std::max(quietSeen.load(), quietRequest);
    if (stopping) break;
    if (fds[2].revents & POLLIN) {
      clientFd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      // Every piece goes out at once, as from a unit that forwards its
      // serial side byte by byte.
      const int yes = 1;
      if (clientFd >= 0) setsockopt(clientFd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      // The next pass picks up the new client as dataFd.
      continue;
    }
    if (dataFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) serve(dataFd);
    // A hung-up terminal is waited on through the wake pipe alone, so the loop does not spin.
    if (terminal && terminal->masterFd() < 0) {
      // Hung up: nothing more to do but wait for the end.
      poll(fds, 1, 100);
    }
  }
}

void EmulatedSwitcher::serve(int fd) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // For TCP, a read of 0 means the peer closed, and the listener is polled again.
  if (n == 0 && !terminal) {  // the client closed
    close(clientFd);
    clientFd = -1;
    return;
  }
  if (n <= 0) {
    // A pseudo-terminal whose program side is closed reports errors; wait.
    if (errno != EAGAIN && errno != EINTR) poll(nullptr, 0, 10);
    return;
  }
  std::vector<emu::Response> responses;
  emu::Faults faults;
  {
    std::lock_guard<std::mutex> lock(mutex);
    responses = protocol.feed(QByteArray(buffer, static_cast<int>(n)));
    faults = protocol.faults;
    // Set with the record of the lines, so that a line seen received is
    // either answered or being answered.
    answeringNow = !responses.empty();
  }
  // Wakes waitForLines after the lock is released.
  lineCame.notify_all();
  for (const emu::Response& r : responses) {
    // Once a send fails, the remaining responses are dropped.
    if (!(r.slow ? sendInPieces(fd, r.bytes, faults) : sendAll(fd, r.bytes, 0))) break;
    if (r.hangUpAfter) {
      hangUp();
      break;
    }
  }
  answeringNow = false;
}

bool EmulatedSwitcher::sendInPieces(int fd, const QByteArray& bytes, const emu::Faults& faults) {
  // A piece size of 0 or less sends everything in one go, still paced by baud.
  if (faults.pieceSize <= 0) return sendAll(fd, bytes, faults.baud);
  // Example: 10 bytes with pieceSize 4 go out as 4, 4 and 2, with the gap before the second and
  // the third piece.
  for (qsizetype at = 0; at < bytes.size() && !stopping; at += faults.pieceSize) {
    if (at > 0 && faults.pieceGapMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults.pieceGapMs));
    if (!sendAll(fd, bytes.mid(at, faults.pieceSize), faults.baud)) return false;
  }
  return true;
}

bool EmulatedSwitcher::sendAll(int fd, const QByteArray& bytes, int baud) {
  const auto started = SteadyClock::now();
  // Ten bits per byte: at 9600 baud each byte takes about 1.04 ms; baud 0 means no pacing.
  const std::chrono::nanoseconds perByte(baud > 0 ? 10'000'000'000LL / baud : 0);
  qsizetype sent = 0;
  while (sent < bytes.size() && !stopping) {
    qsizetype due = bytes.size();
    if (baud > 0) {
      const auto elapsed = SteadyClock::now() - started;
      // Bytes due by now: after 2.5 ms at 9600 baud, 2500000/1041666 + 1 = 3.
      due = std::min<qsizetype>(bytes.size(), elapsed / perByte + 1);
      if (due <= sent) {
        // Sleeps until the next byte falls due.
        std::this_thread::sleep_until(started + perByte * sent);
        continue;
      }
    }
    const ssize_t n = terminal ? write(fd, bytes.constData() + sent, static_cast<size_t>(due - sent))
                               : send(fd, bytes.constData() + sent, static_cast<size_t>(due - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      sentCount += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    // On a full buffer or an interruption, waits up to 20 ms for room.
    poll(&p, 1, 20);
  }
  // False when stopping cut the send short.
  return sent == bytes.size();
}

void EmulatedSwitcher::hangUp() {
  // Before the line goes: whoever sees it gone sees hungUp() too.
  hangUpDone = true;
  // A terminal hangs up its own way; a TCP client is closed, and the listener takes a new one.
  if (terminal) {
    terminal->hangUp();
  } else if (clientFd >= 0) {
    close(clientFd);
    clientFd = -1;
  }
}
