#pragma once
// File-system faults for tests that run as root: root reads and writes past
// every permission, so a read-only folder or an unreadable file means
// nothing to it until the calling thread gives up that override.
#include <sys/resource.h>

#include <cstdint>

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
