// The main window's side of the Ethernet link: the menu, the socket's
// connect and error events, and the one automatic reconnect.
#include <QAction>
#include <QMenu>

#include "Application.h"
#include "ClientSocketUnit.h"
#include "Clock.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "TAdTerminal.h"
#include "TClientSocket.h"
#include "TStatusBar.h"
#include "TTimer.h"
#include "ui_RomcasterForm.h"

namespace {

constexpr int ReconnectPauseMs = 100;
constexpr int ResendPauseMs = 900;

}  // namespace

uint8_t TryEnetAgainFlag(uint8_t value) {
  MainUnit.EthernetRetried = value;
  return value;
}

void TRomcasterForm::EnetConnect1Click() { ClientSocketForm->show(); }

void TRomcasterForm::CloseClientSocket() {
  ClosingSocket = true;
  ClientSocket1->Close();
  ClosingSocket = false;
}

void TRomcasterForm::ShowEthernetClosed() {
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Ethernet connection closed"));
  disable_btns();
  ConfigMenu->menuAction()->setEnabled(true);
  ui->EnetConnect1->setEnabled(true);
  if (ClientSocketForm) ClientSocketForm->SetFieldsEnabled(true);
  ui->EthernetCheckBox->setChecked(false);
}

void TRomcasterForm::EnetDisconnect1Click() {
  if (!ClientSocket1->Active()) return;
  CommandTimer->setEnabled(false);
  CloseClientSocket();
  ShowEthernetClosed();
  Application::ArrowCursor();
}

// The connection ended without the loader closing it: the unit closed it or
// it broke. The window shows it gone at once, and the run that is going on
// sends nothing more.
void TRomcasterForm::ClientSocket1Disconnect() {
  if (ClosingSocket) return;
  CommandTimer->setEnabled(false);
  EthernetLinkLost = 1;
  ShowEthernetClosed();
}

void TRomcasterForm::ClientSocket1Connect() {
  // A connection the technician asked for starts afresh, whatever the runs
  // before left: the buttons come on, and the watchdog may reconnect once more.
  if (ClientSocketUnit.TechnicianConnecting == 1) TryEnetAgainFlag(0);
  // The unit is reached over Ethernet now, not on the port that was lost.
  LostComPort = 0;
  if (MainUnit.EthernetRetried == 0) AdTerminal1->Clear();
  AdTerminal1->setEnabled(true);
  AdTerminal1->setFocus();
  ClientSocket1->Tag = 0;
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Connect via Ethernet successful"));
  if (MainUnit.EthernetRetried == 0) enable_btns();
  ConfigMenu->menuAction()->setEnabled(false);
  ui->EnetConnect1->setEnabled(false);
  ui->EthernetCheckBox->setChecked(true);
}

void TRomcasterForm::ClientSocket1Error(TClientSocket*, int, int& errorCode) {
  if (MainUnit.InSocketError == 1) {
    // An error while another is handled only retries; its connect returns at once.
    errorCode = 0;
    ClientSocketTryAgain(this);
  } else {
    MainUnit.InSocketError = 1;
    if (MainUnit.EthernetRetried == 0) {
      CommandTimer->setEnabled(false);
      MainUnit.EthernetRetried = 1;
      ClientSocketTryAgain(this);
      errorCode = 0;
    } else {
      Dialogs::ShowMessage(QStringLiteral("Error! Cannot connect to server"));
      ClientSocket1->Tag = 0;
      errorCode = 0;
      EnetDisconnect1Click();
      ClientSocketForm->SetFieldsEnabled(true);
      ui->EthernetCheckBox->setChecked(false);
      MainUnit.ReplyTimedOut = 1;
      MainUnit.EthernetRetried = 0;
    }
    MainUnit.InSocketError = 0;
  }
  // The exchange that waits for a reply has failed, even when the command went out again.
  if (MainUnit.Receiving == 1 || CommandTimer->enabled()) MainUnit.ReplyTimedOut = 1;
}

void TRomcasterForm::ClientSocketTryAgain(QObject*) {
  EnetDisconnect1Click();
  Sleep(ReconnectPauseMs);
  ClientSocketForm->ConnectButtonClick();
  if (ClientSocket1->Active()) {
    Sleep(ResendPauseMs);
    // As it went the first time: a line end that followed the text goes
    // with it again, so that the command does not run into the next one.
    SendString(QByteArray(CommandBuffer.data()) + CommandLineEnd);
  } else if (ClientSocketUnit.Connecting == 0) {
    // The reconnect failed: the run goes on over no other connection.
    EthernetLinkLost = 1;
  }
}
