#include "FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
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

// Writes at offset at; returns how many bytes went before a failure.
size_t WriteAt(int fd, const char* data, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  return WriteAt(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0) == static_cast<size_t>(bytes.size());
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

// Up to maxBytes from where the descriptor stands.
std::optional<QByteArray> ReadFrom(int fd, qsizetype maxBytes) {
  QByteArray bytes;
  char buffer[4096];
  while (bytes.size() < maxBytes) {
    const ssize_t n = ::read(fd, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(maxBytes - bytes.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

// A file written over in place that took written bytes of the new content
// gets its first bytes and its size back; false when that is not possible
// (they could not be read beforehand) or fails.
bool PutBack(int fd, const std::optional<QByteArray>& first, size_t written, off_t oldSize) {
  if (written == 0) return true;
  if (!first) return false;
  const size_t restore = std::min(written, static_cast<size_t>(first->size()));
  if (WriteAt(fd, first->constData(), restore, 0) != restore) return false;
  if (static_cast<off_t>(written) > oldSize && ::ftruncate(fd, oldSize) != 0) return false;
  return ::fsync(fd) == 0;
}

// Where no file can be made beside it, the file itself is written over: the
// new bytes, on disk, then the old file's end cut off. What it held where
// the new bytes go is read first and put back when they do not all go.
SaveResult WriteInPlace(const QByteArray& target, const QByteArray& bytes) {
  int fd = ::open(target.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  const bool readable = fd >= 0;
  if (!readable) fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  Descriptor file(fd);
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !IsPlain(info)) return SaveResult::CannotCreate;
  const std::optional<QByteArray> first = readable ? ReadFrom(file.get(), bytes.size()) : std::nullopt;
  const size_t size = static_cast<size_t>(bytes.size());
  const bool longer = info.st_size > bytes.size();
  const size_t written = WriteAt(file.get(), bytes.constData(), size, 0);
  if (written == size && ::fsync(file.get()) == 0 && (!longer || ::ftruncate(file.get(), bytes.size()) == 0))
    // Once the end is cut off, what it held is gone.
    return !longer || ::fsync(file.get()) == 0 ? SaveResult::Saved : SaveResult::LeftIncomplete;
  return PutBack(file.get(), first, written, info.st_size) ? SaveResult::CannotWrite : SaveResult::LeftIncomplete;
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
  return ReadFrom(fd.get(), maxBytes);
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
  if (fd.get() < 0) {
    // A folder where the user may not make files: the file itself, which
    // the user may write, takes the new content.
    const bool denied = errno == EACCES || errno == EPERM;
    return exists && denied ? WriteInPlace(target, bytes) : SaveResult::CannotCreate;
  }
  if (exists) {
    (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
    ::fchmod(fd.get(), old.st_mode & 07777);
  }
  const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close() &&
                       ::rename(temporary.constData(), target.constData()) == 0;
  if (!written) {
    ::unlink(temporary.constData());
    return SaveResult::CannotWrite;
  }
  SyncDirectoryOf(target);
  return SaveResult::Saved;
}

}  // namespace FileStore
