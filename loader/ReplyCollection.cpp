/*
 * Gathers a reply chunk by chunk into a fixed buffer. FitChunk restarts the buffer when a chunk
 * would not fit, and AddChunk copies it in and ends the reply at a prompt character.
 */
#include "ReplyCollection.h"

#include <algorithm>

namespace ReplyCollection {

int FitChunk(State& state, int count) {
  if (count <= 0) return 0;
  // An invalid length, or a chunk that would not fit behind the text, restarts the buffer at its
  // start.
  if (state.length < 0 || state.length >= Capacity || count >= Capacity - state.length) state.length = 0;
  // One byte stays free for the terminating NUL.
  return std::min(count, Capacity - 1 - state.length);
}

void AddChunk(State& state, std::span<const char> chunk, char prompt, char otherPrompt) {
  const int start = std::clamp(state.length, 0, Capacity - 1);
  const int count = std::min(static_cast<int>(chunk.size()), Capacity - 1 - start);
  std::copy_n(chunk.begin(), count, state.buffer.begin() + start);
  state.length = start;
  for (int i = 0; i < count; ++i) {
    char& c = state.buffer[static_cast<size_t>(start + i)];
    // A prompt before promptMin counts as text. The first one from there on becomes the string's
    // end, anything after it in the chunk is dropped, and length and receiving reset to 0.
    if ((c == prompt || c == otherPrompt) && start + i >= state.promptMin) {
      c = '\0';
      state.length = 0;
      state.receiving = 0;
      return;
    }
    ++state.length;
  }
}

}  // namespace ReplyCollection
