/*
 * A unit with its own thread serves a loader program either through a pseudo-terminal mapped as a
 * COM port or through a loopback TCP listener. Each pass of run feeds what it reads into the
 * protocol and sends the reply back. The test thread queues unsolicited bytes with say and reads
 * protocol state through with. It polls with waitFor and waitUntilQuiet. Faults are shared through
 * atomics the thread checks each pass: refusing connections, hanging up, cutting a reply short,
 * and pacing reads or writes.
 */
#include "EmulatedLoaderUnit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>

#include "PseudoTerminal.h"

// The pseudo-terminal keeps ownership of the master descriptor, which is why the destructor closes
// fd only when there is no pty. If the pty fails, fd stays negative.
std::unique_ptr<EmulatedLoaderUnit> EmulatedLoaderUnit::OnCom(int comNumber) {
  std::unique_ptr<EmulatedLoaderUnit> unit(new EmulatedLoaderUnit);
  unit->pty = std::make_unique<PseudoTerminal>();
  if (unit->pty->ok()) {
    unit->pty->mapAsCom(comNumber);
    unit->fd = unit->pty->masterFd();
  }
  unit->start();
  return unit;
}

namespace {

// A listening socket on address:port (0: any free port); -1 when that fails.
int Listen(const std::string& address, int port, int* boundPort) {
  // Non-blocking, so accept4 in run never stalls the loop.
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  // SO_REUSEADDR lets keepListening bind again to a port it has just closed.
  const int yes = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  // Loopback only.
  if ((ntohl(where.sin_addr.s_addr) >> 24) == 127 &&
      ::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && ::listen(s, 4) == 0) {
    // With port 0 asked, getsockname yields the port actually chosen, which is kept so a later
    // re-listen reuses it.
    socklen_t len = sizeof where;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &len);
    *boundPort = ntohs(where.sin_port);
    return s;
  }
  ::close(s);
  return -1;
}

}  // namespace

// tcpReady records whether the first listen worked. Without it, keepListening does nothing and the
// unit never accepts.
std::unique_ptr<EmulatedLoaderUnit> EmulatedLoaderUnit::OnTcp(const std::string& address, int port) {
  std::unique_ptr<EmulatedLoaderUnit> unit(new EmulatedLoaderUnit);
  unit->listener = Listen(address, port, &unit->tcpPort);
  unit->tcpReady = unit->listener >= 0;
  unit->listening = unit->tcpReady;
  unit->tcpAddress = address;
  unit->start();
  return unit;
}

// Blocks for up to 5 s of real time until the run thread's keepListening has followed the request.
// For example, setRefusing(true) returns once listening has turned false.
void EmulatedLoaderUnit::setRefusing(bool on) {
  refusing = on;
  QElapsedTimer clock;
  clock.start();
  while (tcpReady && listening == on && clock.elapsed() < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs on the unit's thread each pass. Refusing closes the listener; otherwise it reopens on the
// same port. A connection already accepted is left alone.
void EmulatedLoaderUnit::keepListening() {
  if (!tcpReady) return;
  if (refusing && listener >= 0) {
    ::close(listener);
    listener = -1;
  } else if (!refusing && listener < 0) {
    int boundPort = 0;
    listener = Listen(tcpAddress, tcpPort, &boundPort);
  }
  listening = listener >= 0;
}

// stopping is set first, so the loop ends and the thread is joined before the descriptors it uses
// are closed.
EmulatedLoaderUnit::~EmulatedLoaderUnit() {
  stopping = true;
  if (thread.joinable()) thread.join();
  if (listener >= 0) ::close(listener);
  if (fd >= 0 && !pty) ::close(fd);
}

void EmulatedLoaderUnit::start() {
  if (ok()) thread = std::thread([this] { run(); });
}

std::vector<std::string> EmulatedLoaderUnit::lines() {
  return with([](emu::LoaderUnitProtocol& p) { return p.lines; });
}
std::vector<emu::UploadRecord> EmulatedLoaderUnit::uploads() {
  return with([](emu::LoaderUnitProtocol& p) { return p.uploads; });
}
bool EmulatedLoaderUnit::loaderMode() {
  return with([](emu::LoaderUnitProtocol& p) { return p.loaderMode; });
}
QByteArray EmulatedLoaderUnit::received() {
  return with([](emu::LoaderUnitProtocol& p) { return p.received; });
}

// Checks the condition through with every 2 ms of real time, giving up after timeoutMs.
bool EmulatedLoaderUnit::waitFor(const std::function<bool(const emu::LoaderUnitProtocol&)>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (with([&](emu::LoaderUnitProtocol& p) { return condition(p); })) return true;
    if (clock.elapsed() > timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Each call takes a new request number and succeeds once the run thread has finished a wait that
// found nothing, begun after the request. Fails on timeout, or when no thread runs.
bool EmulatedLoaderUnit::waitUntilQuiet(int timeoutMs) {
  const int request = ++quietAsked;
  QElapsedTimer clock;
  clock.start();
  while (quietSeen < request) {
    if (clock.elapsed() > timeoutMs || !thread.joinable()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Only queued here; the run thread sends it at the start of its next pass, before reading.
void EmulatedLoaderUnit::say(const QByteArray& bytes) {
  std::lock_guard<std::mutex> lock(mutex);
  pending += bytes;
}

// With byteDelayUs set, one byte goes per call with a pause after each; otherwise all that
// remains. A pty descriptor is no socket (ENOTSOCK), so write is used instead. EAGAIN or EINTR
// waits up to 20 ms for room; any other error abandons the rest. MSG_NOSIGNAL avoids SIGPIPE when
// the peer has gone.
void EmulatedLoaderUnit::send(const QByteArray& bytes) {
  const int delay = byteDelayUs;
  qsizetype done = 0;
  QElapsedTimer clock;
  clock.start();
  while (fd >= 0 && done < bytes.size() && !stopping && clock.elapsed() < 10000) {
    const size_t chunk = delay > 0 ? 1 : static_cast<size_t>(bytes.size() - done);
    const ssize_t n = ::send(fd, bytes.constData() + done, chunk, MSG_NOSIGNAL);
    const ssize_t w = n < 0 && errno == ENOTSOCK ? ::write(fd, bytes.constData() + done, chunk) : n;
    if (w > 0) {
      done += w;
      if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 20);
  }
}

void EmulatedLoaderUnit::run() {
  // The pace counts from the first byte taken.
  QElapsedTimer paced;
  long long pacedBytes = 0;
  while (!stopping) {
    // A wait of this pass that finds nothing answers the requests made before it.
    const int quietRequest = quietAsked;
    const auto quiet = [&] { quietSeen = std::max(quietSeen.load(), quietRequest); };
    keepListening();
    // A pseudo-terminal is hung up rather than closed; a TCP connection is closed, and the next
    // pass accepts a new one.
    if (hangUpRequested.exchange(false)) {
      if (pty) {
        pty->hangUp();
      } else if (fd >= 0) {
        ::close(fd);
      }
      fd = -1;
      tcpOpen = false;
    }
    if (fd < 0 && listener >= 0) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (fd >= 0) {
          tcpOpen = true;
          ++accepted;
        }
      } else {
        quiet();
      }
      continue;
    }
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      quiet();
      continue;
    }
    QByteArray said;
    {
      std::lock_guard<std::mutex> lock(mutex);
      said = std::exchange(pending, {});
    }
    if (!said.isEmpty()) send(said);
    pollfd p{fd, POLLIN, 0};
    // An idle 10 ms counts as quiet only if nothing was sent in this pass.
    if (::poll(&p, 1, 10) <= 0) {
      if (said.isEmpty()) quiet();
      continue;
    }
    char buffer[4096];
    size_t wanted = sizeof buffer;
    // readPace is in bytes per second. At 9600, burst is 96; at 500 ms, due is 4800. A pacedBytes
    // of 1000 is raised to 4704, so 96 bytes may be read.
    if (const int pace = readPace; pace > 0) {
      if (!paced.isValid()) paced.start();
      // A quiet line saves up no more than 10 ms of bytes.
      const long long burst = std::max(1, pace / 100);
      const long long due = paced.elapsed() * pace / 1000;
      pacedBytes = std::max(pacedBytes, due - burst);
      const long long allowed = due - pacedBytes;
      if (allowed <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      wanted = static_cast<size_t>(std::min<long long>(allowed, static_cast<long long>(sizeof buffer)));
    }
    const ssize_t n = ::read(fd, buffer, wanted);
    if (n > 0) {
      pacedBytes += n;
      QByteArray reply;
      bool cut = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Fed under the mutex because the test thread reads the same protocol state.
        reply = protocol.feed(QByteArray(buffer, n));
        if (protocol.hangUpDue()) {
          // Each hang-up fault fires once; the unit then waits for the next connection.
          protocol.hangUpAfterLines = -1;
          protocol.hangUpAfterUploadBytes = -1;
          hangUpRequested = true;
        }
        if (protocol.hangUpMidReply && !reply.isEmpty()) {
          protocol.hangUpMidReply = false;
          // The reply is cut just before the prompt, or at half its length when there is no
          // prompt, then sent, and the line is hung up.
          const qsizetype prompt = reply.indexOf(protocol.prompt());
          reply.truncate(prompt >= 0 ? prompt : reply.size() / 2);
          cut = true;
        }
      }
      if (cut) {
        send(reply);
        hangUpRequested = true;
      } else if (!reply.isEmpty() && !hangUpRequested) {
        send(reply);
      }
    } else if (!pty && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
      ::close(fd);  // the loader closed or reset the connection; wait for the next
      fd = -1;
      tcpOpen = false;
    } else if (n <= 0 && (p.revents & (POLLHUP | POLLERR))) {
      // The program closed the slave; the helper's own slave keeps the line.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // The 5 ms pause keeps a hung-up line from spinning the loop, and the pass counts as quiet.
      quiet();
    }
  }
}
