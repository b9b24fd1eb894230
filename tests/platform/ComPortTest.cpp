// The serial port stand-in against a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <thread>

#include "Application.h"
#include "Clock.h"
#include "PseudoTerminal.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TApdStatusLight.h"
#include "Waits.h"

namespace {

double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

struct OpenPort : ::testing::Test {
  PseudoTerminal pty;
  TApdComPort port;
  int opens = 0, closes = 0, hangUps = 0;
  int openAtHangUp = -1;  // whether the port was open when OnHangUp came
  std::vector<int> triggers;
  QByteArray tapped;

  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    pty.mapAsCom(3);
    QObject::connect(&port, &TApdComPort::OnPortOpen, [this] { ++opens; });
    QObject::connect(&port, &TApdComPort::OnPortClose, [this] { ++closes; });
    QObject::connect(&port, &TApdComPort::OnHangUp, [this] {
      ++hangUps;
      openAtHangUp = port.Open() ? 1 : 0;
    });
    QObject::connect(&port, &TApdComPort::OnTriggerAvail, [this](int n) { triggers.push_back(n); });
    QObject::connect(&port, &TApdComPort::OnChunk, [this](const QByteArray& c) { tapped += c; });
    port.setComNumber(3);
    port.setBaud(57600);
    port.setHWFlowOptions(hwfUseRTS | hwfRequireCTS);
    ASSERT_TRUE(port.setOpen(true)) << port.LastError().toStdString();
  }
};

}  // namespace

TEST(ComPortDevices, ComNumbersMapToDevicesAndAbsentPortsCannotOpen) {
  EXPECT_EQ(TApdComPort::DeviceForCom(2), QString(AbsentDevice));  // the test main hides real ports
  unsetenv("SERIAL_COM7");
  EXPECT_EQ(TApdComPort::DeviceForCom(7), "/dev/ttyS6");
  setenv("SERIAL_COM7", AbsentDevice, 1);

  TApdComPort port;
  int events = 0;
  QObject::connect(&port, &TApdComPort::OnPortOpen, [&] { ++events; });
  port.setComNumber(2);
  EXPECT_FALSE(IsPortAvailable(2));
  EXPECT_FALSE(IsPortAvailable(0));
  EXPECT_FALSE(port.setOpen(true));
  EXPECT_FALSE(port.Open());
  EXPECT_TRUE(port.LastError().contains("COM2"));
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(port.PutString("x"));
  EXPECT_TRUE(port.CTS());  // unknown counts as set
}

TEST_F(OpenPort, SettingsReachTheDeviceAndEventsComeOncePerChange) {
  EXPECT_EQ(opens, 1);
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B57600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  port.setBaud(19200);  // an open port takes the rate at once
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);

  EXPECT_FALSE(port.LinesKnown());
  EXPECT_TRUE(port.CTS());
  EXPECT_TRUE(port.setOpen(true));
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(port.setOpen(false));
  EXPECT_TRUE(port.setOpen(false));
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(port.setOpen(true));
  EXPECT_EQ(opens, 2);
}

TEST_F(OpenPort, OutputGoesOutByteForByteAndNeverPastTheFreeSpace) {
  const QByteArray line("RTEMP 5 0\r\0\xff", 12);
  ASSERT_TRUE(port.PutString(line));
  EXPECT_EQ(pty.readUntil(QByteArray("\xff", 1), 2000), line);
  EXPECT_EQ(port.OutBuffFree(), 4096);

  port.setOutSize(8);
  EXPECT_FALSE(port.PutBlock("123456789", 9));
  EXPECT_TRUE(port.PutBlock("12345678", 8));
  EXPECT_EQ(pty.readUntil("8", 2000), "12345678");
}

TEST_F(OpenPort, DataEventsComeOnlyThroughTheMessageLoop) {
  ASSERT_TRUE(pty.write("ab#cd"));
  // A wait that does not yield finds the text, and nothing is delivered meanwhile.
  bool postedRan = false;
  QTimer::singleShot(0, [&] { postedRan = true; });
  EXPECT_TRUE(port.WaitForString("#", 80, false, false));
  EXPECT_TRUE(triggers.empty());
  EXPECT_FALSE(postedRan);
  EXPECT_TRUE(port.CharReady());  // the wait keeps what it found

  Application::ProcessMessages();
  ASSERT_EQ(triggers, std::vector<int>{5});
  EXPECT_EQ(tapped, "ab#cd");
  char got[16] = {};
  EXPECT_EQ(port.GetBlock(got, 16), 5);
  EXPECT_EQ(QByteArray(got, 5), "ab#cd");
  EXPECT_FALSE(port.CharReady());

  // What was flushed before the loop ran is not reported.
  ASSERT_TRUE(pty.write("zz"));
  EXPECT_TRUE(port.WaitForString("zz", 80, false, false));
  port.FlushInBuffer();
  Application::ProcessMessages();
  EXPECT_EQ(triggers.size(), 1u);
  EXPECT_EQ(port.InBuffUsed(), 0);
}

TEST_F(OpenPort, WaitForStringTimesOutInTicksAndHonoursCaseAndYield) {
  Clock::SetSpeedFactor(20);
  const int64_t before = Clock::NowMs();
  EXPECT_FALSE(port.WaitForString("#", 10, false, false));
  const int64_t spent = Clock::NowMs() - before;
  EXPECT_GE(spent, 10 * 55);
  EXPECT_LT(spent, 10 * 55 * 20);

  // The bytes in the port before the short waits, so that neither races them.
  ASSERT_TRUE(pty.write("READY>"));
  ASSERT_TRUE(RunUntil([&] { return port.InBuffUsed() == 6; }));
  EXPECT_FALSE(port.WaitForString("ready", 5, false, false));
  EXPECT_TRUE(port.WaitForString("ready", 5, false, true));

  // Yielding: the loop runs, and a handler that takes the bytes out of the
  // buffer does not hide them from the wait.
  port.FlushInBuffer();
  QObject::connect(&port, &TApdComPort::OnTriggerAvail, [&](int n) {
    char sink[64];
    port.GetBlock(sink, n);
  });
  bool postedRan = false;
  QTimer::singleShot(0, [&] {
    postedRan = true;
    pty.write(">");
  });
  // The byte crosses the pseudo-terminal in real time: the wait lasts 2 s of it.
  Clock::SetSpeedFactor(SpeedKeeping(200 * 55));
  EXPECT_TRUE(port.WaitForString(">", 200, true, false));
  EXPECT_TRUE(postedRan);
  Clock::SetSpeedFactor(RealTime);
}

// A reader that takes less than a burst holds is told of the rest without
// any new byte coming: the tail of a reply carries its prompt.
TEST_F(OpenPort, WhatAHandlerLeavesIsReportedAgainUntilTaken) {
  QByteArray taken;
  QObject::connect(&port, &TApdComPort::OnTriggerAvail, [&](int) {
    char part[10];
    taken.append(part, port.GetBlock(part, 10));
  });
  const QByteArray burst = QByteArray(94, 'x') + '>';
  ASSERT_TRUE(pty.write(burst));
  ASSERT_TRUE(port.WaitForString(">", 80, false, false));
  ASSERT_TRUE(RunUntil([&] { return taken.size() == burst.size(); })) << taken.size();
  EXPECT_EQ(taken, burst);
  EXPECT_EQ(triggers, (std::vector<int>{95, 85, 75, 65, 55, 45, 35, 25, 15, 5}));
}

TEST_F(OpenPort, InputBufferNeverGrowsPastItsSize) {
  port.setInSize(100);
  ASSERT_TRUE(pty.write(QByteArray(300, 'x')));
  EXPECT_FALSE(port.WaitForString("y", 4, false, false));
  EXPECT_EQ(port.InBuffUsed(), 100);
  Application::ProcessMessages();
  ASSERT_FALSE(triggers.empty());
  EXPECT_EQ(triggers.back(), 100);

  QByteArray all;
  char chunk[100];
  RunUntil([&] {
    all.append(chunk, port.GetBlock(chunk, 100));
    EXPECT_LE(port.InBuffUsed(), 100);
    return all.size() >= 300;
  });
  EXPECT_EQ(all, QByteArray(300, 'x'));
}

// The output wait ends when the far end has taken every byte, or at its
// deadline while it takes none; a pseudo-terminal's CTS counts as set.
TEST_F(OpenPort, TheOutputWaitEndsOnceTheFarEndHasTakenItAll) {
  port.setOutSize(40000);
  const QByteArray block = QByteArray(29999, 'd') + 'e';  // more than the pseudo-terminal holds
  ASSERT_TRUE(port.PutBlock(block.constData(), static_cast<int>(block.size())));
  Clock::SetSpeedFactor(100);
  const int64_t soon = Clock::NowMs() + 1000;
  EXPECT_FALSE(port.WaitOutBuffEmpty(soon));
  EXPECT_GE(Clock::NowMs(), soon);
  Clock::SetSpeedFactor(RealTime);

  QByteArray taken;
  std::thread farEnd([&] { taken = pty.readUntil("e", 20000); });
  const int64_t deadline = Clock::NowMs() + 60000;
  EXPECT_TRUE(port.WaitOutBuffEmpty(deadline));
  EXPECT_LT(Clock::NowMs(), deadline);
  farEnd.join();
  EXPECT_EQ(taken, block);
  EXPECT_TRUE(port.WaitForCTS(Clock::NowMs()));
}

TEST_F(OpenPort, HangUpClosesThePortOnceWithoutSpinning) {
  ASSERT_TRUE(pty.write("#"));
  ASSERT_TRUE(port.WaitForString("#", 20, false, false));
  pty.hangUp();
  // A wait running into the hang-up ends at once instead of timing out.
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(port.WaitForString("never", 18 * 60, false, false));
  EXPECT_LT(clock.elapsed(), 30000);

  EXPECT_EQ(hangUps, 0);  // reported through the message loop, not inside the wait

  const double cpuBefore = cpuMs();
  EXPECT_TRUE(RunUntil([&] { return hangUps > 0; }));
  RunLoop(200);  // a port left spinning on its error would show here
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(hangUps, 1);
  EXPECT_EQ(openAtHangUp, 0);
  EXPECT_FALSE(port.Open());
  EXPECT_TRUE(port.DeviceLost());
  EXPECT_LT(cpuMs() - cpuBefore, 200.0) << "the hung-up port keeps the CPU busy";
}

TEST_F(OpenPort, AHangUpIsReportedOnceAlsoWhenTheOwnerClosedThePortFirst) {
  pty.hangUp();
  EXPECT_FALSE(port.WaitForString("never", 20, false, false));
  // The owner closes the port before the message loop runs.
  port.setOpen(false);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(RunUntil([&] { return hangUps > 0; }));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(hangUps, 1);
}

TEST_F(OpenPort, AHangUpOfALineOpenedAgainSinceIsNotReported) {
  PseudoTerminal second;
  ASSERT_TRUE(second.ok());
  pty.hangUp();
  EXPECT_FALSE(port.WaitForString("never", 20, false, false));
  // Before the report comes, the owner moves to another line that works.
  port.setOpen(false);
  second.mapAsCom(3);
  ASSERT_TRUE(port.setOpen(true));
  RunLoop(200);
  EXPECT_EQ(hangUps, 0);
  EXPECT_TRUE(port.Open());
  EXPECT_FALSE(port.DeviceLost());
  ASSERT_TRUE(second.write("ok"));
  EXPECT_TRUE(port.WaitForString("ok", 20, false, false));
}

TEST_F(OpenPort, PortTestSeesPortsInUseOnlyWhenAsked) {
  ShowPortsInUse = true;
  EXPECT_TRUE(IsPortAvailable(3));  // held by this program, and still there
  ShowPortsInUse = false;
  EXPECT_FALSE(IsPortAvailable(3));
  port.setOpen(false);
  EXPECT_TRUE(IsPortAvailable(3));
  ShowPortsInUse = true;
  // The brief open of the test did not disturb the line.
  ASSERT_TRUE(port.setOpen(true));
  ASSERT_TRUE(pty.write("ok"));
  EXPECT_TRUE(port.WaitForString("ok", 20, false, false));
}

TEST_F(OpenPort, LineLightsFollowTrafficAndStayUnlitAndUnpolledForUnknownLines) {
  TApdStatusLight cts, dcd, dsr, rxd, txd;
  TApdSLController lights;
  lights.setComPort(&port);
  lights.setCTSLight(&cts);
  lights.setDCDLight(&dcd);
  lights.setDSRLight(&dsr);
  lights.setRXDLight(&rxd);
  lights.setTXDLight(&txd);

  port.PutString("x");
  EXPECT_FALSE(txd.lit());  // not monitoring
  lights.setMonitoring(true);
  // A pseudo-terminal has no lines to read: nothing is looked at until traffic.
  EXPECT_FALSE(lights.Polling());
  port.PutString("x");
  EXPECT_TRUE(txd.lit());
  EXPECT_TRUE(lights.Polling());
  ASSERT_TRUE(pty.write("y"));
  ASSERT_TRUE(port.WaitForString("y", 20, false, false));
  Application::ProcessMessages();
  EXPECT_TRUE(rxd.lit());
  EXPECT_FALSE(cts.lit());
  EXPECT_FALSE(dcd.lit());
  EXPECT_FALSE(dsr.lit());
  EXPECT_TRUE(RunUntil([&] { return !rxd.lit() && !txd.lit(); }));  // no traffic since
  EXPECT_FALSE(lights.Polling());
  // Closed and opened again while monitoring: still nothing to look at.
  port.setOpen(false);
  ASSERT_TRUE(port.setOpen(true));
  EXPECT_FALSE(lights.Polling());
  port.PutString("z");
  EXPECT_TRUE(txd.lit());
  lights.setMonitoring(false);
  EXPECT_FALSE(txd.lit());
  EXPECT_FALSE(lights.Polling());
}
