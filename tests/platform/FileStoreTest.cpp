// Whole-file saves (a new file's permissions and an old one's, a save through
// a link) and plain-file reads within their limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileStore.h"

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to "".
QByteArray Bytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a symbolic link reports its own mode rather than its target's; the link test
// relies on that. Returns 0 when the name cannot be examined.
mode_t Mode(const QString& name) {
  struct stat info {};
  return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode : 0;
}

// Each test gets a fresh temporary directory, and At joins a name onto it.
class FileStoreTest : public ::testing::Test {
 protected:
  QString At(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(FileStoreTest, ANewFileGetsTheUsualPermissionsAnOldOneKeepsItsOwn) {
  // A fixed mask of 022 makes the mode of a newly created file predictable at 0644. The caller's
  // mask is put back right after the first save.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(FileStore::SaveWhole(At("new"), "abc"), FileStore::SaveResult::Saved);
  EXPECT_EQ(Bytes(At("new")), "abc");
  EXPECT_EQ(Mode(At("new")) & 0777, 0644u);
  ::umask(mask);

  // Narrowing the file to 0600 means the second save must keep the existing mode instead of
  // recreating the file at 0644.
  ASSERT_TRUE(QFile::setPermissions(At("new"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(FileStore::SaveWhole(At("new"), "longer text"), FileStore::SaveResult::Saved);
  EXPECT_EQ(Bytes(At("new")), "longer text");
  EXPECT_EQ(Mode(At("new")) & 0777, 0600u);
  // Listing hidden files as well shows that the save leaves nothing behind beside the file itself.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new"});
}

TEST_F(FileStoreTest, ThroughALinkTheFileItNamesIsReplacedAndTheLinkStays) {
  ASSERT_EQ(FileStore::SaveWhole(At("target"), "old"), FileStore::SaveResult::Saved);
  ASSERT_TRUE(QFile::link(At("target"), At("link")));
  // After saving through the link, the link must still be a link and the file it names must hold
  // the new bytes.
  EXPECT_EQ(FileStore::SaveWhole(At("link"), "new"), FileStore::SaveResult::Saved);
  EXPECT_TRUE(S_ISLNK(Mode(At("link"))));
  EXPECT_EQ(Bytes(At("target")), "new");
}

TEST_F(FileStoreTest, OnlyAPlainFileIsReadAndAtMostWhatIsAskedFor) {
  ASSERT_EQ(FileStore::SaveWhole(At("plain"), QByteArray(10, 'x')), FileStore::SaveResult::Saved);
  // The second argument caps the bytes read: 4 of the 10 on disk, or all 10 when 100 are allowed.
  EXPECT_EQ(FileStore::ReadPlainFile(At("plain"), 4), QByteArray(4, 'x'));
  EXPECT_EQ(FileStore::ReadPlainFile(At("plain"), 100), QByteArray(10, 'x'));
  EXPECT_EQ(FileStore::ReadPlainFile(At("missing"), 100), std::nullopt);
  ASSERT_EQ(::mkfifo(QFile::encodeName(At("fifo")).constData(), 0644), 0);
  // Opening a fifo for reading with no writer would normally block, so it is expected to be
  // rejected before any such wait.
  EXPECT_EQ(FileStore::ReadPlainFile(At("fifo"), 100), std::nullopt);  // and no wait for a writer
  EXPECT_EQ(FileStore::ReadPlainFile(dir.path(), 100), std::nullopt);
  EXPECT_EQ(FileStore::ReadPlainFile("/dev/zero", 100), std::nullopt);
  EXPECT_EQ(FileStore::SaveWhole(At("fifo"), "x"), FileStore::SaveResult::CannotCreate);
  // An empty name, a fifo and a missing folder all fail at creation rather than later.
  EXPECT_EQ(FileStore::SaveWhole(QString(), "x"), FileStore::SaveResult::CannotCreate);
  EXPECT_EQ(FileStore::SaveWhole(At("no folder/file"), "x"), FileStore::SaveResult::CannotCreate);
}
