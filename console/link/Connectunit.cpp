// Connection management: the connect question at first show, serial search
// and connect, the COM and baud items, the status read, the RS-232/Ethernet
// choice, the port's and the socket's events; and the link watchdog.
#include "MatrixMainUnit.h"

// ---- Handlers (filled in with the command link) ----

void TMatrixForm::FormShow() {}
void TMatrixForm::ReadfromVextrals1Click() {}
void TMatrixForm::SearchAllClick() {}
void TMatrixForm::DisconnectSerialCommunication1Click() {}
void TMatrixForm::COM11Click() {}
void TMatrixForm::COM21Click() {}
void TMatrixForm::COM31Click() {}
void TMatrixForm::COM41Click() {}
void TMatrixForm::N192001Click() {}
void TMatrixForm::N384001Click() {}
void TMatrixForm::N576001Click() {}
void TMatrixForm::SerialModeRadioGroupClick() {}
void TMatrixForm::ApdComPort1PortOpen() {}
void TMatrixForm::ApdComPort1PortClose() {}
void TMatrixForm::ClientSocket1Lookup() {}
void TMatrixForm::ClientSocket1Connecting() {}
void TMatrixForm::ClientSocket1Connect() {}
void TMatrixForm::ClientSocket1Disconnect() {}
void TMatrixForm::ClientSocket1Read() {}
void TMatrixForm::ClientSocket1Error() {}
void TMatrixForm::Timer1Timer() {}
