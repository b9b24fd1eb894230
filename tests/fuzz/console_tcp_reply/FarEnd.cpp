#include "FarEnd.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Clock.h"
#include "TClientSocket.h"

namespace {

int64_t Now = 0;
Clock::SleepHook PauseHook = nullptr;

struct Connection {
  FarEnd::Script script;
  bool up = false;
  std::string received;  // waiting to be read
  size_t nextArrival = 0;
  int64_t sentAt = -1;
  std::string sent;
  int64_t readAfterSend = 0;
  int64_t lastUse = 0;
};
Connection Link;

bool Closes() { return Link.script.closeAfterMs >= 0; }

// What the far end has done by the clock's time. Nothing comes before the
// first send, and nothing after the close.
void CatchUp() {
  if (Link.sentAt < 0) return;
  const int64_t since = Now - Link.sentAt;
  const auto& arrivals = Link.script.arrivals;
  while (Link.up && Link.nextArrival < arrivals.size()) {
    const FarEnd::Arrival& next = arrivals[Link.nextArrival];
    if (next.afterMs > since || (Closes() && next.afterMs > Link.script.closeAfterMs)) break;
    Link.received += next.bytes;
    ++Link.nextArrival;
  }
  if (Link.up && Closes() && Link.script.closeAfterMs <= since) Link.up = false;
}

// The clock time of the far end's next step; none after the close.
int64_t NextStepMs() {
  int64_t next = std::numeric_limits<int64_t>::max();
  if (Link.sentAt < 0 || !Link.up) return next;
  if (Link.nextArrival < Link.script.arrivals.size())
    next = Link.sentAt + Link.script.arrivals[Link.nextArrival].afterMs;
  if (Closes()) next = std::min(next, Link.sentAt + Link.script.closeAfterMs);
  return next;
}

}  // namespace

namespace FarEnd {

void Start(Script script) {
  Link = Connection{};
  Link.received = script.unread;
  Link.script = std::move(script);
  Link.up = true;
  Link.lastUse = Now;
}

const std::string& Sent() { return Link.sent; }
int64_t SentAtMs() { return Link.sentAt; }
int64_t ReadAfterSend() { return Link.readAfterSend; }
int64_t LastUseMs() { return Link.lastUse; }

}  // namespace FarEnd

// ---- The clock: virtual, at the nominal rate ----

namespace Clock {
// The virtual clock has no rate to change.
void SetSpeedFactor(double) {}
double SpeedFactor() { return 1.0; }
int64_t RealMs(int64_t nominalMs) { return nominalMs <= 0 ? 0 : nominalMs; }
int64_t NowMs() { return Now; }
int64_t NowUs() { return Now * 1000; }
void SetSleepHook(SleepHook hook) { PauseHook = hook; }
}  // namespace Clock

void Sleep(int64_t nominalMs) {
  if (PauseHook) {
    PauseHook(nominalMs);
    return;
  }
  if (nominalMs > 0) Now += nominalMs;
}

// The virtual clock counts whole milliseconds: a pause ends at the first one
// at or after its moment.
void SleepUntil(int64_t nominalUs) {
  const int64_t left = nominalUs - Clock::NowUs();
  if (left > 0) Sleep((left + 999) / 1000);
}

// ---- The client socket, over the one far end ----

TClientSocket::TClientSocket(QObject* parent) : QObject(parent), socket(nullptr) {}

bool TClientSocket::Active() const {
  CatchUp();
  return Link.up;
}

// No connect is made: the far end is up from its start.
void TClientSocket::Open() {}

void TClientSocket::Close() { Link.up = false; }

int TClientSocket::SendText(const QByteArray& text) { return SendBuf(text.constData(), static_cast<int>(text.size())); }

int TClientSocket::SendBuf(const char* data, int count) {
  CatchUp();
  if (!Link.up || count < 0) return -1;
  Link.sent.append(data, static_cast<size_t>(count));
  if (Link.sentAt < 0) Link.sentAt = Now;
  return count;
}

int TClientSocket::ReceiveLength() const {
  CatchUp();
  return static_cast<int>(Link.received.size());
}

int TClientSocket::ReceiveBuf(char* data, int count) {
  CatchUp();
  Link.lastUse = Now;
  if (count <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(count), Link.received.size());
  std::memcpy(data, Link.received.data(), n);
  Link.received.erase(0, n);
  if (Link.sentAt >= 0) Link.readAfterSend += static_cast<int64_t>(n);
  return static_cast<int>(n);
}

void TClientSocket::DiscardReceived() {
  CatchUp();
  Link.received.clear();
}

bool TClientSocket::WaitForMore(int realMs) {
  CatchUp();
  Link.lastUse = Now;
  if (!Link.up) return false;
  const size_t before = Link.received.size();
  Now = std::min(Now + std::max(realMs, 0), NextStepMs());
  CatchUp();
  Link.lastUse = Now;
  return Link.received.size() > before;
}
