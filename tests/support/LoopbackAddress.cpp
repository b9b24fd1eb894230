#include "LoopbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Parts = 254;             // the values 1..254 of a part
constexpr long Blocks = 256L * Parts;  // the values of h.l
// Candidates tried before giving up: each one taken means another process
// derived the same address, which should be rare.
constexpr int Tries = 16;

std::atomic<int> handedOut{0};

// The n-th candidate of process pid: 127.n.h.l with h.l from pid; past 254
// addresses it goes on in the block of the next process id.
std::string Candidate(long pid, int n) {
  const long block = (pid % Blocks + n / Parts) % Blocks;
  return "127." + std::to_string(1 + n % Parts) + "." + std::to_string(block / Parts) + "." +
         std::to_string(1 + block % Parts);
}

}  // namespace

std::string NextLoopbackCandidate() { return Candidate(getpid(), handedOut.load()); }

std::array<uint8_t, 4> AddressParts(const std::string& address) {
  std::array<uint8_t, 4> parts{};
  in_addr bytes{};
  inet_pton(AF_INET, address.c_str(), &bytes);
  std::memcpy(parts.data(), &bytes, parts.size());
  return parts;
}

OwnLoopbackSocket BindOwnLoopback(uint16_t port, int backlog) {
  std::string tried;
  for (int attempt = 0; attempt < Tries; ++attempt) {
    OwnLoopbackSocket own;
    own.address = Candidate(getpid(), handedOut++);
    own.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, own.address.c_str(), &where.sin_addr);
    socklen_t length = sizeof where;
    // A listen can fail too: another socket was bound there meanwhile.
    if (own.fd >= 0 && bind(own.fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
        (backlog < 0 || listen(own.fd, backlog) == 0) &&
        getsockname(own.fd, reinterpret_cast<sockaddr*>(&where), &length) == 0) {
      own.port = ntohs(where.sin_port);
      return own;
    }
    const int error = errno;
    if (own.fd >= 0) close(own.fd);
    if (error != EADDRINUSE) {
      std::fprintf(stderr, "cannot bind %s port %u: %s\n", own.address.c_str(), port, std::strerror(error));
      return {};
    }
    std::fprintf(stderr, "%s port %u is taken; trying the next address\n", own.address.c_str(), port);
    tried += (tried.empty() ? "" : ", ") + own.address;
  }
  std::fprintf(stderr, "no loopback address of this process's own is free at port %u (taken: %s)\n", port,
               tried.c_str());
  return {};
}

RefusingLoopbackAddress::RefusingLoopbackAddress(uint16_t port) : held(BindOwnLoopback(port, -1)) {}

RefusingLoopbackAddress::~RefusingLoopbackAddress() {
  if (held.fd >= 0) close(held.fd);
}
