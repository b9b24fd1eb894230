// Loopback addresses of the test's own: what they look like, that they are
// held against everyone else, and that a taken one is passed over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <set>

#include "LoopbackAddress.h"

namespace {

QHostAddress Host(const std::string& address) { return QHostAddress(QString::fromStdString(address)); }

}  // namespace

TEST(LoopbackAddress, HandsOutDistinctAddressesThatNobodyElseCanBind) {
  std::set<std::string> seen;
  for (int k = 0; k < 3; ++k) {
    const RefusingLoopbackAddress own;
    ASSERT_TRUE(own.ok());
    SCOPED_TRACE(own.address());
    EXPECT_TRUE(seen.insert(own.address()).second);
    const QStringList parts = QString::fromStdString(own.address()).split('.');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "127");
    EXPECT_GT(parts[1].toInt(), 0);  // apart from 127.0.x.x, where fixed addresses live
    EXPECT_GT(parts[3].toInt(), 0);
    EXPECT_LT(parts[3].toInt(), 255);
    EXPECT_EQ(own.port(), OwnLoopbackPort);

    // Nothing listens there: a connect is refused, and nobody else can listen.
    QTcpSocket socket;
    socket.connectToHost(Host(own.address()), OwnLoopbackPort);
    EXPECT_FALSE(socket.waitForConnected(5000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
    QTcpServer other;
    EXPECT_FALSE(other.listen(Host(own.address()), OwnLoopbackPort));
  }
}

TEST(LoopbackAddress, PassesOverACandidateSomeoneElseHoldsAndListensOnTheNext) {
  const std::string first = NextLoopbackCandidate();
  QTcpServer other;
  ASSERT_TRUE(other.listen(Host(first), OwnLoopbackPort));
  const OwnLoopbackSocket own = BindOwnLoopback(OwnLoopbackPort, 1);
  ASSERT_GE(own.fd, 0);
  EXPECT_NE(own.address, first);
  EXPECT_EQ(own.port, OwnLoopbackPort);
  QTcpSocket socket;
  socket.connectToHost(Host(own.address), OwnLoopbackPort);
  EXPECT_TRUE(socket.waitForConnected(5000));
  close(own.fd);
}
