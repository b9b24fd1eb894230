#pragma once
// The far end of the console's one TCP connection, and a virtual program
// clock, for a target that collects replies without a network or real time.
// FarEnd.cpp defines the client socket (TClientSocket, TWinSocketStream) and
// the Clock functions; linked into the target's program, they take the place
// of the platform's own, which the linker then leaves out of the platform
// library. Should the console come to use a socket or clock function that
// FarEnd.cpp lacks, the platform's file is linked too and the link fails on
// the functions defined twice.
//
// The clock stands still while the program works: it moves when the program
// pauses, and when it waits on the socket, then straight to the next thing
// the far end does or to the end of the wait.
#include <cstdint>
#include <string>
#include <vector>

namespace FarEnd {

// Bytes that reach the socket this long after the console's first send.
struct Arrival {
  int64_t afterMs = 0;
  std::string bytes;
};

struct Script {
  std::string unread;             // received before the send and never read (an earlier reply's end)
  std::vector<Arrival> arrivals;  // in time order
  int64_t closeAfterMs = -1;      // the far end closes the connection then; -1: never
};

// A connection that is up, nothing sent on it yet, and will behave as told.
void Start(Script script);

// What the console sent since the start.
const std::string& Sent();
// The clock at the first send; -1 before it.
int64_t SentAtMs();
// Bytes the console read since its first send.
int64_t ReadAfterSend();
// The clock when the console last waited on or read from the socket.
int64_t LastUseMs();

}  // namespace FarEnd
