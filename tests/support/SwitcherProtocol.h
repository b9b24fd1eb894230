#pragma once
// The emulated switcher's protocol logic, apart from any transport: it takes
// the bytes the console sends, keeps the unit's state, records every line
// and says what to send back. Not thread-safe: EmulatedSwitcher guards it.
#include <QByteArray>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace emu {

constexpr uint8_t None = 252;
constexpr uint8_t Marker = 0x01;

// Byte layouts as they travel in the status replies.
#pragma pack(push, 1)
struct Route {
  uint8_t input = None;
  uint8_t taken = 1;
};
static_assert(sizeof(Route) == 2);

struct Grouping {
  int8_t memberCount[8] = {};
  int8_t outputCount[8] = {};
  int8_t inputCount[8] = {};
  uint8_t inputs[8][16];
  uint8_t outputGroup[16];
  uint8_t reserved[2] = {};
  Grouping();
};
static_assert(sizeof(Grouping) == 170);

struct Preset {
  uint8_t used = 0;
  uint8_t current = 0;
  uint8_t reclockerMask[2] = {};
  Route routes[16];
};
static_assert(sizeof(Preset) == 36);

struct MainInfo {
  uint8_t frontPanelLock = 0;
  uint8_t reserved1[3] = {};
  uint8_t reclockerMask[2] = {};
  uint8_t reserved2 = 0;
  uint8_t viState = 0;
  char firmware[6] = {};
  uint8_t modelCode = 0;
  uint8_t ip[4] = {};
  uint8_t reserved3 = 0;
};
static_assert(sizeof(MainInfo) == 20);
#pragma pack(pop)

// What the unit knows; replies are built from it.
struct SwitcherState {
  uint8_t modelCode = 12;  // SD SDI, 16 x 16
  std::array<Route, 16> routes{};
  std::array<uint8_t, 16> committed;
  uint16_t reclockerMask = 0;
  uint8_t frontPanelLock = 0;
  uint8_t viState = 0;
  std::string firmware = "2.07";
  std::array<uint8_t, 4> ip{192, 168, 1, 100};
  Grouping grouping;
  std::array<Preset, 8> presets{};
  std::array<Grouping, 8> presetGrouping{};
  SwitcherState() { committed.fill(None); }

  int outputs() const { return modelCode == 10 ? 8 : 16; }
  int inputs() const { return outputs(); }

  // Payloads of the six status queries.
  QByteArray mainInfo() const;
  QByteArray outputStatus() const;
  QByteArray prevOutputStatus() const;
  QByteArray groupStatus() const { return bytesOf(grouping); }
  QByteArray presetStatus(int n) const { return bytesOf(presets[n]); }
  QByteArray presetGroupStatus(int n) const { return bytesOf(presetGrouping[n]); }

  template <class T>
  static QByteArray bytesOf(const T& record) {
    QByteArray out(sizeof record, '\0');
    std::memcpy(out.data(), &record, sizeof record);
    return out;
  }
};

// Fault switches; words are a line's first word ("" is the bare CR).
struct Faults {
  bool silent = false;                            // answers nothing at all
  std::set<std::string> noPromptFor;              // these lines get no answer
  std::set<std::string> noMarkerFor;              // status replies without the 0x01 marker
  std::set<std::string> cutOffFor;                // status replies that stop midway
  std::map<std::string, QByteArray> rawReplyFor;  // sent instead of the answer
  std::optional<std::string> hangUpOn;            // the device goes away on this line (mid-reply for a query)
  std::optional<std::string> hangUpBefore;        // the device goes away as this line comes, without taking it
  QByteArray leading;                             // bytes before every status reply's marker
  int baud = 0;                                   // pace every byte at this rate (10 bits a byte); 0 = at once
  std::set<std::string> endlessFor;               // status replies that run on without their prompt
  int pieceSize = 0;                              // send every answer in pieces of this many bytes; 0 = whole
  int pieceGapMs = 0;                             // the pause between two pieces
  std::set<std::string> slowOnlyFor;              // baud and pieces apply to these replies only; empty = all
};

// What an endless reply sends before it gives up: far more than any reply.
constexpr int EndlessReplyBytes = 64 * 1024;

struct Response {
  QByteArray bytes;
  bool hangUpAfter = false;
  bool slow = true;  // paced and sent in pieces as the faults say
};

class SwitcherProtocol {
 public:
  // Takes received bytes; returns what to send, in order.
  std::vector<Response> feed(const QByteArray& bytes);

  SwitcherState state;
  Faults faults;
  std::vector<QByteArray> lines;                                 // every line received, with its CR
  std::vector<std::chrono::steady_clock::time_point> lineTimes;  // when each of them ended
  QByteArray received;                                           // every byte received

  static constexpr uint8_t Header = 0x00;

 private:
  Response answer(const QByteArray& line);
  bool applyCommand(const std::vector<std::string>& words);
  QByteArray statusPayload(const std::vector<std::string>& words, bool* isQuery) const;
  void recountGroups(Grouping& g) const;
  void clearGroup(int g);

  QByteArray pending;   // a line not yet ended by CR
  SwitcherState saved;  // what UPSYS stored
};

}  // namespace emu
