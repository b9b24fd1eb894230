#pragma once
// The temporary and runtime folder of a test, fuzz or benchmark process: a
// folder of the process's own in the temporary folder, made with mode 0700 as
// Qt asks of a runtime folder. From then on it is the process's TMPDIR and
// XDG_RUNTIME_DIR, so everything the process and the programs it starts put
// in the temporary folder lies inside it, and it goes with what it holds when
// the process ends, or aborts on a fatal message or a failed check
// (RemoveOwnRuntimeFolder). A process killed outright cannot remove it: its
// name holds the user's and the process's ids, by which the test run's last
// step (tests/checks/SweepRuntimeFolders.cmake) removes the folders whose
// process has gone. A fixed folder shared by every run would belong to the
// first user who made it, and Qt warns every other user about it (a warning
// fails a test).
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

struct OwnRuntimeFolderRecord {
  QTemporaryDir* folder = nullptr;
  pid_t madeBy = 0;  // a child forked from the process leaves it alone
};
inline OwnRuntimeFolderRecord& OwnRuntimeFolder() {
  static OwnRuntimeFolderRecord record;
  return record;
}

// Call before the application object exists. False when no folder could be made.
inline bool UseOwnRuntimeFolder() {
  static QTemporaryDir folder(QDir::tempPath() +
                              QStringLiteral("/vextral-test-%1-%2-XXXXXX").arg(getuid()).arg(getpid()));
  if (!folder.isValid()) return false;
  const QByteArray path = QFile::encodeName(folder.path());
  setenv("XDG_RUNTIME_DIR", path.constData(), 1);
  setenv("TMPDIR", path.constData(), 1);
  OwnRuntimeFolder() = {&folder, getpid()};
  return true;
}

// For a process about to abort, which runs no destructor.
inline void RemoveOwnRuntimeFolder() {
  const OwnRuntimeFolderRecord& own = OwnRuntimeFolder();
  if (own.folder && own.madeBy == getpid()) own.folder->remove();
}
