// The emulated loader unit: its modes and prompts, the uploads it counts and
// sums, its hang-up switches, and the same over loopback TCP.
#include <gtest/gtest.h>

#include <QTcpSocket>

#include "EmulatedLoaderUnit.h"
#include "LoaderUnitProtocol.h"

using emu::LoaderUnitProtocol;

// Text without a line end is held back: VER? gets its scripted answer only when the CR arrives.
TEST(LoaderUnitProtocol, EntersLoaderModeAndAnswersLinesWithTheModesPrompt) {
  LoaderUnitProtocol unit;
  unit.answers["VER?"] = "1.4";
  EXPECT_EQ(unit.feed("\r"), "\r\n#");
  EXPECT_EQ(unit.feed("VER?"), "");
  EXPECT_EQ(unit.feed("\r"), "\r\n1.4\r\n#");
  // CR LF ends one line, not two, and LOADR switches the prompt to '>'.
  EXPECT_EQ(unit.feed("LOADR\r\n"), "\r\n>");
  EXPECT_TRUE(unit.loaderMode);
  EXPECT_EQ(unit.feed("\n"), "\r\n>");  // a lone LF ends an empty line
  EXPECT_EQ(unit.lines, (std::vector<std::string>{"", "VER?", "LOADR", ""}));

  // otherPrompt makes loader mode answer with '#'.
  unit.otherPrompt = true;
  EXPECT_EQ(unit.feed("\r"), "\r\n#");
  unit.silent = true;
  EXPECT_EQ(unit.feed("\r"), "");
  // Lines are recorded while silent too: the 4 earlier lines plus 2 more.
  EXPECT_EQ(unit.lines.size(), 6u);
}

TEST(LoaderUnitProtocol, CountsAndSumsTheRawBytesOfAnAnnouncedUpload) {
  LoaderUnitProtocol unit;
  unit.loaderMode = true;
  // The upload announcement gets no reply until its last byte. Size 300 is decimal, and the
  // checksum is read as hex.
  EXPECT_EQ(unit.feed("LF 8000 300 2ad4 V1.0\r"), "");
  ASSERT_EQ(unit.uploads.size(), 1u);
  const QByteArray file(300, '\xff');
  // Raw bytes are not lines: CRs and prompts inside them are data.
  EXPECT_EQ(unit.feed(file.left(299)), "");
  EXPECT_EQ(unit.feed(file.right(1)), "\r\n>");
  const auto& up = unit.uploads[0];
  EXPECT_EQ(up.command, "LF");
  EXPECT_EQ(up.address, "8000");
  EXPECT_EQ(up.announcedSize, 300);
  EXPECT_EQ(up.announcedChecksum, 0x2ad4u);
  EXPECT_EQ(up.version, "V1.0");
  EXPECT_EQ(up.received, 300);
  // The checksum is the 16-bit sum of the bytes: 300 x 0xff = 76500, which wraps to 10964 =
  // 0x2ad4.
  EXPECT_EQ(up.checksum, 0x2ad4);
  EXPECT_TRUE(up.complete());
  // Upload bytes do not count as lines, so only the LF command is recorded.
  EXPECT_EQ(unit.lines.size(), 1u);

  // A sum past 65535 wraps; an empty file completes at once.
  EXPECT_EQ(unit.feed("LF 0 0 0 V2\r"), "\r\n>");
  const QByteArray big(5000, char{14});  // 5000 x 14 = 70000
  // The announced 0x1170 is 4464, which is 70000 - 65536.
  EXPECT_EQ(unit.feed("LF 8000 5000 1170 V3\r"), "");
  unit.feed(big);
  EXPECT_EQ(unit.uploads.back().checksum, 70000 % 65536);
}

TEST(LoaderUnitProtocol, HangUpSwitchesFireAfterTheirLinesOrUploadBytes) {
  LoaderUnitProtocol unit;
  unit.loaderMode = true;
  // The hang-up is due once 100 upload bytes have arrived, not at 99.
  unit.hangUpAfterUploadBytes = 100;
  unit.feed("LF 8000 300 2ad4 V1.0\r");
  EXPECT_FALSE(unit.hangUpDue());
  unit.feed(QByteArray(99, 'x'));
  EXPECT_FALSE(unit.hangUpDue());
  unit.feed("x");
  EXPECT_TRUE(unit.hangUpDue());

  LoaderUnitProtocol lines;
  // The hang-up becomes due as the second line completes.
  lines.hangUpAfterLines = 2;
  lines.feed("A\r");
  EXPECT_FALSE(lines.hangUpDue());
  lines.feed("B\r");
  EXPECT_TRUE(lines.hangUpDue());
}

TEST(EmulatedLoaderUnit, AnswersOverLoopbackTcpAndRecordsTheLines) {
  // The unit listens on a given loopback address, at a port it reports through port().
  auto unit = EmulatedLoaderUnit::OnTcp("127.0.0.9");
  ASSERT_TRUE(unit->ok());
  QTcpSocket socket;
  socket.connectToHost("127.0.0.9", static_cast<quint16>(unit->port()));
  ASSERT_TRUE(socket.waitForConnected(5000));
  socket.write("LOADR\r\n");
  QByteArray got;
  while (!got.contains('>') && socket.waitForReadyRead(5000)) got += socket.readAll();
  EXPECT_EQ(got, "\r\n>");
  // waitFor checks the unit's protocol state against the predicate: here, that LOADR put it in
  // loader mode.
  EXPECT_TRUE(unit->waitFor([](const LoaderUnitProtocol& p) { return p.loaderMode; }));
  // The recorded line drops its CR LF.
  EXPECT_EQ(unit->lines(), std::vector<std::string>{"LOADR"});
}
