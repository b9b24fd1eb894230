// The runtime folder the shared main gives each test process: the user's
// own, mode 0700, so Qt takes it without a warning whoever runs the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStandardPaths>

TEST(RuntimeFolder, IsThisUsersOwnAndQtTakesItWithoutAWarning) {
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  ASSERT_FALSE(folder.isEmpty());
  // A folder Qt finds wrong draws a warning, which fails the test.
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString(), folder.toStdString());
  const QFileInfo info(folder);
  EXPECT_TRUE(info.isDir());
  EXPECT_EQ(info.ownerId(), getuid());
  EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
