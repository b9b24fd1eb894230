#pragma once
// The TCP side of the command link. Until the TCP link is built these act as
// with the client socket not active: nothing is sent, nothing is awaited.
bool TcpSendAwaitReply(const char* text);
void SendCommandTcpAwait();
void SendCommandTcp();
void QueryTcp();
