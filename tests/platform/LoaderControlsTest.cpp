// The terminal view, the non-blocking client socket and the window finder.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "FindWindow.h"
#include "LoopbackAddress.h"
#include "TAdTerminal.h"
#include "TClientSocket.h"
#include "Waits.h"

TEST(Terminal, ShowsPlainCharactersOnSixteenRowsWithoutScrollback) {
  TAdTerminal t;
  // A backspace only moves the cursor, so X overwrites the b in "abc". A tab goes to the next
  // multiple of 8: "next" ends at column 4, so four blanks come before T.
  t.WriteString("abc\b\bX\r\nnext\tT");
  EXPECT_EQ(t.lines()[0], "aXc");  // a backspace moves back without erasing
  EXPECT_EQ(t.lines()[1], "next    T");
  // The 2 earlier rows plus these 20 make 22 rows. Only the last 16 stay, so "row 4" through "row
  // 19" remain.
  for (int i = 0; i < 20; ++i) t.WriteString("\r\nrow " + QByteArray::number(i));
  EXPECT_EQ(t.lines().size(), 16);
  EXPECT_EQ(t.lines()[0], "row 4");  // the oldest rows are gone
  EXPECT_EQ(t.lines()[15], "row 19");
  // The first columns() w's fill the new row, and the 3 left over start another one, which becomes
  // the bottom row.
  t.WriteString("\r\n" + QByteArray(t.columns() + 3, 'w'));  // wraps onto a new row
  EXPECT_EQ(t.lines()[15], "www");
  t.Clear();
  EXPECT_EQ(t.lines().join("").trimmed(), "");
  EXPECT_EQ(t.cursorRow(), 0);
  EXPECT_EQ(t.cursorColumn(), 0);
}

TEST(Terminal, ColumnsCanBeSetAndKeepTheTextThatFits) {
  TAdTerminal t;
  EXPECT_EQ(t.columns(), 80);
  t.WriteString("abcdefgh\r\nsecond row");
  // Narrowing cuts every row to 4 characters. Widening again at 431 does not bring back what was
  // cut.
  t.setColumns(4);
  EXPECT_EQ(t.lines()[0], "abcd");
  EXPECT_EQ(t.lines()[1], "seco");
  EXPECT_LE(t.cursorColumn(), 4);
  t.WriteString("\r\n123456");  // wraps at the new width
  EXPECT_EQ(t.lines()[2], "1234");
  EXPECT_EQ(t.lines()[3], "56");
  t.setColumns(6);
  EXPECT_EQ(t.lines()[0], "abcd");
  // A width of 4 pixels, plus ten advances of 'M', plus 1 pixel must fit exactly 10 columns.
  t.resize(static_cast<int>(4 + 10 * QFontMetricsF(t.font()).horizontalAdvance(QLatin1Char('M')) + 1), 100);
  EXPECT_EQ(t.columnsThatFit(), 10);
}

TEST(Terminal, RowsCanBeSetAndStillKeepNoScrollback) {
  TAdTerminal t;
  // The size hint less 4 is taken as the height of the default 16 rows. So 15 rows must take 15/16
  // of it: for example, 320 becomes 300.
  const int rowHeight = t.sizeHint().height() - 4;
  t.setRows(15);
  EXPECT_EQ(t.rows(), 15);
  EXPECT_EQ(t.sizeHint().height() - 4, rowHeight / 16 * 15);
  // Every row ends with "\r\n", so the cursor sits on an empty last row. Rows 0–13 hold "row
  // 6"–"row 19", and the cursor is on row 14.
  for (int i = 0; i < 20; ++i) t.WriteString("row " + QByteArray::number(i) + "\r\n");
  ASSERT_EQ(t.lines().size(), 15);
  EXPECT_EQ(t.lines()[0], "row 6");
  EXPECT_EQ(t.lines()[13], "row 19");
  EXPECT_EQ(t.cursorRow(), 14);
  t.setRows(0);  // never fewer than one row
  EXPECT_EQ(t.lines().size(), 1);
}

TEST(Terminal, TheKeyHookSeesEachTypedCharacterAndMaySwallowIt) {
  TAdTerminal t;
  std::vector<char> seen;
  // The key arrives by reference: setting it to 0 swallows it. A backspace is reported as '\b'.
  QObject::connect(&t, &TAdTerminal::KeyPress, [&](char& key) {
    seen.push_back(key);
    if (key == 'x') key = 0;
  });
  t.show();
  QTest::keyClicks(&t, "ax");
  QTest::keyClick(&t, Qt::Key_Backspace);
  EXPECT_EQ(seen, (std::vector<char>{'a', 'x', '\b'}));
  EXPECT_EQ(t.focusPolicy(), Qt::StrongFocus);
}

TEST(ClientSocket, ConnectsReadsAndReportsARefusedConnectAsAnError) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress("127.0.0.10"), 0));
  TClientSocket socket;
  QSignalSpy connected(&socket, &TClientSocket::Connect);
  QSignalSpy read(&socket, &TClientSocket::Read);
  socket.Address = "127.0.0.10";
  socket.Port = server.serverPort();
  socket.Open();
  // Open only starts the connect, so the socket turns active only once Connect has been raised
  // from the event loop.
  EXPECT_FALSE(socket.Active());  // the connect completes later, through its event
  ASSERT_TRUE(connected.wait(5000));
  EXPECT_TRUE(socket.Active());
  ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(5000));
  QTcpSocket* peer = server.nextPendingConnection();
  peer->write("hello");
  peer->flush();
  ASSERT_TRUE(read.wait(5000));
  char buffer[16] = {};
  EXPECT_EQ(socket.ReceiveLength(), 5);
  EXPECT_EQ(socket.ReceiveBuf(buffer, 16), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(socket.SendText("up"), 2);
  // Both ends live on this thread: the loop carries the bytes.
  ASSERT_TRUE(RunUntil([&] { return peer->bytesAvailable() >= 2; }));
  EXPECT_EQ(peer->readAll(), "up");
  socket.Close();
  EXPECT_FALSE(socket.Active());
  // After Close, a send reports -1.
  EXPECT_EQ(socket.SendText("x"), -1);

  // Nothing listens there: the connect is refused.
  const RefusingLoopbackAddress nobody(0);
  // A loopback address and port where nothing listens, so the connect is refused. The Error
  // handler also sets its code argument to 0 by reference.
  ASSERT_TRUE(nobody.ok());
  socket.Address = QString::fromStdString(nobody.address());
  socket.Port = nobody.port();
  int errors = 0;
  QObject::connect(&socket, &TClientSocket::Error, [&](TClientSocket*, int event, int& code) {
    ++errors;
    EXPECT_EQ(event, TClientSocket::eeConnect);
    code = 0;
  });
  socket.Open();
  ASSERT_TRUE(RunUntil([&] { return errors > 0; }));
  EXPECT_FALSE(socket.Active());
}

TEST(ClientSocket, AnAddressThatIsNoNumberFailsWithoutALookup) {
  TClientSocket socket;
  int errors = 0;
  QObject::connect(&socket, &TClientSocket::Error, [&](TClientSocket*, int event, int& code) {
    ++errors;
    EXPECT_EQ(event, TClientSocket::eeLookup);
    code = 0;
  });
  socket.Address = "unit.example";
  socket.Port = 3000;
  socket.Open();
  // The lookup failure is not raised inside Open but later, from the message loop, and exactly
  // once.
  EXPECT_EQ(errors, 0);  // reported through the message loop
  ASSERT_TRUE(RunUntil([&] { return errors > 0; }));
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(socket.Active());

  // The error of an attempt closed before its report is dropped.
  socket.Open();
  socket.Close();
  // Twenty milliseconds of the loop give a stale report time to arrive if it were still pending.
  RunLoop(20);
  EXPECT_EQ(errors, 1);
}

// Q_OBJECT gives the window its own meta-object class name, "TNamedWindow"; the .moc include at
// the end builds it.
class TNamedWindow : public QMainWindow {
  Q_OBJECT
};

TEST(FindWindow, FindsATopLevelWindowByClassNameAndTitle) {
  TNamedWindow window;
  window.setWindowTitle("Main");
  EXPECT_EQ(FindWindowA("TNamedWindow", nullptr), &window);
  EXPECT_EQ(FindWindowA("TNamedWindow", "Main"), &window);
  EXPECT_EQ(FindWindowA("TNamedWindow", "Other"), nullptr);
  // The finder matches the most-derived class name only, so the base class "QMainWindow" finds
  // nothing. A null title matches any title.
  EXPECT_EQ(FindWindowA("QMainWindow", nullptr), nullptr);
}

#include "LoaderControlsTest.moc"
