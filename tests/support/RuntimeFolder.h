#pragma once
// XDG_RUNTIME_DIR for a test, fuzz or benchmark process: a folder of the
// process's own in the temporary folder, made with mode 0700 as Qt asks of a
// runtime folder, and removed with what it holds when the process ends. A
// fixed folder shared by every run would belong to the first user who made
// it, and Qt warns every other user about it (a warning fails a test).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

// Call before the application object exists. False when no folder could be made.
inline bool UseOwnRuntimeFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vextral-runtime-XXXXXX"));
  if (!folder.isValid()) return false;
  setenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()).constData(), 1);
  return true;
}
