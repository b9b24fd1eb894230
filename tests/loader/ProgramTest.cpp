// The program as a process, in a working directory of its own: its test
// build, whose boxes are answered on standard error, on a sped-up clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "EmulatedLoaderUnit.h"
#include "Waits.h"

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
  // As fast as keeps the runs' shortest bound that the unit must beat, a
  // prompt wait of 125 ticks (6.875 s), 2 s long in real time.
  const QString speed = QString::number(SpeedKeeping(125 * 55));
  QProcess program;
  program.setWorkingDirectory(dir.path());
  // The test environment maps every COM port to an absent device unless a test mapped it.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TEST_BUILD_SPEED_FACTOR", speed);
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

struct LostUnitCase {
  const char* name;
  QByteArray script;
  std::function<void(emu::LoaderUnitProtocol&)> fault;
  std::vector<std::string> boxes;  // every box, in order
};

void PrintTo(const LostUnitCase& c, std::ostream* os) { *os << c.name; }

class RomcasterProgramLosingTheUnit : public ::testing::TestWithParam<LostUnitCase> {};

// The unit goes away during an unattended run: the line that meets the loss
// says so, one box says why, and the calling process learns it from the code.
TEST_P(RomcasterProgramLosingTheUnit, ShowsTheLineAndTheLossAndExitsWithThree) {
  const LostUnitCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFile(dir, "LoaderDefault.ini", UnattendedOnCom1));
  ASSERT_TRUE(writeFile(dir, "auto.sld", c.script + "_SC \"NEXT\"\r\n"));
  ASSERT_TRUE(writeFile(dir, "fw.bin", QByteArray(200000, '\x5a')));

  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  unit->with(c.fault);
  const QString err = runRomcaster(dir, 3);
  QStringList boxes;
  for (const QString& line : err.split('\n'))
    if (line.startsWith("box: [Romcaster] ")) boxes << line.mid(17);
  QStringList expected;
  for (const std::string& box : c.boxes) expected << QString::fromStdString(box);
  EXPECT_EQ(boxes, expected) << err.toStdString();
  EXPECT_EQ(unit->received().indexOf("NEXT"), -1);
  for (const emu::UploadRecord& upload : unit->uploads()) EXPECT_FALSE(upload.complete());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RomcasterProgramLosingTheUnit,
    ::testing::Values(
        // Gone with the first line of _TC, whose wait sees the port fail
        // before the hang-up has come through the message loop.
        LostUnitCase{"AtALineThatFails",
                     "_TC \"^M\"\r\n",
                     [](emu::LoaderUnitProtocol& p) { p.hangUpAfterLines = 2; },  // the start's probe, then _TC's
                     {"Error! Unable to get response from unit(_TC)! Exiting script", "Error! Communications lost."}},
        LostUnitCase{"MidUpload",
                     "_SC \"LOADR\"\r\n_TC \"^M\"\r\n_LP 1\r\n_LF fw.bin\r\n_LA 0x8000\r\n_LV v2.1\r\n_LD\r\n",
                     [](emu::LoaderUnitProtocol& p) { p.hangUpAfterUploadBytes = 8000; },
                     {"Upload cancelled/incomplete!!! Upload for fw.bin section was incomplete.",
                      "Error! Communications lost."}}),
    [](const ::testing::TestParamInfo<LostUnitCase>& info) { return std::string(info.param.name); });
