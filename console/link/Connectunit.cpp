// Connection management: the connect question at first show, serial search
// and connect, the COM and baud items, the status read, the RS-232/Ethernet
// choice, the port's and the socket's events; and the link watchdog.
#include <cstdio>

#include "Application.h"
#include "Comportunit.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "Outputunit.h"
#include "Readparsestatusunit.h"
#include "TApdComPort.h"
#include "TTimer.h"

namespace {

const char* const IPSaveFileName = "IPSave.ini";

// After a serial connect: the link is in use, the menu follows, the state is read.
void FinishSerialConnect(TMatrixForm* form) {
  form->ReadfromVextrals1->setEnabled(true);
  form->SearchForVextral1->setEnabled(false);
  form->DisconnectSerialCommunication1->setEnabled(true);
  form->ReadfromVextrals1Click();
  form->Busy = 0;
}

// After a failed serial connect: the message, and the link is not in use.
void ReportSerialConnectFailed(TMatrixForm* form, const char* checkHint) {
  Dialogs::ShowMessage(QStringLiteral("\tSerial Port Connection Failed.\n\n      \t1) Please check ") +
                       QString::fromLatin1(checkHint) +
                       QStringLiteral(".\n      \t2) Make sure COM port is not in use.\n      \t3) Make sure Vextral "
                                      "boot-up initialization has been completed.\n      \t4) Go to 'Serial "
                                      "Port->Connect to Vextral' menu item to connect later."));
  SetSerialConnected(false);
  form->SearchForVextral1->setEnabled(true);
  form->DisconnectSerialCommunication1->setEnabled(false);
}

}  // namespace

void TMatrixForm::FormShow() {
  Updating = 1;
  const Dialogs::Answer answer = Dialogs::MessageBox(
      this,
      QStringLiteral("\tDo you want to connect to Vextral via the serial port?\n\n   \tSerial Port Connection - Click "
                     "Yes\n   \tEthernet connection - Click No then go to Setup Tab\n   \tRS-485 - Not available\n   "
                     "\tNo Connection - Click No"),
      QStringLiteral("Delvo Quorin - VX Control :Establish COM port communication with VX SDI"),
      Dialogs::Buttons::YesNo);
  if (answer == Dialogs::Answer::Yes) {
    SearchAllClick();
    return;
  }
  Dialogs::ShowMessage(QStringLiteral(
      "To connect later:\n\n      \tSerial port - go to 'Serial Port->Connect to Vextral' menu item\n      "
      "\tEthernet - go to Setup Tab, enter IP Address and choose Ethernet\n      \tOr refer to Vextral manual for "
      "help with VX Control connections"));
  ReadIPSaveFile();
}

// A connect takes the port over; while another operation holds Busy (a
// status read waiting for its reply) it would pull the port from under that
// operation's wait and stop the watchdog guarding it, so it does nothing then.
void TMatrixForm::SearchAllClick() {
  if (Busy != 0) return;
  SetAppPromptChar('#');
  ApdComPort1->setHWFlowOptions(hwfUseRTS | hwfRequireCTS);
  if (FindSerialDevice(0) == -1) {
    ReportSerialConnectFailed(this, "RS-232 cable");
    ReadIPSaveFile();
    return;
  }
  if (InfoForm) {
    InfoForm->show();
    InfoForm->InfoLabel->setText(QStringLiteral("Checking COM port communication. Please wait...."));
  }
  SetSerialConnected(true);
  SendAndAwaitPrompt("\r");
  if (InfoForm) InfoForm->hide();
  FinishSerialConnect(this);
}

int32_t TMatrixForm::ConnectOnComPort(int32_t port) {
  if (FindSerialDevice(port) == -1) {
    ReportSerialConnectFailed(this, "COM port selection and RS-232 cable");
    return 0;
  }
  SetSerialConnected(true);
  SendAndAwaitPrompt("\r");
  FinishSerialConnect(this);
  return 1;
}

void TMatrixForm::ComItemClick(QAction* item, int32_t port) {
  // A checkable item toggles itself when chosen; only the program sets the mark here.
  if (sender() == item) item->setChecked(!item->isChecked());
  if (Busy != 0) return;  // as for SearchAllClick
  CheckComMenuItem(false);
  if (ConnectOnComPort(port) == 1) CheckComMenuItem(true);
}

void TMatrixForm::COM11Click() { ComItemClick(COM11, 1); }
void TMatrixForm::COM21Click() { ComItemClick(COM21, 2); }
void TMatrixForm::COM31Click() { ComItemClick(COM31, 3); }
void TMatrixForm::COM41Click() { ComItemClick(COM41, 4); }

void TMatrixForm::CheckComMenuItem(bool checked) {
  switch (ApdComPort1->ComNumber()) {
    case 2: COM21->setChecked(checked); break;
    case 3: COM31->setChecked(checked); break;
    case 4: COM41->setChecked(checked); break;
    default: COM11->setChecked(checked); break;
  }
}

// Closing the port under a status read would stall it and fail it: nothing
// happens while another operation holds Busy, as for the COM items.
void TMatrixForm::DisconnectSerialCommunication1Click() {
  if (Busy != 0) return;
  ApdComPort1->setOpen(false);
  SetSerialConnected(false);
  ReadfromVextrals1->setEnabled(false);
  SearchForVextral1->setEnabled(true);
  DisconnectSerialCommunication1->setEnabled(false);
}

void TMatrixForm::ReadfromVextrals1Click() {
  RunGuarded([this] { ReadAndShowStatus(); });
}

void TMatrixForm::ReadAndShowStatus() {
  if (PresetRecallPending) PresetRecallCancelButtonClick();
  MainStatusBar->setSimpleText(QStringLiteral("Querying Vextral. Please wait...."));
  Application::HourglassCursor();
  CancelPendingRoutes();
  const int32_t result = ReadAllStatus();
  if (result > 0) {
    Updating = 1;
    RefreshFromState();
    Application::ArrowCursor();
    MainStatusBar->setSimpleText(QString());
    Updating = 0;
  } else {
    const QString link = EthernetConnected ? QStringLiteral("Ethernet") : QStringLiteral("Serial");
    Dialogs::ShowMessage(QStringLiteral("Vextral communication error! Please check ") + link +
                         QStringLiteral(" connections and try again (") + QString::number(result) +
                         QStringLiteral(")"));
    MainStatusBar->setSimpleText(QString());
    Application::ArrowCursor();
  }
}

void TMatrixForm::ReadIPSaveFile() {
  std::FILE* file = std::fopen(IPSaveFileName, "rt");
  if (!file) {
    Dialogs::ShowMessage(QStringLiteral("Error! Unable to open IPSave.ini file."));
    return;
  }
  char word[20] = {};
  if (std::fscanf(file, "%19s", word) != 1) word[0] = '\0';
  std::fclose(file);
  IPAddrEdit->setText(QString::fromLatin1(word));
}

void TMatrixForm::N192001Click() { ApdComPort1->setBaud(19200); }
void TMatrixForm::N384001Click() { ApdComPort1->setBaud(38400); }
void TMatrixForm::N576001Click() { ApdComPort1->setBaud(57600); }

void TMatrixForm::ApdComPort1PortOpen() {
  SerialPortOpen = 1;
  SerialLinkLost = 0;
}
void TMatrixForm::ApdComPort1PortClose() { SerialPortOpen = 0; }
// The switcher went away: commands on the serial link now go to the
// recovery, which tells the operator, instead of being dropped as answered.
void TMatrixForm::ApdComPort1HangUp() { SerialLinkLost = 1; }

void TMatrixForm::Timer1Timer() {
  Timer1->setEnabled(false);
  if (EthernetConnecting || EthernetConnected)
    Dialogs::ShowMessage(
        QStringLiteral("Error! Timeout occured. Unable to communicate with Vextral. Please verify "
                       "that Ethernet is connected to Vextral."));
  else
    Dialogs::ShowMessage(
        QStringLiteral("Error! Timeout occured. Unable to communicate with Vextral. Please verify "
                       "that Serial Port is connected to Vextral."));
  // Only now, with the message closed, do the guarded waits end.
  SetConnectTimedOut(true);
  SetReplyTimedOut(true);
}

// ---- The Ethernet half (filled in with the TCP link) ----

void TMatrixForm::SerialModeRadioGroupClick() {}
void TMatrixForm::ClientSocket1Lookup() {}
void TMatrixForm::ClientSocket1Connecting() {}
void TMatrixForm::ClientSocket1Connect() {}
void TMatrixForm::ClientSocket1Disconnect() {}
void TMatrixForm::ClientSocket1Read() {}
void TMatrixForm::ClientSocket1Error() {}
