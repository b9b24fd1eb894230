#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

}  // namespace

bool UseOwnPseudoTerminals() {
  const std::string uid = std::to_string(::getuid());
  const std::string gid = std::to_string(::getgid());
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // The same user and group inside as outside, so that files keep their owner.
  WriteProcFile("/proc/self/setgroups", "deny");
  if (!WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
      !WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1")) {
    // Nobody's files would be the process's own: nothing could run right.
    std::fprintf(stderr, "cannot map user %s and group %s into the namespace\n", uid.c_str(), gid.c_str());
    std::abort();
  }
  // Mounts made here stay in this namespace; /dev/ptmx opens the instance
  // mounted beside it on /dev/pts.
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("devpts", "/dev/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=0600") == 0;
}

PseudoTerminal::PseudoTerminal() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    master = -1;
    return;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  heldSlave = slave;
  path = name;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // A program the test starts must not inherit the line: its copies would
  // keep the line up after a hang-up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(heldSlave, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (mapped) setenv(("SERIAL_COM" + std::to_string(mapped)).c_str(), AbsentDevice, 1);
  hangUp();
  if (!folder.empty()) ::rmdir(folder.c_str());
}

void PseudoTerminal::mapAsCom(int comNumber) {
  if (master < 0) return;
  if (folder.empty()) {
    std::string pattern = QDir::tempPath().toStdString() + "/vextral-pty-XXXXXX";
    if (::mkdtemp(pattern.data())) folder = pattern;
  }
  if (!link.empty()) ::unlink(link.c_str());
  link = folder + "/COM" + std::to_string(comNumber);
  if (folder.empty() || ::symlink(path.c_str(), link.c_str()) != 0) link = AbsentDevice;
  mapped = comNumber;
  setenv(("SERIAL_COM" + std::to_string(comNumber)).c_str(), link.c_str(), 1);
}

bool PseudoTerminal::write(const QByteArray& bytes) {
  qsizetype done = 0;
  QElapsedTimer clock;
  clock.start();
  while (master >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (clock.elapsed() > 10000) return false;
    pollfd p{master, POLLOUT, 0};
    ::poll(&p, 1, 50);
  }
  return master >= 0;
}

QByteArray PseudoTerminal::read(int timeoutMs) {
  QByteArray got;
  QElapsedTimer clock;
  clock.start();
  while (master >= 0) {
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, n);
      continue;
    }
    const int left = timeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    // After the first bytes, a short quiet moment ends the read.
    const int rc = ::poll(&p, 1, got.isEmpty() ? left : std::min(left, 20));
    if (rc <= 0 && !got.isEmpty()) break;
    if (rc > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
      // The program closed the slave; our own slave keeps the line up.
      ::poll(nullptr, 0, 5);
    }
  }
  return got;
}

QByteArray PseudoTerminal::readUntil(const QByteArray& text, int timeoutMs) {
  QByteArray got;
  QElapsedTimer clock;
  clock.start();
  while (!got.contains(text)) {
    const int left = timeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0) break;
    got += read(left);
  }
  return got;
}

void PseudoTerminal::hangUp() {
  if (!link.empty() && link != AbsentDevice) ::unlink(link.c_str());
  if (master >= 0) ::close(master);
  if (heldSlave >= 0) ::close(heldSlave);
  master = heldSlave = -1;
}
