#pragma once
// File-system faults: permissions for tests that run as root (root reads
// and writes past every permission, so a read-only folder or an unreadable
// file means nothing to it until the calling thread gives up that
// override), a size limit, and a named pipe where a file is expected.
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// While it lives, the calling thread (the window's) obeys file permissions
// as any user would. Without the override to begin with it changes nothing.
class ObeyFilePermissions {
 public:
  ObeyFilePermissions();
  ~ObeyFilePermissions();
  ObeyFilePermissions(const ObeyFilePermissions&) = delete;
  ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
  bool ok() const { return dropped; }

 private:
  uint32_t savedEffective = 0;
  bool dropped = false;
};

// While it lives, no file of the process grows beyond bytes: a write past
// the limit fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return set; }

 private:
  rlimit saved{};
  bool set = false;
};

// A named pipe at path, made now and removed when this goes. Whoever opens
// it to read waits there for a writer: while this lives, each such reader
// is found within milliseconds, let go (a writer opens and closes again, so
// the reader reads an empty pipe) and counted. A test of a program that
// must never open the pipe then fails on the count instead of hanging.
class WatchedPipe {
 public:
  explicit WatchedPipe(std::string path);
  ~WatchedPipe();
  WatchedPipe(const WatchedPipe&) = delete;
  WatchedPipe& operator=(const WatchedPipe&) = delete;
  bool ok() const { return made; }
  const std::string& name() const { return path; }
  // How often a reader was found holding the pipe open.
  int readersFound() const { return found; }

 private:
  std::string path;
  bool made = false;
  std::atomic<int> found{0};
  std::atomic<bool> stopping{false};
  std::thread watcher;
};
