#pragma once
// Loopback addresses of this process's own, for far ends that a program
// reaches at one port for every address (the console dials its switcher at
// one port, which a test sets): with its own address a test never meets
// another test's far end, in this process or in another run beside it.
//
// The candidates are 127.n.h.l: h.l derived from the process id, n counting
// the addresses this process has asked for (never 127.0.x.x, no last part 0
// or 255). An address is ours only once a socket of ours is bound to it at
// the port, without SO_REUSEADDR, so nobody else can bind it: a candidate
// someone else holds is passed over for the next one. Every test process
// claims its addresses at the same port, OwnLoopbackPort, so that a claim
// keeps out every other process that derived the same address.
#include <array>
#include <cstdint>
#include <string>

// Above 1023, so that any user may bind it, and below the range the system
// hands out to outgoing connections.
inline constexpr uint16_t OwnLoopbackPort = 10023;

struct OwnLoopbackSocket {
  int fd = -1;  // -1: none could be had; standard error says why
  std::string address;
  uint16_t port = 0;  // as bound (port 0 asked: the one the system chose)
};

// A TCP socket on an address of our own at port (0: any free port),
// listening with backlog, or only bound where backlog is negative: a
// connect there is then refused. The caller closes fd.
OwnLoopbackSocket BindOwnLoopback(uint16_t port, int backlog);

// The candidate the next BindOwnLoopback tries first.
std::string NextLoopbackCandidate();

// The four parts of a dotted address, as a unit reports its own or a dialog
// takes them.
std::array<uint8_t, 4> AddressParts(const std::string& address);

// An address of our own where nothing listens at port: connects to it are
// refused, and while this lives nobody else can bind it there.
class RefusingLoopbackAddress {
 public:
  explicit RefusingLoopbackAddress(uint16_t port = OwnLoopbackPort);
  ~RefusingLoopbackAddress();
  RefusingLoopbackAddress(const RefusingLoopbackAddress&) = delete;
  RefusingLoopbackAddress& operator=(const RefusingLoopbackAddress&) = delete;

  bool ok() const { return held.fd >= 0; }
  const std::string& address() const { return held.address; }
  uint16_t port() const { return held.port; }

 private:
  OwnLoopbackSocket held;
};
