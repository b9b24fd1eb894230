// The loader's collection of a reply from the chunks that the serial port's
// data event or the socket's read event delivers.
//
// Input: the link (serial: either of two prompts ends the reply; TCP: the
// expected prompt alone), the prompts, the first position at which a prompt
// counts, where collection stood before, then arrivals of bytes, each its
// length byte and its bytes. Each event takes what waits, as far as the
// reply buffer lets it; what it leaves comes with the next event.
#include <algorithm>
#include <deque>
#include <memory>

#include "FuzzSupport.h"
#include "ReplyCollection.h"

using ReplyCollection::Capacity;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const bool serial = (mode & 1) != 0;
  const char prompt = static_cast<char>(in.Byte());
  const char otherPrompt = serial ? static_cast<char>(in.Byte()) : prompt;
  // The query's 10 and the prompt exchange's 0, or any other position.
  const int32_t promptMin = (mode & 2) ? 10 : (mode & 4) ? 0 : static_cast<int32_t>(in.Word()) - 100;

  // On the heap and no larger than the reply buffer, so that a write past it is caught.
  const auto buffer = std::make_unique<std::array<char, Capacity>>();
  int32_t length = (mode & 8) ? static_cast<int32_t>(in.Word() % (Capacity + 10)) : 0;
  uint8_t receiving = 1;
  ReplyCollection::State state{*buffer, length, receiving, promptMin};

  std::deque<char> waiting;
  while (receiving && !in.Empty()) {
    const auto arrived = in.Take(in.Byte());
    waiting.insert(waiting.end(), arrived.begin(), arrived.end());
    while (receiving && !waiting.empty()) {
      const int fit = ReplyCollection::FitChunk(state, static_cast<int>(waiting.size()));
      FUZZ_CHECK(fit > 0 && fit <= static_cast<int>(waiting.size()));
      FUZZ_CHECK(length >= 0 && length + fit <= Capacity - 1);
      const std::string chunk(waiting.begin(), waiting.begin() + fit);
      waiting.erase(waiting.begin(), waiting.begin() + fit);
      const int32_t start = length;
      ReplyCollection::AddChunk(state, chunk, prompt, otherPrompt);
      FUZZ_CHECK(length >= 0 && length < Capacity);
      // The first prompt at a position that counts ends the reply, and becomes its NUL.
      int32_t end = -1;
      for (int i = 0; i < fit && end < 0; ++i)
        if ((chunk[i] == prompt || chunk[i] == otherPrompt) && start + i >= promptMin) end = start + i;
      FUZZ_CHECK((receiving == 0) == (end >= 0));
      if (end >= 0) FUZZ_CHECK(length == 0 && (*buffer)[static_cast<size_t>(end)] == '\0');
      if (end < 0) FUZZ_CHECK(length == start + fit);
      FUZZ_CHECK(std::equal(chunk.begin(), chunk.begin() + (end >= 0 ? end - start : fit), buffer->begin() + start));
    }
  }
  return 0;
}
