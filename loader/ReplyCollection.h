#pragma once
// Collecting a reply of the unit into the reply buffer, chunk by chunk as the
// serial port or the socket delivers them. Pure functions over the state of
// the collection; the unit link's receive events apply them.
#include <cstdint>
#include <span>

namespace ReplyCollection {

inline constexpr int Capacity = 1000;

struct State {
  std::span<char, Capacity> buffer;
  int32_t& length;     // where the next chunk goes
  uint8_t& receiving;  // cleared when a prompt ends the reply
  int32_t promptMin;   // a prompt before this position is data
};

// How many bytes of a chunk of count to take: a chunk that does not fit
// behind what was collected restarts the collection at the start of the
// buffer; one that does not fit at all keeps only what the buffer holds.
int FitChunk(State& state, int count);

// Appends a chunk taken after FitChunk and ends the reply at the first byte
// that is one of the two prompts and stands at promptMin or later. That
// prompt becomes the reply's NUL also when more bytes follow it, so that the
// reply text never runs on into them.
void AddChunk(State& state, std::span<const char> chunk, char prompt, char otherPrompt);

}  // namespace ReplyCollection
