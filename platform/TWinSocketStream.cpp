// The blocking stream over a client socket, in a file of its own so that a
// stand-in for the socket can link the real stream.
#include "Clock.h"
#include "TClientSocket.h"

TWinSocketStream::TWinSocketStream(TClientSocket& socket, int timeoutMs) : client(socket), timeoutMs(timeoutMs) {}

bool TWinSocketStream::WaitForData(int ms) {
  if (client.ReceiveLength() > 0) return true;
  client.WaitForMore(static_cast<int>(Clock::RealMs(ms)));
  return client.ReceiveLength() > 0;
}

int TWinSocketStream::Read(char* buffer, int count) {
  if (count <= 0 || !WaitForData(timeoutMs)) return 0;
  return client.ReceiveBuf(buffer, count);
}
