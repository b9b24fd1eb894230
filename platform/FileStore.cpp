#include "FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <utility>

namespace FileStore {
namespace {

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd; }
  int release() { return std::exchange(fd, -1); }
  // Closes now; false when the close reports an error.
  bool close() {
    const int f = fd;
    fd = -1;
    return ::close(f) == 0;
  }

 private:
  int fd;
};

bool IsPlain(const struct stat& info) { return S_ISREG(info.st_mode); }

// A file that could not be opened for writing is not replaced either. The
// open itself tells, as the caller's rights stand; it changes nothing.
bool MayWrite(const QByteArray& name) {
  Descriptor fd(::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  return fd.get() >= 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A new file of its own beside target, with the permissions a new file gets.
int CreateBeside(const QByteArray& target, QByteArray& name) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray directory = slash < 0 ? QByteArray() : target.left(slash + 1);
  // Cut, so that a long name still leaves room for the suffix.
  const QByteArray base = target.mid(slash + 1).left(64);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectoryOf(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray directory = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  Descriptor fd(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

int OpenPlainFile(const char* name) {
  struct stat info {};
  // Looked at before opening: opening a device or a pipe can block or act.
  if (!name || !*name || ::stat(name, &info) != 0 || !IsPlain(info)) return -1;
  Descriptor fd(::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  // What was opened may have been put in its place since the look.
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !IsPlain(info)) return -1;
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  return fd.release();
}

std::optional<QByteArray> ReadPlainFile(const QString& path, qsizetype maxBytes) {
  Descriptor fd(OpenPlainFile(QFile::encodeName(path).constData()));
  if (fd.get() < 0) return std::nullopt;
  QByteArray bytes;
  char buffer[4096];
  while (bytes.size() < maxBytes) {
    const ssize_t n =
        ::read(fd.get(), buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(maxBytes - bytes.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

SaveResult SaveWhole(const QString& path, const QByteArray& bytes) {
  // A file-size limit must fail the write, not end the program.
  static const bool sizeLimitFailsWrites = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)sizeLimitFailsWrites;

  QByteArray target = QFile::encodeName(path);
  if (target.isEmpty()) return SaveResult::CannotCreate;
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists) {
    if (!IsPlain(old) || !MayWrite(target)) return SaveResult::CannotCreate;
    // Through a link: the file it names is replaced, the link stays.
    char resolved[PATH_MAX];
    if (::realpath(target.constData(), resolved)) target = resolved;
  }

  QByteArray temporary;
  Descriptor fd(CreateBeside(target, temporary));
  if (fd.get() < 0) return SaveResult::CannotCreate;
  if (exists) {
    (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
    ::fchmod(fd.get(), old.st_mode & 07777);
  }
  const bool written = WriteAll(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size())) &&
                       ::fsync(fd.get()) == 0 && fd.close() && ::rename(temporary.constData(), target.constData()) == 0;
  if (!written) {
    ::unlink(temporary.constData());
    return SaveResult::CannotWrite;
  }
  SyncDirectoryOf(target);
  return SaveResult::Saved;
}

}  // namespace FileStore
