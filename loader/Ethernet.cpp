// The main window's side of the Ethernet link: menu, socket events and the
// reconnect. Filled in with the Ethernet dialog.
#include "MainUnit.h"

void TRomcasterForm::EnetDisconnect1Click() {}
void TRomcasterForm::EnetConnect1Click() {}
void TRomcasterForm::ClientSocketTryAgain(QObject*) {}
void TRomcasterForm::ClientSocket1Connect() {}
void TRomcasterForm::ClientSocket1Error(TClientSocket*, int, int& errorCode) { errorCode = 0; }
