/*
 * Emulates the switcher's command line. feed gathers bytes into CR-ended lines, records each line
 * with its time and asks answer for a reply. answer checks the fault switches, then asks
 * statusPayload whether the first word is one of the six status queries; any other line goes to
 * applyCommand, which changes the state. A query reply is the marker, the header byte, the packed
 * record and the prompt, and a command gets the prompt alone; the fault switches can replace, cut
 * short, lengthen or withhold a reply, or end the line.
 */
#include "SwitcherProtocol.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace emu {

namespace {

// Whitespace splits the trimmed line, so "RTEMP  3 5\r" gives RTEMP, 3 and 5, and a bare CR gives
// no words at all.
std::vector<std::string> splitWords(const QByteArray& line) {
  std::istringstream in(line.trimmed().toStdString());
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Only a whole word that from_chars reads as an int counts: "5x", a value beyond int's range and a
// missing word all give nullopt.
std::optional<int> number(const std::vector<std::string>& words, size_t index) {
  if (index >= words.size()) return std::nullopt;
  const std::string& w = words[index];
  int value = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return value;
}

const QByteArray Prompt("\r\n#");

}  // namespace

// inputs holds one-byte elements, so sizeof inputs is its count of 128 and the fill covers every
// row.
Grouping::Grouping() {
  std::fill(&inputs[0][0], &inputs[0][0] + sizeof inputs, None);
  std::fill(std::begin(outputGroup), std::end(outputGroup), None);
}

// The mask goes low byte first: 0x0103 becomes 0x03, 0x01. At most six firmware characters are
// copied; the rest stay zero.
QByteArray SwitcherState::mainInfo() const {
  MainInfo info;
  info.frontPanelLock = frontPanelLock;
  info.reclockerMask[0] = static_cast<uint8_t>(reclockerMask & 0xFF);
  info.reclockerMask[1] = static_cast<uint8_t>(reclockerMask >> 8);
  info.viState = viState;
  std::copy_n(firmware.begin(), std::min<size_t>(firmware.size(), sizeof info.firmware), info.firmware);
  info.modelCode = modelCode;
  std::copy(ip.begin(), ip.end(), info.ip);
  return bytesOf(info);
}

// Only the model's outputs are sent: 8 routes (16 bytes) for model 10, 16 routes (32 bytes)
// otherwise.
QByteArray SwitcherState::outputStatus() const {
  QByteArray out;
  for (int o = 0; o < outputs(); ++o) out += bytesOf(routes[o]);
  return out;
}

QByteArray SwitcherState::prevOutputStatus() const {
  QByteArray out;
  for (int o = 0; o < outputs(); ++o) out += static_cast<char>(committed[o]);
  return out;
}

// pending lasts across calls, so a line split over several feeds is answered once its CR arrives;
// received takes every byte, also those of an unfinished line.
std::vector<Response> SwitcherProtocol::feed(const QByteArray& bytes) {
  received += bytes;
  std::vector<Response> out;
  for (char c : bytes) {
    pending += c;
    if (c != '\r') continue;
    // A line feed after the CR of the previous line is part of no command.
    QByteArray line = std::exchange(pending, {});
    while (line.startsWith('\n')) line.remove(0, 1);
    lines.push_back(line);
    lineTimes.push_back(std::chrono::steady_clock::now());
    Response r = answer(line);
    // Replies with no bytes and no hang-up are dropped, so a silent or promptless line adds
    // nothing to out.
    if (!r.bytes.isEmpty() || r.hangUpAfter) out.push_back(std::move(r));
  }
  return out;
}

Response SwitcherProtocol::answer(const QByteArray& line) {
  const std::vector<std::string> words = splitWords(line);
  const std::string word = words.empty() ? std::string() : words[0];
  // A silent unit still has the line recorded by feed, but its state is left unchanged.
  if (faults.silent) return {};
  // This returns before applyCommand, so the line's command never takes effect.
  if (faults.hangUpBefore && word == *faults.hangUpBefore) {
    Response gone;
    gone.hangUpAfter = true;
    return gone;
  }

  bool isQuery = false;
  const QByteArray payload = statusPayload(words, &isQuery);
  // Queries never change the state.
  if (!isQuery) applyCommand(words);

  Response r;
  // rawReplyFor wins over noPromptFor, which wins over the normal answer; a command's state change
  // has already happened either way.
  if (auto raw = faults.rawReplyFor.find(word); raw != faults.rawReplyFor.end()) {
    r.bytes = raw->second;
  } else if (faults.noPromptFor.count(word)) {
    r.bytes.clear();
  } else if (isQuery) {
    QByteArray reply = faults.leading;
    if (faults.noMarkerFor.count(word)) {
      reply += QByteArray(payload.size() + 2, '?');
    } else {
      reply += static_cast<char>(Marker);
      reply += static_cast<char>(Header);
      reply += payload;
    }
    if (faults.endlessFor.count(word))
      reply += QByteArray(EndlessReplyBytes, 'x');
    else
      reply += Prompt;
    // Half of the whole reply, leading bytes and prompt included: MINFOVX with no leading is 1 + 1
    // + 20 + 3 = 25 bytes, cut to 12.
    if (faults.cutOffFor.count(word)) reply.truncate(reply.size() / 2);
    r.bytes = reply;
  } else {
    r.bytes = Prompt;
  }
  // With slowOnlyFor empty every reply is slow.
  r.slow = faults.slowOnlyFor.empty() || faults.slowOnlyFor.count(word) > 0;
  if (faults.hangUpOn && word == *faults.hangUpOn) {
    // For a command the 3-byte prompt is cut to 1 byte.
    r.bytes.truncate(r.bytes.size() / 2);
    r.hangUpAfter = true;
  }
  return r;
}

// PINFOVX and PGINFOVX take the preset index 0 to 7, unlike PRST's 1 to 8; a missing or
// out-of-range index gets a zero record of the usual size, 36 or 170 bytes.
QByteArray SwitcherProtocol::statusPayload(const std::vector<std::string>& words, bool* isQuery) const {
  *isQuery = true;
  const std::string word = words.empty() ? std::string() : words[0];
  if (word == "MINFOVX") return state.mainInfo();
  if (word == "OINFOVX") return state.outputStatus();
  if (word == "OPINFOVX") return state.prevOutputStatus();
  if (word == "GINFOVX") return state.groupStatus();
  if (word == "PINFOVX" || word == "PGINFOVX") {
    const auto n = number(words, 1);
    if (n && *n >= 0 && *n < 8) return word == "PINFOVX" ? state.presetStatus(*n) : state.presetGroupStatus(*n);
    return QByteArray(word == "PINFOVX" ? 36 : 170, '\0');
  }
  *isQuery = false;
  return {};
}

// A group counts only the inputs in its own row that carry its number; memberCount is inputs plus
// outputs.
void SwitcherProtocol::recountGroups(Grouping& g) const {
  for (int k = 0; k < 8; ++k) {
    int in = 0, out = 0;
    for (int i = 0; i < 16; ++i) in += g.inputs[k][i] == k;
    for (int o = 0; o < 16; ++o) out += g.outputGroup[o] == k;
    g.inputCount[k] = static_cast<int8_t>(in);
    g.outputCount[k] = static_cast<int8_t>(out);
    g.memberCount[k] = static_cast<int8_t>(in + out);
  }
}

void SwitcherProtocol::clearGroup(int g) {
  Grouping& gr = state.grouping;
  for (int i = 0; i < 16; ++i)
    if (gr.inputs[g][i] == g) gr.inputs[g][i] = None;
  for (int o = 0; o < 16; ++o)
    if (gr.outputGroup[o] == g) gr.outputGroup[o] = None;
}

// Applies one command line to the state; false for a line it does not know
// or whose values are out of range (the unit still answers with its prompt).
bool SwitcherProtocol::applyCommand(const std::vector<std::string>& w) {
  // An empty line counts as known and changes nothing.
  if (w.empty()) return true;
  SwitcherState& s = state;
  const std::string& cmd = w[0];
  const auto inRange = [](std::optional<int> v, int lo, int hi) { return v && *v >= lo && *v <= hi; };
  const auto a = number(w, 1), b = number(w, 2), c = number(w, 3), d = number(w, 4);

  // Outputs count from 1 and input 0 means none: RTEMP 3 5 sets routes[2] to input 4, not yet
  // taken.
  if (cmd == "RTEMP" && inRange(a, 1, s.outputs()) && inRange(b, 0, s.inputs())) {
    s.routes[*a - 1] = {*b == 0 ? None : static_cast<uint8_t>(*b - 1), 0};
  } else if (cmd == "TAKE" && inRange(a, 0, 1)) {
    for (int o = 0; o < 16; ++o) {
      Route& r = s.routes[o];
      if (r.taken) continue;
      if (*a == 1)
        s.committed[o] = r.input;
      else
        r.input = s.committed[o];
      r.taken = 1;
    }
  } else if (cmd == "CLEAR") {
    for (int o = 0; o < 16; ++o) {
      s.routes[o] = {None, 1};
      s.committed[o] = None;
    }
  } else if (cmd == "RCLOCK" && inRange(a, 1, s.outputs()) && inRange(b, 0, 1)) {
    // RCLOCK 3 1 sets bit 0x0004.
    const uint16_t bit = static_cast<uint16_t>(1u << (*a - 1));
    s.reclockerMask = *b ? (s.reclockerMask | bit) : (s.reclockerMask & ~bit);
  } else if (cmd == "VISTATE" && inRange(a, 0, 1)) {
    s.viState = static_cast<uint8_t>(*a);
  } else if (cmd == "FPLOCK" && inRange(a, 0, 1)) {
    s.frontPanelLock = static_cast<uint8_t>(*a);
  } else if (cmd == "IPCONFIG" && inRange(a, 0, 255) && inRange(b, 0, 255) && inRange(c, 0, 255) &&
             inRange(d, 0, 255)) {
    s.ip = {static_cast<uint8_t>(*a), static_cast<uint8_t>(*b), static_cast<uint8_t>(*c), static_cast<uint8_t>(*d)};
  } else if (cmd == "UPSYS") {
    // saved is a full copy, presets included; before any UPSYS it is a default state.
    saved = s;
  } else if (cmd == "RSYS" || (cmd == "RESETVX" && w.size() > 1 && w[1] == "R")) {
    s = saved;
  } else if (cmd == "RESETVX" && w.size() > 1 && w[1] == "F") {
    // A factory reset keeps only the model and the firmware.
    const uint8_t model = s.modelCode;
    const std::string firmware = s.firmware;
    s = SwitcherState();
    s.modelCode = model;
    s.firmware = firmware;
  } else if (cmd == "PRST" && inRange(a, 1, 8)) {
    for (Preset& p : s.presets) p.current = 0;
    Preset& p = s.presets[*a - 1];
    p.used = 1;
    p.current = 1;
    p.reclockerMask[0] = static_cast<uint8_t>(s.reclockerMask & 0xFF);
    p.reclockerMask[1] = static_cast<uint8_t>(s.reclockerMask >> 8);
    for (int o = 0; o < 16; ++o) p.routes[o] = {s.committed[o], 1};
    s.presetGrouping[*a - 1] = s.grouping;
  } else if (cmd == "RPRST" && inRange(a, 1, 8) && inRange(b, 0, 1)) {
    const Preset& p = s.presets[*a - 1];
    // Recalling an unused preset is accepted and changes nothing.
    if (!p.used) return true;
    for (int o = 0; o < 16; ++o) {
      s.routes[o] = p.routes[o];
      s.routes[o].taken = 1;
      s.committed[o] = p.routes[o].input;
    }
    s.reclockerMask = static_cast<uint16_t>(p.reclockerMask[0] | (p.reclockerMask[1] << 8));
    s.grouping = s.presetGrouping[*a - 1];
  } else if (cmd == "GCLEAR" && (inRange(a, 1, 8) || (a && *a == 201))) {
    for (int g = 0; g < 8; ++g)
      if (*a == 201 || g == *a - 1) clearGroup(g);
    recountGroups(s.grouping);
  } else if ((cmd == "GADD" || cmd == "GDEL") && inRange(a, 1, 8) && (inRange(b, 1, 16) || (b && *b == 101)) &&
             (inRange(c, 1, 16) || (c && *c == 101))) {
    Grouping& gr = s.grouping;
    const int g = *a - 1;
    if (cmd == "GADD") {
      if (*b != 101) gr.outputGroup[*b - 1] = static_cast<uint8_t>(g);
      // An input joins only a group that has an output; it leaves any other group.
      const bool hasOutput = std::count(std::begin(gr.outputGroup), std::end(gr.outputGroup), g) > 0;
      if (*c != 101 && hasOutput) {
        // The input leaves every other group's row before it joins this one.
        for (int k = 0; k < 8; ++k) gr.inputs[k][*c - 1] = None;
        gr.inputs[g][*c - 1] = static_cast<uint8_t>(g);
      }
    } else {
      if (*b != 101 && gr.outputGroup[*b - 1] == g) gr.outputGroup[*b - 1] = None;
      if (*c != 101 && gr.inputs[g][*c - 1] == g) gr.inputs[g][*c - 1] = None;
      // A group without outputs has no members.
      if (std::count(std::begin(gr.outputGroup), std::end(gr.outputGroup), g) == 0) clearGroup(g);
    }
    recountGroups(gr);
  } else {
    return false;
  }
  return true;
}

}  // namespace emu
