#pragma once
// Connection management: its handlers are TMatrixForm's (MatrixMainUnit.h);
// this is the unit's module data.

// Each flag is set just before the program itself sets the mode choice or
// closes the connection; the click or disconnect that this causes finds it.
struct ConnectData {
  // The program puts back a mode choice made while Busy was held, or turns
  // it back to RS-232 when the connection is lost: the click does nothing.
  bool ModeChoicePutBack = false;
  // The program turns the choice back to Ethernet: the click clears it and
  // does nothing else.
  bool IgnoreModeClick = false;
  // The program turns the choice back to RS-232 after Ethernet was chosen
  // without an address: the click clears it and does nothing else.
  bool NoIPAddressRevert = false;
  // The program closes the TCP connection itself: no lost link.
  bool ClosingClientSocket = false;
};

extern ConnectData Connect;
