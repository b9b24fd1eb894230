// The program as a process, in a working directory of its own: its test
// build, whose boxes are answered on standard error, on a sped-up clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EmulatedLoaderUnit.h"

namespace {

// Unattended, COM1 at 115200 baud, the script auto.sld.
const QByteArray UnattendedOnCom1 =
    "[Serial]\r\nComPort=COM1\r\nBaud=115200\r\nDataBits=8\r\nParity=0\r\nStopBits=1\r\n"
    "[Script]\r\nScript=auto.sld\r\nFolder=..\r\nMode=AUTOMATIC\r\n";

// False when the file could not be written.
[[nodiscard]] bool writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& content) {
  QFile f(dir.filePath(name));
  const bool written = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
  EXPECT_TRUE(written) << "cannot write " << name << ": " << f.errorString().toStdString();
  return written;
}

// Runs Romcaster in dir until it ends with exitCode, its boxes answered and
// written to stderr; gives what it wrote there.
QString runRomcaster(const QTemporaryDir& dir, int exitCode) {
  // Ten times as fast: the run's pauses take a tenth, and its shortest
  // prompt wait (7 s) still lasts longer than any transfer here takes.
  constexpr const char* Speed = "10";
  QProcess program;
  program.setWorkingDirectory(dir.path());
  // The test environment maps every COM port to an absent device unless a test mapped it.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TEST_BUILD_SPEED_FACTOR", Speed);
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(ROMCASTER_PROGRAM), {});
  EXPECT_TRUE(program.waitForStarted(10000));
  EXPECT_TRUE(program.waitForFinished(90000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), exitCode);
  return QString::fromLocal8Bit(program.readAllStandardError());
}

}  // namespace

TEST(RomcasterProgram, UnattendedWithoutAnsweringPortShowsTheErrorAndExitsWithOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFile(dir, "LoaderDefault.ini",
                        "[Serial]\r\nComPort=COM2\r\nBaud=38400\r\nDataBits=8\r\nParity=0\r\nStopBits=1\r\n"
                        "[Script]\r\nScript=auto.sld\r\nFolder=..\r\nMode=Automatic\r\n"));
  const QString err = runRomcaster(dir, 1);
  EXPECT_TRUE(
      err.contains("box: [Romcaster] Error!! COM port communication failed. Please check RS232 "
                   "connection/INI settings. Exiting application\n"))
      << err.toStdString();
  EXPECT_EQ(err.count("box: "), 1) << err.toStdString();
}

TEST(RomcasterProgram, UnattendedUploadsTheScriptsFileAndExitsWithZero) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFile(dir, "LoaderDefault.ini", UnattendedOnCom1));
  ASSERT_TRUE(writeFile(dir, "auto.sld",
                        "; firmware update\r\n_SC \"LOADR\"\r\n_TC \"^M\"\r\n_LP 1\r\n"
                        "_LF fw.bin\r\n_LA 0x8000\r\n_LV v2.1\r\n_LD\r\n"));
  QByteArray firmware;
  for (int i = 0; i < 9000; ++i) firmware += static_cast<char>((i * 31 + 7) % 256);
  ASSERT_TRUE(writeFile(dir, "fw.bin", firmware));
  unsigned sum = 0;
  for (const char c : firmware) sum += static_cast<unsigned char>(c);

  // The unit on a pseudo-terminal as COM1; every other port stays absent.
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  const QString err = runRomcaster(dir, 0);
  EXPECT_FALSE(err.contains("box: ")) << err.toStdString();

  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].commandLine, "LF 0x8000 9000 " + QByteArray::number(sum % 65536, 16).toStdString() + " V2.1");
  EXPECT_EQ(uploads[0].received, 9000);
  EXPECT_EQ(uploads[0].checksum, sum % 65536);
}

TEST(RomcasterProgram, UnattendedUploadToAUnitThatGoesAwayFailsAndExitsWithThree) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFile(dir, "LoaderDefault.ini", UnattendedOnCom1));
  ASSERT_TRUE(writeFile(
      dir, "auto.sld",
      "_SC \"LOADR\"\r\n_TC \"^M\"\r\n_LP 1\r\n_LF fw.bin\r\n_LA 0x8000\r\n_LV v2.1\r\n_LD\r\n_SC \"NEXT\"\r\n"));
  ASSERT_TRUE(writeFile(dir, "fw.bin", QByteArray(60000, '\x5a')));

  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  unit->with([](emu::LoaderUnitProtocol& p) { p.hangUpAfterUploadBytes = 8000; });
  const QString err = runRomcaster(dir, 3);
  EXPECT_EQ(err.count("box: "), 3) << err.toStdString();
  EXPECT_TRUE(
      err.contains("box: [Romcaster] Upload cancelled/incomplete!!! Upload for fw.bin section was incomplete.\n"))
      << err.toStdString();
  EXPECT_TRUE(
      err.contains("box: [Romcaster] Error! Unable to receive prompt after upload. Upload unsuccessful. "
                   "Exiting script.\n"))
      << err.toStdString();
  EXPECT_TRUE(err.contains("box: [Romcaster] Error! Communications lost.\n")) << err.toStdString();

  // The unit's record: the file announced and cut off.
  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].announcedSize, 60000);
  EXPECT_GE(uploads[0].received, 8000);
  EXPECT_FALSE(uploads[0].complete());
  EXPECT_FALSE(unit->received().contains("NEXT"));
}
