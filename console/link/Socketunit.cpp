#include "Socketunit.h"

#include "Comportunit.h"

bool TcpSendAwaitReply(const char*) { return false; }

void SendCommandTcpAwait() {}

void SendCommandTcp() {}

// A query over a socket that is not active fails as timed out.
void QueryTcp() { SetReplyTimedOut(true); }
