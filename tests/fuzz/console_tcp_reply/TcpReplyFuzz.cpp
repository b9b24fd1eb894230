// The console's collection of a status reply over TCP: one query of the main
// window on its Ethernet link, answered by a far end that plays the input on
// a virtual clock (FarEnd.h). The collection takes no more than the reply
// buffer holds, ends within its time, and keeps a reply that came whole, up
// to its prompt, byte for byte.
//
// Input: the query (one of the four without a preset number), the output
// count in force, the bytes an earlier exchange left unread (a length byte,
// then them), then the far end's steps after the query went out, each a delay
// byte (below 128 that many ms, above it 100 ms for each step past 127), a
// length byte and that many bytes, arriving at once; a length of 0 closes the
// connection.
#include <algorithm>
#include <cstring>
#include <string>

#include "FarEnd.h"
#include "FuzzSupport.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"
#include "link/Readparsestatusunit.h"
#include "link/Socketunit.h"

namespace {

constexpr char Prompt = '#';
// However the reply trickles in, its collection ends this long after the query went out.
constexpr int64_t CollectionBoundMs = 2 * TcpStreamTimeoutMs;

struct Query {
  const char* word;
  int32_t (*read)();
  int32_t payload;  // a prompt among that many first bytes is data
};

Query QueryFor(uint8_t choice, int outputs) {
  switch (choice % 4) {
    case 0: return {"MINFOVX", ReadMainInfo, sizeof(MatrixInfoRecord)};
    case 1: return {"OINFOVX", ReadOutputStatus, 2 * outputs};
    case 2: return {"OPINFOVX", ReadPrevOutputStatus, outputs};
    default: return {"GINFOVX", ReadGroupStatus, sizeof(GroupingRecord)};
  }
}

int64_t DelayMs(uint8_t code) { return code < 128 ? code : (code - 127) * 100; }

FarEnd::Script ScriptOf(Fuzz::Input& in) {
  FarEnd::Script script;
  script.unread = std::string(Fuzz::Text(in.Take(in.Byte())));
  int64_t at = 0;
  while (!in.Empty()) {
    at += DelayMs(in.Byte());
    const uint8_t length = in.Byte();
    if (length == 0) {
      script.closeAfterMs = at;
      break;
    }
    script.arrivals.push_back({at, std::string(Fuzz::Text(in.Take(length)))});
  }
  return script;
}

// Where the reply ends in what arrives (its first prompt that counts), if
// that is within the reply buffer; and whether the collection must find it:
// each piece up to it arrives while the collection waits for it (within a
// data wait after the piece before it, and within the bound), on a
// connection still up when the query has gone out.
struct Expected {
  std::string bytes;  // all that arrives, in order
  int64_t promptAt = -1;
  bool mustComplete = false;
};

Expected ExpectedOf(const FarEnd::Script& script, int32_t payload) {
  Expected expected;
  bool inTime = script.closeAfterMs != 0;
  int64_t previous = 0;
  for (const FarEnd::Arrival& arrival : script.arrivals) {
    inTime = inTime && arrival.afterMs - previous < TcpStreamTimeoutMs && arrival.afterMs < CollectionBoundMs;
    previous = arrival.afterMs;
    const size_t start = expected.bytes.size();
    expected.bytes += arrival.bytes;
    if (expected.promptAt >= 0) continue;
    for (size_t p = std::max(start, static_cast<size_t>(payload)); p < expected.bytes.size(); ++p) {
      if (expected.bytes[p] != Prompt) continue;
      if (p < static_cast<size_t>(ReplyBufferSize)) {
        expected.promptAt = static_cast<int64_t>(p);
        expected.mustComplete = inTime;
      }
      break;
    }
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  MatrixForm = new TMatrixForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  TMatrixForm& form = *MatrixForm;
  const uint8_t choice = in.Byte();
  // Any count, as a model code may leave it: the queries bound it.
  form.NumOutputs = static_cast<int8_t>(in.Byte());
  form.NumInputs = 16;
  form.EthernetConnected = 1;
  const Query query = QueryFor(choice, LoopBound(form.NumOutputs, MaxOutputs));
  FarEnd::Script script = ScriptOf(in);
  const Expected expected = ExpectedOf(script, query.payload);
  FarEnd::Start(std::move(script));

  const int32_t result = query.read();

  FUZZ_CHECK(FarEnd::Sent() == std::string(query.word) + "\r");
  const int64_t read = FarEnd::ReadAfterSend();
  FUZZ_CHECK(read <= ReplyBufferSize);
  FUZZ_CHECK(FarEnd::LastUseMs() - FarEnd::SentAtMs() <= CollectionBoundMs);

  // A reply kept holds its prompt; one that did not come whole leaves the buffer zero.
  const auto& reply = Link.ReplyBuffer;
  const bool kept = std::any_of(reply.begin(), reply.end(), [](uint8_t b) { return b != 0; });
  if (expected.mustComplete) FUZZ_CHECK(kept);
  if (result == 1) FUZZ_CHECK(kept);
  if (kept) {
    // Up to the read that brought the prompt, each byte where it came.
    FUZZ_CHECK(expected.promptAt >= 0 && expected.promptAt < read && read <= expected.promptAt + TcpChunkSize);
    FUZZ_CHECK(std::memcmp(reply.data(), expected.bytes.data(), static_cast<size_t>(read)) == 0);
    FUZZ_CHECK(std::all_of(reply.begin() + read, reply.end(), [](uint8_t b) { return b == 0; }));
  }
  return 0;
}
