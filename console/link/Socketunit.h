#pragma once
// The TCP side of the command link, over the main window's client socket in
// blocking use: each exchange waits and reads through a socket stream with a
// time-out, blocking the window thread meanwhile.
#include <QString>
#include <array>
#include <cstdint>

inline constexpr int TcpChunkCount = 100;
inline constexpr int TcpChunkSize = 100;
inline constexpr int TcpStreamTimeoutMs = 5000;
// A status query lets the window's messages run, then pauses this long.
inline constexpr int TcpQueryPauseMs = 100;

struct SocketData {
  // A status reply is read chunk by chunk into these; chunk 0 also takes the
  // short reply of a command.
  std::array<std::array<char, TcpChunkSize>, TcpChunkCount> TcpChunkBuffers{};
};

extern SocketData Socket;

// Settings of the process, not data of a link: a new window keeps them.
struct SocketSettingsData {
  // The TCP port the switcher is dialled at: 23. A test whose far end cannot
  // listen there without privilege gives its own port before the connect.
  uint16_t SwitcherPort = 23;
};

extern SocketSettingsData SocketSettings;

// Sends text and waits for any reply; true when at least one byte came.
bool TcpSendAwaitReply(const char* text);
// The command buffer with a short reply awaited (its content unused).
// False when the command may not have reached the switcher: the connection
// was not up, went away before any reply came, or stayed up without one
// (then it is closed as lost).
bool SendCommandTcpAwait();
// The command buffer, nothing awaited; false when it did not go out.
bool SendCommandTcp();
// The query in the command buffer; the reply is left in the reply buffer
// when it came whole, else the buffer stays zero and the query counts as
// one that lost the link (Link.LastQueryEnd); a connection still up is then
// closed as lost. A socket that is not active fails the query as timed out.
void QueryTcp();

// The message of a socket error of the given kind (TClientSocket::ErrorEvent).
QString SocketErrorText(int errorEvent);
