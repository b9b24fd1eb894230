// The client socket in blocking use, against a far end on its own thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "Clock.h"
#include "EmulatedSwitcher.h"
#include "TClientSocket.h"
#include "Waits.h"

namespace {

// The stream's waits on the far end's answer (5 s) last 2 s of real time.
struct FastClock {
  FastClock() { Clock::SetSpeedFactor(SpeedKeeping(5000)); }
  ~FastClock() { Clock::SetSpeedFactor(RealTime); }
};

}  // namespace

TEST(SocketStream, WaitsAndReadsWithinItsTimeOutAndLeavesTheEventsToTheMessageLoop) {
  const FastClock fast;
  EmulatedSwitcher sw;
  ASSERT_TRUE(sw.listenOnOwnAddress(0));
  TClientSocket socket;
  socket.ClientType = ctBlocking;
  socket.Address = QString::fromStdString(sw.address());
  socket.Port = sw.port();
  QSignalSpy connected(&socket, &TClientSocket::Connect);
  QSignalSpy read(&socket, &TClientSocket::Read);
  QSignalSpy disconnected(&socket, &TClientSocket::Disconnect);
  int errors = 0;
  QObject::connect(&socket, &TClientSocket::Error, [&](TClientSocket*, int, int& code) {
    ++errors;
    code = 0;
  });
  socket.Open();
  ASSERT_TRUE(connected.wait(5000));

  TWinSocketStream stream(socket, 5000);
  char buffer[100] = {};
  // Nothing comes: the wait and the read run out, and that is no error;
  // only the program's clock runs here.
  Clock::SetSpeedFactor(100);
  EXPECT_FALSE(stream.WaitForData(1000));
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(socket.Active());
  Clock::SetSpeedFactor(SpeedKeeping(5000));

  // The reply is read in pieces of at most the count asked for; the Read
  // event comes afterwards, through the loop, not inside the wait.
  ASSERT_EQ(socket.SendText("TAKE 1\r"), 7);
  ASSERT_TRUE(stream.WaitForData(5000));
  EXPECT_EQ(read.count(), 0);
  // Data already received is seen at once.
  EXPECT_TRUE(stream.WaitForData(0));
  EXPECT_EQ(stream.Read(buffer, 2), 2);
  EXPECT_EQ(stream.Read(buffer + 2, sizeof buffer - 2), 1);
  EXPECT_EQ(QByteArray(buffer, 3), "\r\n#");
  QCoreApplication::processEvents();
  EXPECT_GT(read.count(), 0);

  // What is left unread is dropped on request.
  ASSERT_EQ(socket.SendText("TAKE 0\r"), 7);
  ASSERT_TRUE(sw.waitForLines(2, 5000));
  ASSERT_TRUE(RunUntil([&] { return socket.ReceiveLength() == 3; }));
  socket.DiscardReceived();
  EXPECT_EQ(socket.ReceiveLength(), 0);

  // The far end closes: a read returns 0, and the disconnect event too
  // comes through the loop.
  sw.stop();
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);
  EXPECT_FALSE(socket.Active());
  EXPECT_EQ(disconnected.count(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(disconnected.count(), 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(socket.SendText("x"), -1);
}

// In non-blocking use a send leaves at once, as the system's send does: a
// program that pauses without pumping after it has still sent its bytes.
TEST(SocketNonBlocking, ASendLeavesWithoutTheMessageLoop) {
  EmulatedSwitcher sw;
  ASSERT_TRUE(sw.listenOnOwnAddress(0));
  TClientSocket socket;
  socket.Address = QString::fromStdString(sw.address());
  socket.Port = sw.port();
  QSignalSpy connected(&socket, &TClientSocket::Connect);
  socket.Open();
  ASSERT_TRUE(connected.wait(5000));
  ASSERT_EQ(socket.SendText("TAKE 1\r"), 7);
  EXPECT_TRUE(sw.waitForLines(1, 5000));
}
