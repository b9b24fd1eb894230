/*
 * Scoped test faults on the file system. ObeyFilePermissions clears three file-override
 * capabilities from the calling thread's effective set and restores them later. FileSizeLimit
 * lowers RLIMIT_FSIZE for the process. WatchedPipe makes a FIFO and, every 5 ms, briefly opens it
 * for writing to release and count blocked readers.
 */
#include "FileFaults.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace {

// All three bits are below 32, so they sit in data[0].
constexpr uint32_t FileOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Capabilities are per thread: capset touches only the caller.
bool Capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

ObeyFilePermissions::ObeyFilePermissions() {
  __user_cap_data_struct data[2] = {};
  if (!Capabilities(data, false)) return;
  savedEffective = data[0].effective;
  // Only the effective set changes; the permitted set still allows them to be raised again.
  data[0].effective &= ~FileOverrides;
  dropped = Capabilities(data, true);
}

ObeyFilePermissions::~ObeyFilePermissions() {
  if (!dropped) return;
  __user_cap_data_struct data[2] = {};
  // The current sets are read again so that only the effective set is put back.
  if (!Capabilities(data, false)) return;
  data[0].effective = savedEffective;
  Capabilities(data, true);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
  rlimit limit = saved;
  // Only the soft limit changes; the hard limit stays.
  limit.rlim_cur = bytes;
  set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (set) setrlimit(RLIMIT_FSIZE, &saved);
}

WatchedPipe::WatchedPipe(std::string name) : path(std::move(name)) {
  made = ::mkfifo(path.c_str(), 0644) == 0;
  if (!made) return;
  watcher = std::thread([this] {
    while (!stopping) {
      // Without a reader a non-blocking open for writing fails at once.
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        ++found;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

WatchedPipe::~WatchedPipe() {
  stopping = true;
  if (watcher.joinable()) watcher.join();
  if (made) ::unlink(path.c_str());
}
