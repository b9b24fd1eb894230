// Connection management: the connect question at first show, serial search
// and connect, the COM and baud items, the status read, the RS-232/Ethernet
// choice, the port's and the socket's events; and the link watchdog.
#include "Connectunit.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Application.h"
#include "FileStore.h"
#include "MatrixMainUnit.h"
#include "Outputunit.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "TTimer.h"
#include "link/Comportunit.h"
#include "link/IPSave.h"
#include "link/LinkWindow.h"
#include "link/Readparsestatusunit.h"
#include "link/Socketunit.h"

ConnectData Connect;

namespace {

const char* const IPSaveFileName = "IPSave.ini";

// After a serial connect: the link is in use, the menu follows, the state is read.
void FinishSerialConnect(TMatrixForm* form) {
  form->EthernetLinkLost = 0;
  form->ReadfromVextrals1->setEnabled(true);
  form->SearchForVextral1->setEnabled(false);
  form->DisconnectSerialCommunication1->setEnabled(true);
  form->ReadfromVextrals1Click();
  form->Busy = 0;
}

// The first word of "IPSave.ini"; none when the file cannot be read.
std::optional<std::string> SavedIPAddress() {
  // An address and its NUL; blanks before it are skipped, but not without end.
  const std::optional<QByteArray> content = FileStore::ReadPlainFile(QString::fromLatin1(IPSaveFileName), 1 << 20);
  if (!content) return std::nullopt;
  return IPSaveWord(*content);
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

void TMatrixForm::ResetConnectData() { Connect = ConnectData{}; }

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
  Link.AppPromptChar = '#';
  ApdComPort1->setHWFlowOptions(hwfUseRTS | hwfRequireCTS);
  if (FindSerialDevice(0) == -1) {
    ReportSerialConnectFailed(this, "RS-232 cable");
    ReadIPSaveFile();
    return;
  }
  ShowProgressWindow();
  SetProgressText(QStringLiteral("Checking COM port communication. Please wait...."));
  SetSerialConnected(true);
  SendAndAwaitPrompt("\r");
  HideProgressWindow();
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
  // The link the read goes over, as its box names it: a connection that
  // drops during the read clears EthernetConnected before the box shows.
  const bool overEthernet = EthernetConnected != 0 || (EthernetLinkLost != 0 && !Comport.SerialConnected);
  ShowLinkStatus(QStringLiteral("Querying Vextral. Please wait...."));
  Application::HourglassCursor();
  // A "TAKE 0" that did not reach the switcher has had its box, and the
  // read goes no further. The preview's Cancel sends nothing here: Busy is
  // held, and the read brings the switcher's state.
  const int32_t result = CancelPreviewAndRoutes() ? ReadAllStatus() : 0;
  if (result > 0) {
    Updating = 1;
    RefreshFromState();
    Application::ArrowCursor();
    ShowLinkStatus(QString());
    Updating = 0;
  } else {
    // The watchdog's box, or Cancel in the recovery box, has told of it already.
    if (result < 0 && Link.LastQueryEnd != QueryEnd::LinkLostTold) {
      const QString link = overEthernet ? QStringLiteral("Ethernet") : QStringLiteral("Serial");
      Dialogs::ShowMessage(QStringLiteral("Vextral communication error! Please check ") + link +
                           QStringLiteral(" connections and try again (") + QString::number(result) +
                           QStringLiteral(")"));
    }
    ShowLinkStatus(QString());
    Application::ArrowCursor();
  }
}

void TMatrixForm::ReadIPSaveFile() {
  const std::optional<std::string> word = SavedIPAddress();
  if (!word) {
    Dialogs::ShowMessage(QStringLiteral("Error! Unable to open IPSave.ini file."));
    return;
  }
  IPAddrEdit->setText(QString::fromLatin1(word->data(), static_cast<qsizetype>(word->size())));
}

// The operator typed an address that never reached the switcher; left in
// the edit, the next Ethernet connect would dial it.
void TMatrixForm::ShowSavedIPAddress() {
  const std::string word = SavedIPAddress().value_or(std::string());
  IPAddrEdit->setText(QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
}

// Written beside the old file and put in its place only when whole (or over
// it in place, in a folder where no file can be made), so a full disk does
// not leave the last address lost or cut short.
void TMatrixForm::WriteIPSaveFile(const char* text, int32_t count) {
  const QByteArray bytes(text, count < 0 ? 0 : count);
  switch (FileStore::SaveWhole(QString::fromLatin1(IPSaveFileName), bytes)) {
    case FileStore::SaveResult::Saved: break;
    case FileStore::SaveResult::CannotCreate:
      Dialogs::ShowMessage(QStringLiteral("Error! Unable to create IPSave.ini file. Check if disk is write-protected"));
      break;
    case FileStore::SaveResult::CannotWrite:
    case FileStore::SaveResult::LeftIncomplete:
      Dialogs::ShowMessage(QStringLiteral("Error! Unable to write IPSave.ini file. Check if disk is full."));
      break;
  }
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
void TMatrixForm::ApdComPort1TriggerAvail(int Count) { CollectSerialReply(Count); }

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
  Link.ConnectTimedOut = true;
  Link.ReplyTimedOut = true;
}

// ---- The RS-232/Ethernet choice ----

// While another operation holds Busy (a status read waiting for its reply
// over either link) a mode choice would take the link from under it: the
// choice is put back and nothing else happens.
void TMatrixForm::SerialModeRadioGroupClick() {
  if (Connect.ModeChoicePutBack) {
    Connect.ModeChoicePutBack = false;
    return;
  }
  const int index = SerialModeRadioGroup->itemIndex();
  if (Busy != 0) {
    Connect.ModeChoicePutBack = true;
    SerialModeRadioGroup->setItemIndex(index == 1 ? 0 : 1);
    return;
  }
  if (index == 1)
    ConnectEthernet();
  else
    ChooseSerialLink();
}

// Sets the choice from the program; the click that this causes runs nested.
void TMatrixForm::SetModeChoice(int index) {
  GroupBox24->setFocus();
  SerialModeRadioGroup->setItemIndex(index);
}

void TMatrixForm::ConnectEthernet() {
  if (!MayLeaveSerialLink()) {
    SetModeChoice(0);
    return;
  }
  if (ClientSocket1->Active() && Connect.IgnoreModeClick) {
    Connect.IgnoreModeClick = false;
    return;
  }
  if (ClientSocket1->Active()) {
    CloseClientSocket();
    Application::PumpUntil([this] { return !ClientSocket1->Active(); });
  }
  if (!TakeEthernetAddress()) return;
  if (OpenEthernetConnection()) {
    StartEthernetLink();
  } else {
    // An attempt the watchdog gave up must not complete later behind the
    // operator's back.
    CloseClientSocket();
    SetModeChoice(0);
  }
  Application::ArrowCursor();
}

// With the serial link in use the operator is asked to give it up first.
bool TMatrixForm::MayLeaveSerialLink() {
  if (!Comport.SerialConnected) return true;
  const Dialogs::Answer answer = Dialogs::MessageBox(
      this,
      QStringLiteral("VX Control is currently connected to the VX SDI via the serial ports. Do you want to "
                     "disconnect the serial port connection and try the Ethernet connection?"),
      QStringLiteral("Delvo Quorin - VX Control :Establish Ethernet communication with VX SDI"),
      Dialogs::Buttons::YesNo);
  return answer == Dialogs::Answer::Yes;
}

// The address in IPAddrEdit, normalised; without one the choice goes back
// to RS-232 and the operator is told.
bool TMatrixForm::TakeEthernetAddress() {
  if (IPAddrEdit->text().isEmpty()) {
    Connect.NoIPAddressRevert = true;
    SetModeChoice(0);
    Dialogs::ShowMessage(QStringLiteral("Cannot connect. Please enter an IP Address first."));
    return false;
  }
  // A text that is no address is refused as the address change refuses it,
  // before any connect: read leniently, it would connect to 0.0.0.0, which
  // is this machine.
  if (!NormaliseIPAddress()) {
    Connect.NoIPAddressRevert = true;
    SetModeChoice(0);
    AcceptIPAddress(IPAddrEdit->text());
    return false;
  }
  return true;
}

// Connects to that address under the hourglass; the watchdog, the socket's
// error event or the connection itself ends the wait. True when it is up.
bool TMatrixForm::OpenEthernetConnection() {
  ClientSocket1->Address = IPAddrEdit->text();
  ClientSocket1->Port = SocketSettings.SwitcherPort;
  Application::HourglassCursor();
  EthernetConnecting = 1;

  ClientSocket1->Open();
  Link.ConnectTimedOut = false;
  Timer1->setEnabled(true);
  Application::PumpUntil([this] { return ClientSocket1->Active() || EthernetConnecting != 1 || Link.ConnectTimedOut; });
  Timer1->setEnabled(false);
  EthernetConnecting = 0;
  return ClientSocket1->Active();
}

// A switcher that answers on the new connection takes the link over from
// the serial port, and its state is read; else the choice goes back.
void TMatrixForm::StartEthernetLink() {
  if (TcpSendAwaitReply("\r")) {
    DisconnectSerialCommunication1Click();
    ReadfromVextrals1->setEnabled(true);
    SearchForVextral1->setEnabled(false);
    ReadfromVextrals1Click();
  } else {
    Dialogs::ShowMessage(QStringLiteral("Error: Unable to connect to Vextral with given IP Address"));
    SetModeChoice(0);
  }
}

void TMatrixForm::ChooseSerialLink() {
  if (ClientSocket1->Active()) {
    const Dialogs::Answer answer = Dialogs::MessageBox(
        this,
        QStringLiteral("VX Control is currently connected to the VX SDI via the Ethernet. Do you want to disconnect "
                       "the Ethernet connection and try the Serial connection?"),
        QStringLiteral("Delvo Quorin - VX Control :Establish Serial communication with VX SDI"),
        Dialogs::Buttons::YesNo);
    if (answer == Dialogs::Answer::Yes) {
      EthernetConnected = 0;
      SearchAllClick();
      if (Comport.SerialConnected) {
        CloseClientSocket();
        return;
      }
      EthernetConnected = 1;
    }
    Connect.IgnoreModeClick = true;
    SetModeChoice(1);
    return;
  }
  if (Connect.NoIPAddressRevert) {
    Connect.NoIPAddressRevert = false;
    return;
  }
  if (Comport.SerialConnected) return;
  SearchAllClick();
}

// ---- The last address, in IPSave.ini ----

bool TMatrixForm::NormaliseIPAddress() {
  const QByteArray text = IPAddrEdit->text().toLatin1();
  WriteIPSaveFile(text.constData(), static_cast<int32_t>(text.size()) + 1);
  const IPAddressReading address = ReadIPAddress(std::string_view(text.constData(), text.size()));
  if (address.verdict != IPAddressVerdict::Accepted) return false;
  const std::array<int32_t, 4>& parts = address.parts;
  IPAddrEdit->setText(QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]));
  return true;
}

std::optional<std::array<int32_t, 4>> TMatrixForm::AcceptIPAddress(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const IPAddressReading address = ReadIPAddress(std::string_view(bytes.constData(), bytes.size()));
  switch (address.verdict) {
    case IPAddressVerdict::Accepted: return address.parts;
    case IPAddressVerdict::PartAbove255:
      Dialogs::ShowMessage(QStringLiteral("IP Address segments cannot be > 255"));
      break;
    case IPAddressVerdict::NotAnAddress:
      Dialogs::ShowMessage(
          QStringLiteral("IP Address must be four numbers separated by dots, not 0.0.0.0, such as 192.168.1.20"));
      break;
  }
  return std::nullopt;
}

void TMatrixForm::CloseClientSocket() {
  Connect.ClosingClientSocket = true;
  ClientSocket1->Close();
  Connect.ClosingClientSocket = false;
}

// ---- The client socket's events ----

void TMatrixForm::ClientSocket1Lookup() {}
void TMatrixForm::ClientSocket1Connecting() {}
void TMatrixForm::ClientSocket1Connect() {
  EthernetConnected = 1;
  EthernetLinkLost = 0;
}

// The switcher closed the connection (or went away): the commands that
// follow reach nothing, so they tell the operator and show nothing as done
// until a link is made again. The choice shows that no Ethernet link is up;
// choosing Ethernet connects again. It goes back without the serial search
// that an operator's RS-232 click starts.
void TMatrixForm::ClientSocket1Disconnect() {
  EthernetConnected = 0;
  if (Connect.ClosingClientSocket) return;
  TakeEthernetLinkAsLost();
}

void TMatrixForm::TakeEthernetLinkAsLost() {
  EthernetLinkLost = 1;
  if (SerialModeRadioGroup->itemIndex() == 1) {
    Connect.ModeChoicePutBack = true;
    SerialModeRadioGroup->setItemIndex(0);
  }
}

// Kept open, the connection would take the next command as if it had been
// heard, and a late reply could pass for the next exchange's.
void TMatrixForm::DropSilentEthernetLink() {
  CloseClientSocket();
  EthernetConnected = 0;
  TakeEthernetLinkAsLost();
}

void TMatrixForm::ClientSocket1Read() {}

void TMatrixForm::ClientSocket1Error(TClientSocket*, int ErrorEvent, int& ErrorCode) {
  Dialogs::ShowMessage(SocketErrorText(ErrorEvent));
  EthernetConnecting = 0;
  ErrorCode = 0;
}
