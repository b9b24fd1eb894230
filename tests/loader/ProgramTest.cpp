// The real program as a process, in a working directory of its own.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

TEST(RomcasterProgram, UnattendedWithoutAnsweringPortShowsTheErrorAndExitsWithZero) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile defaults(dir.filePath("LoaderDefault.ini"));
  ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
  defaults.write("[Serial]\r\nComPort=COM2\r\nBaud=38400\r\nDataBits=8\r\nParity=0\r\nStopBits=1\r\n"
                 "[Script]\r\nScript=auto.sld\r\nFolder=..\r\nMode=Automatic\r\n");
  defaults.close();

  QProcess program;
  program.setWorkingDirectory(dir.path());
  // The test environment already maps every COM port to an absent device.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("DIALOGS_AUTOANSWER", "1");
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(ROMCASTER_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(err.contains("box: [Romcaster] Error!! COM port communication failed. Please check RS232 "
                           "connection/INI settings. Exiting application\n"))
      << err.toStdString();
  EXPECT_EQ(err.count("box: "), 1) << err.toStdString();
}
