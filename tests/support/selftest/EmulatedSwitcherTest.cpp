// The emulated switcher: its state, its replies and its faults, over the
// serial port component and over loopback TCP.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "EmulatedSwitcher.h"
#include "SwitcherProtocol.h"
#include "TApdComPort.h"

using emu::None;

namespace {

// Joins the bytes of every response that one feed produces, so several commands can be checked as
// a single reply stream.
QByteArray feedAll(emu::SwitcherProtocol& p, const QByteArray& bytes) {
  QByteArray out;
  for (const emu::Response& r : p.feed(bytes)) out += r.bytes;
  return out;
}

// Builds the expected framing of a data reply: optional leading bytes, the two marker bytes 0x01
// 0x00, the payload, then the prompt.
QByteArray framed(const QByteArray& payload, const QByteArray& leading = {}) {
  return leading + QByteArray("\x01\x00", 2) + payload + "\r\n#";
}

}  // namespace

TEST(SwitcherProtocol, CommandsChangeTheStateTheQueriesReport) {
  emu::SwitcherProtocol p;
  // Commands are one-based on the wire and zero-based in state: RTEMP 5 3 sets routes[4].input to
  // 2. Each command answers with a bare prompt, so two commands give two prompts.
  EXPECT_EQ(feedAll(p, "RTEMP 5 3\rRTEMP 6 0\r"), "\r\n#\r\n#");
  EXPECT_EQ(p.state.routes[4].input, 2);
  EXPECT_EQ(p.state.routes[4].taken, 0);
  // TAKE 1 copies the temporary route into committed and marks it taken.
  feedAll(p, "TAKE 1\r");
  EXPECT_EQ(p.state.committed[4], 2);
  EXPECT_EQ(p.state.routes[4].taken, 1);
  feedAll(p, "RTEMP 5 9\rTAKE 0\r");
  EXPECT_EQ(p.state.routes[4].input, 2);  // back to the committed input

  // RCLOCK n sets bit n-1 of the reclocker mask (RCLOCK 9 gives 0x100 below). Here 1 is set and
  // then cleared, which leaves only 16: 0x8000, seen as bytes 4 and 5 = 0x00, 0x80.
  feedAll(p, "RCLOCK 16 1\rRCLOCK 1 1\rRCLOCK 1 0\rVISTATE 1\rFPLOCK 1\rIPCONFIG 10 0 0 7\r");
  const QByteArray info = p.state.mainInfo();
  EXPECT_EQ(static_cast<uint8_t>(info[0]), 1);
  EXPECT_EQ(static_cast<uint8_t>(info[4]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(info[5]), 0x80);
  EXPECT_EQ(static_cast<uint8_t>(info[7]), 1);
  EXPECT_EQ(info.mid(8, 6), QByteArray("2.07\0\0", 6));
  EXPECT_EQ(static_cast<uint8_t>(info[14]), 12);
  EXPECT_EQ(info.mid(15, 4), QByteArray("\x0a\x00\x00\x07", 4));

  EXPECT_EQ(feedAll(p, "MINFOVX\r"), framed(info));
  // 2 marker bytes, a 16-byte payload and the 3-byte prompt.
  EXPECT_EQ(feedAll(p, "OPINFOVX\r").size(), 2 + 16 + 3);
  p.state.modelCode = 10;
  EXPECT_EQ(feedAll(p, "OINFOVX\r"), framed(p.state.outputStatus()));
  EXPECT_EQ(p.state.outputStatus().size(), 16);
  // Lines are recorded with their ending CR.
  EXPECT_EQ(p.lines.back(), "OINFOVX\r");
}

TEST(SwitcherProtocol, GroupsKeepTheirCountsAndLoseEverythingWithTheirLastOutput) {
  emu::SwitcherProtocol p;
  feedAll(p, "GADD 1 101 5\r");  // no output yet: refused
  EXPECT_EQ(p.state.grouping.memberCount[0], 0);
  // Group 1 takes outputs 3 and 7 and then input 5. Group 2 takes output 4 and then input 5, which
  // moves input 5 out of group 1.
  feedAll(p, "GADD 1 3 101\rGADD 1 7 101\rGADD 1 101 5\rGADD 2 4 101\rGADD 2 101 5\r");
  const emu::Grouping& g = p.state.grouping;
  EXPECT_EQ(g.outputGroup[2], 0);
  EXPECT_EQ(g.inputs[0][4], None);  // input 5 moved to group 2
  EXPECT_EQ(g.inputs[1][4], 1);
  EXPECT_EQ(g.outputCount[0], 2);
  EXPECT_EQ(g.memberCount[1], 2);
  feedAll(p, "GDEL 2 4 101\r");  // the last output takes the group with it
  EXPECT_EQ(g.memberCount[1], 0);
  EXPECT_EQ(g.inputs[1][4], None);
  // Group 1 held outputs 3 and 7 once input 5 had left, so removing output 3 leaves one member.
  feedAll(p, "GDEL 1 3 101\r");
  EXPECT_EQ(g.memberCount[0], 1);
  feedAll(p, "GCLEAR 201\r");
  EXPECT_EQ(g.memberCount[0], 0);
  EXPECT_EQ(g.outputGroup[6], None);
  EXPECT_EQ(feedAll(p, "GINFOVX\r"), framed(emu::SwitcherState::bytesOf(g)));
}

TEST(SwitcherProtocol, PresetsAndSavedSettingsComeBack) {
  emu::SwitcherProtocol p;
  // PRST 4 saves into preset index 3: route input 3 from RTEMP 2 4, mask byte 1 = 0x01 from RCLOCK
  // 9, group index 2 from GADD 3. UPSYS saves the settings that RSYS and RESETVX R bring back
  // later.
  feedAll(p, "RTEMP 2 4\rTAKE 1\rRCLOCK 9 1\rGADD 3 2 101\rPRST 4\rUPSYS\r");
  EXPECT_EQ(p.state.presets[3].used, 1);
  EXPECT_EQ(p.state.presets[3].current, 1);
  EXPECT_EQ(p.state.presets[3].routes[1].input, 3);
  EXPECT_EQ(p.state.presets[3].reclockerMask[1], 0x01);
  EXPECT_EQ(p.state.presetGrouping[3].outputGroup[1], 2);

  // Saving preset 1 makes preset 4 no longer the current one.
  feedAll(p, "CLEAR\rGCLEAR 201\rRCLOCK 9 0\rPRST 1\r");
  EXPECT_EQ(p.state.presets[3].current, 0);
  feedAll(p, "RPRST 4 0\r");
  EXPECT_EQ(p.state.committed[1], 3);
  EXPECT_EQ(p.state.reclockerMask, 0x100);
  EXPECT_EQ(p.state.grouping.outputGroup[1], 2);
  EXPECT_EQ(feedAll(p, "PINFOVX 3\r"), framed(p.state.presetStatus(3)));
  EXPECT_EQ(feedAll(p, "PGINFOVX 3\r"), framed(p.state.presetGroupStatus(3)));

  // After RESETVX F the saved settings still exist, so RESETVX R restores committed[1] = 3.
  feedAll(p, "CLEAR\rRSYS\r");
  EXPECT_EQ(p.state.committed[1], 3);
  feedAll(p, "RESETVX F\r");
  EXPECT_EQ(p.state.committed[1], None);
  EXPECT_EQ(p.state.presets[3].used, 0);
  feedAll(p, "RESETVX R\r");
  EXPECT_EQ(p.state.committed[1], 3);
}

TEST(SwitcherProtocol, FaultsShapeTheReplies) {
  emu::SwitcherProtocol p;
  const QByteArray info = p.state.mainInfo();
  // Leading bytes come before the marker, in front of the whole framed reply.
  p.faults.leading = "xyz";
  EXPECT_EQ(feedAll(p, "MINFOVX\r"), framed(info, "xyz"));
  p.faults.noMarkerFor = {"MINFOVX"};
  const QByteArray noMarker = feedAll(p, "MINFOVX\r");
  EXPECT_FALSE(noMarker.contains('\x01'));
  EXPECT_TRUE(noMarker.endsWith("\r\n#"));
  p.faults = {};
  p.faults.cutOffFor = {"GINFOVX"};
  // The group reply is 2 + 170 + 3 = 175 bytes; cut in half with integer division, 87 of them are
  // sent.
  EXPECT_EQ(feedAll(p, "GINFOVX\r").size(), (2 + 170 + 3) / 2);
  p.faults = {};
  p.faults.noPromptFor = {"RTEMP"};
  EXPECT_EQ(feedAll(p, "RTEMP 1 1\r\r"), "\r\n#");  // the bare CR still answers
  EXPECT_EQ(p.state.routes[0].input, 0);            // the command itself took effect
  // A raw reply replaces the whole framed reply, prompt included.
  p.faults.rawReplyFor = {{"OINFOVX", "junk"}};
  EXPECT_EQ(feedAll(p, "OINFOVX\r"), "junk");
  p.faults.silent = true;
  EXPECT_EQ(feedAll(p, "\rMINFOVX\r"), "");
  // The 8 lines are two MINFOVX, GINFOVX, RTEMP 1 1, a bare CR, OINFOVX, then the CR and MINFOVX
  // fed while silent. Resetting faults does not clear lines.
  EXPECT_EQ(p.lines.size(), 8u);  // every line is recorded, answered or not
  p.faults = {};
  p.faults.hangUpOn = "MINFOVX";
  // A hang-up sends half of the framed reply and flags the connection to close after it.
  const auto r = p.feed("MINFOVX\r");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].hangUpAfter);
  EXPECT_EQ(r[0].bytes, framed(info).left(framed(info).size() / 2));
}

TEST(EmulatedSwitcher, AnswersOverThePseudoTerminalPacedAndHangsUp) {
  EmulatedSwitcher sw;
  // The emulated switcher attaches to the line that the port component opens as COM 5.
  ASSERT_TRUE(sw.attachToCom(5));
  TApdComPort port;
  port.setComNumber(5);
  ASSERT_TRUE(port.setOpen(true));
  ASSERT_TRUE(port.PutString("\r"));
  EXPECT_TRUE(port.WaitForString("#", 40, false, false));
  ASSERT_TRUE(sw.waitForLines(1, 2000));
  EXPECT_EQ(sw.lines()[0], "\r");

  // 2400 baud: 25 bytes of reply take about 100 ms on the wire.
  emu::Faults slow;
  slow.baud = 2400;
  sw.setFaults(slow);
  // Flushing first makes InBuffUsed count only this 25-byte reply.
  port.FlushInBuffer();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(port.PutString("MINFOVX\r"));
  EXPECT_TRUE(port.WaitForString("\r\n#", 100, false, false));
  // 80 ms leaves margin below the roughly 100 ms that the wire takes.
  EXPECT_GE(clock.elapsed(), 80);
  EXPECT_EQ(port.InBuffUsed(), 25);

  emu::Faults gone;
  gone.hangUpOn = "GINFOVX";
  sw.setFaults(gone);
  int closes = 0;
  QObject::connect(&port, &TApdComPort::OnPortClose, [&] { ++closes; });
  port.FlushInBuffer();
  port.PutString("GINFOVX\r");
  // The hang-up sends only half the reply, so the prompt never arrives.
  EXPECT_FALSE(port.WaitForString("#", 100, false, false));
  QEventLoop loop;
  QObject::connect(&port, &TApdComPort::OnPortClose, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  // The close may already have fired while WaitForString pumped events. The loop runs only if it
  // has not, and gives up after 5 s.
  if (closes == 0) loop.exec();
  EXPECT_TRUE(sw.hungUp());
  // The port reports the hang-up exactly once.
  EXPECT_EQ(closes, 1);
}

TEST(EmulatedSwitcher, ListensOnLoopbackTcpWithTheSameProtocol) {
  EmulatedSwitcher sw;
  // Port 0 lets the switcher take a free port, which port() reports afterwards.
  ASSERT_TRUE(sw.listenOnOwnAddress(0));
  EXPECT_FALSE(EmulatedSwitcher().listenTcp("10.0.0.1", 0));  // nothing but loopback
  QTcpSocket socket;
  socket.connectToHost(QString::fromStdString(sw.address()), sw.port());
  ASSERT_TRUE(socket.waitForConnected(5000));
  socket.write("RTEMP 1 2\rMINFOVX\r");
  QByteArray got;
  // The RTEMP prompt alone already ends with "\r\n#", so the size check waits for the 25-byte
  // MINFOVX reply as well.
  while (!got.endsWith("\r\n#") || got.size() < 3 + 25) {
    if (!socket.waitForReadyRead(5000)) break;
    got += socket.readAll();
  }
  EXPECT_EQ(got, "\r\n#" + framed(sw.state().mainInfo()));
  EXPECT_EQ(sw.state().routes[0].input, 1);
}
