#pragma once
// Whole files read and written in one go, for the small records the programs
// keep. Only a plain file is read or replaced: a folder, a device or a pipe
// is neither.
#include <QByteArray>
#include <QString>
#include <optional>

namespace FileStore {

// Up to maxBytes of a plain file; empty when it cannot be opened or read.
std::optional<QByteArray> ReadPlainFile(const QString& path, qsizetype maxBytes);

// A plain file opened for reading, as a descriptor the caller closes; -1 when
// it cannot be opened or is no plain file. Nothing else is opened, so a pipe
// or a device is refused at once, never waited for.
int OpenPlainFile(const char* name);

enum class SaveResult {
  Saved,
  CannotCreate,    // nothing could be written there (a folder, a device, a read-only place)
  CannotWrite,     // the bytes did not all reach the disk (full, a size limit); the file is as it was
  LeftIncomplete,  // written in place, the bytes did not all reach the disk, and what the file held
                   // could not be put back
};

// Writes the bytes to a new file beside path, which takes the place of the
// file named path only when every byte is on disk. On any failure the file
// that was there is left as it was. An existing file keeps its permissions;
// a link keeps pointing where it did, at the new content.
// In a folder where the caller may not make a file, an existing plain file
// that the caller may write is written over in place instead; a failure
// there puts back what it held, where that can be done.
SaveResult SaveWhole(const QString& path, const QByteArray& bytes);

}  // namespace FileStore
