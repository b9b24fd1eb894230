#pragma once
// The far end of the loader's client socket, for targets that run the
// loader's Ethernet link without a network. FarUnit.cpp defines the client
// socket (TClientSocket); linked into a target's program, it takes the place
// of the platform's own, which the linker then leaves out of the platform
// library, so the program holds no socket that could reach anything. Should
// the loader come to use a socket function that FarUnit.cpp lacks, the
// platform's file is linked too and the link fails on the functions defined
// twice.
//
// As the platform's socket does, the stand-in turns an address that is no
// IPv4 or IPv6 literal into a lookup error, and tells of a connect, a refusal
// and bytes from the unit through the message loop; a close is at once.
#include <QByteArray>
#include <QString>
#include <vector>

namespace FarUnit {

// What the unit does with the connects that reach it.
enum class Answer { Accept, Refuse, Silent };
void SetAnswer(Answer answer);

// Each connect the program started: the address and port it was given.
struct Dial {
  QString address;
  int port = 0;
};
// The connects started since the last call, in order.
std::vector<Dial> TakeDials();

// Bytes the unit sends on the connection that is up: they wait in the socket,
// told of by one read event through the message loop. False when no
// connection is up.
bool Say(const QByteArray& bytes);
// Read events told of and not yet delivered.
int ReadsPending();

}  // namespace FarUnit
