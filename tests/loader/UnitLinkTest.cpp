// The link to the unit over serial and TCP: commands sent, replies collected
// up to the prompt, the watchdog, output outside an exchange, typed keys.
#include <QTest>
#include <cstring>

#include "LinkedFixture.h"
#include "TAdTerminal.h"

namespace {

QByteArray reply() { return QByteArray(MainUnit.ReplyBuffer.data()); }

struct PromptCase {
  const char* name;
  char expected;       // ExpectedPrompt during the exchange
  int minIndex;        // PromptMinIndex
  const char* answer;  // what the unit answers the query with (its prompt follows)
  bool tcp;
  const char* collected;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// A unit on COM1 (or on loopback TCP) that the loader is linked to.
class UnitLink : public LinkedFixture {};

class PromptEndsReply : public UnitLink, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptEndsReply, CollectsUpToThePrompt) {
  const PromptCase& c = GetParam();
  TRomcasterForm& form = linked(c.tcp);
  ASSERT_FALSE(HasFatalFailure());
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.answers["VER?"] = c.answer;
    p.loaderMode = c.expected == '>';
  });
  MainUnit.ExpectedPrompt = c.expected;
  MainUnit.PromptMinIndex = c.minIndex;
  form.SetCommandBuffer("VER?");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  EXPECT_EQ(MainUnit.Receiving, 0);
  EXPECT_EQ(reply(), QByteArray(c.collected));
  EXPECT_FALSE(form.CommandTimer->enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptEndsReply,
                         ::testing::Values(
                             // The unit answers "\r\n" + answer + "\r\n" + prompt in one chunk.
                             PromptCase{"SerialNormalPrompt", '#', 0, "V1.2", false, "\r\nV1.2\r\n"},
                             PromptCase{"SerialLoaderPrompt", '>', 0, "V1.2", false, "\r\nV1.2\r\n"},
                             PromptCase{"SerialEitherPromptEnds", '>', 0, "ab#cd", false, "\r\nab"},
                             PromptCase{"SerialEarlyPromptIsData", '>', 10, "ab>cdefghijk", false,
                                        "\r\nab>cdefghijk\r\n"},
                             PromptCase{"TcpOnlyTheExpectedPromptEnds", '>', 0, "x#y", true, "\r\nx#y\r\n"}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

TEST_F(UnitLink, TheCommandGoesOutUnchangedOverSerialAndWithCrLfOverTcp) {
  {
    TRomcasterForm& form = linked(false);
    ASSERT_FALSE(HasFatalFailure());
    MainUnit.ExpectedPrompt = '#';
    EXPECT_TRUE(form.SendCOMCmd_GetPrompt("AB\r"));
    EXPECT_TRUE(unit->waitFor([](const emu::LoaderUnitProtocol& p) { return !p.received.isEmpty(); }));
    EXPECT_EQ(unit->received(), "AB\r");
  }
  destroyForms();
  {
    TRomcasterForm& form = linked(true);
    ASSERT_FALSE(HasFatalFailure());
    MainUnit.ExpectedPrompt = '#';
    EXPECT_TRUE(form.SendCOMCmd_GetPrompt("AB\r"));
    // The prompt may come before the unit has read the line end.
    ASSERT_TRUE(unitQuiet(*unit));
    EXPECT_EQ(unit->received(), "AB\r\r\n");
    EXPECT_EQ(MainUnit.PromptMinIndex, 0);
  }
}

TEST_F(UnitLink, WithoutALinkNothingIsSentAndThePromptIsNotSeen) {
  TRomcasterForm& form = create();
  form.SetCommandBuffer("VER?");
  MainUnit.ReplyTimedOut = 1;
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 1);  // nothing changed
  // The prompt exchange tries the Ethernet dialog's address, where nothing listens.
  dialogAtOwnRefusingAddress();
  MainUnit.EthernetRetried = 1;
  EXPECT_FALSE(form.SendCOMCmd_GetPrompt("\r"));
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Cannot connect to server"});
}

TEST_F(UnitLink, ACollectionAfterATimedOutOneStartsAtTheFirstByte) {
  TRomcasterForm& form = linked(true);
  ASSERT_FALSE(HasFatalFailure());
  MainUnit.EthernetRetried = 1;  // the watchdog reports instead of reconnecting
  unit->with([](emu::LoaderUnitProtocol& p) { p.answers["Q1"] = "partial"; });
  MainUnit.ExpectedPrompt = '>';  // the unit answers "#": no end
  // Only the watchdog ends this exchange; the unit's answer comes within it.
  Clock::SetSpeedFactor(LoaderUploadWatchdogAt2s);
  form.SetCommandBuffer("Q1");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 1);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Timeout error! Connection failure! Please check RS232/Ethernet "
                                                 "connection. Exiting script."});
  EXPECT_EQ(ProgressForm->CancelRequested, 1);

  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.answers["Q2"] = "ok";
  });
  form.SetCommandBuffer("Q2");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  EXPECT_EQ(reply(), "\r\nok\r\n");
}

TEST_F(UnitLink, TheWatchdogStopsTheRunAndEndsTheExchange) {
  TRomcasterForm& form = create();
  // The watchdog runs out on the sped-up clock (15 s in 75 ms).
  Clock::SetSpeedFactor(ProgramTimersOnly);
  form.CommandTimer->setEnabled(true);
  ASSERT_TRUE(RunUntil([&] { return !form.CommandTimer->enabled(); }));
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_EQ(MainUnit.ReplyTimedOut, 1);
  EXPECT_EQ(form.MessageText,
            "Timeout error! Connection failure! Please check RS232/Ethernet connection. Exiting script.");
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{form.MessageText});
}

TEST_F(UnitLink, ChunksOfAThousandBytesOrMoreNeverOverrunTheReplyBuffer) {
  for (const bool tcp : {false, true}) {
    TRomcasterForm& form = linked(tcp);
    ASSERT_FALSE(HasFatalFailure());
    MainUnit.ExpectedPrompt = '>';
    MainUnit.Receiving = 1;
    MainUnit.ReplyLength = 600;
    unit->say(QByteArray(1500, 'a'));
    ASSERT_TRUE(RunUntil([&] {
      return tcp ? MainUnit.ReplyLength > 0 && form.ClientSocket1->ReceiveLength() == 0
                 : MainUnit.ReplyLength > 0 && !form.ApdComPort1->CharReady();
    }));
    EXPECT_LT(MainUnit.ReplyLength, 1000);
    EXPECT_EQ(MainUnit.ReplyBuffer[999], '\0');
    EXPECT_EQ(MainUnit.Receiving, 1);
    // The port may hand the bytes over in several pieces, each collected in
    // turn. Its data event is raised by hand here, with a count above what
    // waits, which no line produces: the collection must still stay in bounds.
    if (!tcp) form.ApdComPort1TriggerAvail(5000);
    EXPECT_LT(MainUnit.ReplyLength, 1000);
    MainUnit.Receiving = 0;
    destroyForms();
  }
}

TEST_F(UnitLink, OverTcpWhatAnOversizedChunkLeavesIsCollectedAndNotLeftForTheNextReply) {
  TRomcasterForm& form = linked(true);
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.answers["BIG"] = std::string(2500, 'x');
    p.answers["Q2"] = "ok";
  });
  MainUnit.ExpectedPrompt = '>';
  form.SetCommandBuffer("BIG");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  const QByteArray tail = reply();
  EXPECT_TRUE(tail.endsWith("x\r\n"));
  EXPECT_LT(tail.size(), 1000);
  EXPECT_EQ(QByteArray(tail).replace('x', "").replace("\r\n", ""), "");
  EXPECT_EQ(form.ClientSocket1->ReceiveLength(), 0);

  form.SetCommandBuffer("Q2");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  EXPECT_EQ(reply(), "\r\nok\r\n");
}

TEST_F(UnitLink, TcpOutputOutsideAnExchangeGoesToTheTerminalWithBackspacesErasing) {
  TRomcasterForm& form = linked(true);
  ASSERT_FALSE(HasFatalFailure());
  // The unit echoes a typed backspace as a backspace.
  unit->say("boot> abc");
  ASSERT_TRUE(RunUntil([&] { return form.AdTerminal1->lines().front() == "boot> abc"; }));
  unit->say("\b");
  ASSERT_TRUE(RunUntil([&] { return form.AdTerminal1->lines().front() == "boot> ab"; }));
  EXPECT_EQ(form.AdTerminal1->cursorColumn(), 8);
}

TEST_F(UnitLink, SerialOutputOutsideAnExchangeShowsInTheTerminalAndRepliesDoNot) {
  TRomcasterForm& form = linked(false);
  ASSERT_FALSE(HasFatalFailure());
  unit->say("U-Boot ready\r\n");
  ASSERT_TRUE(RunUntil([&] { return form.AdTerminal1->lines().front() == "U-Boot ready"; }));
  unit->with([](emu::LoaderUnitProtocol& p) { p.answers["VER?"] = "V9"; });
  MainUnit.ExpectedPrompt = '#';
  form.SetCommandBuffer("VER?");
  form.SendCmdCollectReply();
  EXPECT_EQ(reply(), "\r\nV9\r\n");
  Application::ProcessMessages();
  EXPECT_FALSE(form.AdTerminal1->lines().join('\n').contains("V9"));
}

// A reply longer than the collection holds that arrives in one batch, as on
// a loaded machine, is collected up to its prompt: the terminal, which also
// reads the port, takes none of it.
TEST_F(UnitLink, ALongReplyInOneBatchIsCollectedUpToItsPrompt) {
  TRomcasterForm& form = linked(false);
  ASSERT_FALSE(HasFatalFailure());
  unit->with([](emu::LoaderUnitProtocol& p) { p.answers["HUGE"] = std::string(3000, 'x'); });
  MainUnit.ExpectedPrompt = '#';
  form.SetCommandBuffer("HUGE");
  // At the first bytes the program is held until the unit has sent the
  // rest, so all of it comes to the port at once.
  bool held = false;
  QObject::connect(form.ApdComPort1, &TApdComPort::OnTriggerAvail, [&] {
    if (!std::exchange(held, true)) {
      EXPECT_TRUE(unit->waitUntilQuiet());
    }
  });
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  EXPECT_TRUE(reply().endsWith("x\r\n"));
  EXPECT_FALSE(form.AdTerminal1->lines().join('\n').contains("xxx"));
}

TEST_F(UnitLink, AnOversizedTextIsRefusedWithTheOverflowMessage) {
  TRomcasterForm& form = linked(false);
  ASSERT_FALSE(HasFatalFailure());
  form.SendString(QByteArray(5000, 'x'));
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error! Communications Port Output Buffer Overflow"});
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->received(), QByteArray());
}

TEST_F(UnitLink, TypedKeysGoToTheSerialPortWithABackspaceAsThreeBytes) {
  TRomcasterForm& form = linked(false);
  ASSERT_FALSE(HasFatalFailure());
  QTest::keyClicks(form.AdTerminal1, "ab");
  QTest::keyClick(form.AdTerminal1, Qt::Key_Backspace);
  EXPECT_TRUE(unit->waitFor([](const emu::LoaderUnitProtocol& p) { return p.received.size() >= 5; }));
  EXPECT_EQ(unit->received(), "ab\b \b");
}

TEST_F(UnitLink, TypedKeysGoOverTcpOneByOneAndAreEchoed) {
  TRomcasterForm& form = linked(true);
  ASSERT_FALSE(HasFatalFailure());
  QTest::keyClicks(form.AdTerminal1, "ab");
  QTest::keyClick(form.AdTerminal1, Qt::Key_Backspace);
  EXPECT_TRUE(RunUntil([&] { return unit->received().size() >= 3; }));  // the loop carries the bytes
  EXPECT_EQ(unit->received(), "ab\b");
  EXPECT_EQ(form.AdTerminal1->lines().front(), "ab");
  EXPECT_EQ(form.AdTerminal1->cursorColumn(), 1);
}

TEST_F(UnitLink, AReplyOfSlowSingleBytesIsCollectedWhole) {
  TRomcasterForm& form = linked(false);
  ASSERT_FALSE(HasFatalFailure());
  unit->setByteDelayUs(3000);
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.answers["VER?"] = "a>bcdefghij";  // the first ">" stands before position 10: data
  });
  MainUnit.ExpectedPrompt = '>';
  MainUnit.PromptMinIndex = 10;
  form.SetCommandBuffer("VER?");
  form.SendCmdCollectReply();
  EXPECT_EQ(MainUnit.ReplyTimedOut, 0);
  EXPECT_EQ(reply(), "\r\na>bcdefghij\r\n");
}
