// Finding and choosing the COM port: the probe, the search, the failure
// report and the COM Port and Baud menus.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include "Application.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TStatusBar.h"
#include "ui_RomcasterForm.h"

namespace {
// The full search tries COM1 to COM10, although the menus reach COM16.
constexpr int SearchLastPort = 10;
}

// An unattended start reports a failed start in its box of its own.
int32_t TRomcasterForm::check_com(int32_t n) { return ProbeComPort(n, MainUnit.AutomaticMode == 0); }

// Gives -1 when port n is not available, 0 when it gave no prompt, and 1 when a prompt came.
// noteLoss controls only the box for a device lost during the exchange; the box for a port that
// cannot be opened is always shown. noted tells the caller whether either box appeared, so that it
// shows no second one.
int32_t TRomcasterForm::ProbeComPort(int32_t n, bool noteLoss, bool* noted) {
  if (noted) *noted = false;
  if (!IsPortAvailable(n)) return -1;
  const QString number = QString::number(n);
  bool opened = ApdComPort1->setComNumber(n);
  // The port is opened only when the number was taken and it is not already open.
  if (opened && !ApdComPort1->Open()) opened = ApdComPort1->setOpen(true);
  bool seen = false;
  if (!opened) {
    Dialogs::ShowMessage(QStringLiteral("Note: COM Port #") + number +
                         QStringLiteral(" is not responding/being used by other applications."));
    if (noted) *noted = true;
    ApdComPort1->setOpen(false);
  }
  // ProbingPort stays 1 for the whole probe, including a probe whose port failed to open.
  MainUnit.ProbingPort = 1;
  if (opened) {
    // Each try sends a bare CR with ExpectedPrompt set first to the application's prompt character
    // and then, when that brings no prompt and the device still stands, to the loader's.
    MainUnit.ExpectedPrompt = MainUnit.AppPromptChar;
    seen = SendCOMCmd_GetPrompt("\r");
    if (!seen && !ApdComPort1->DeviceLost()) {
      MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
      seen = SendCOMCmd_GetPrompt("\r");
    }
    // The device failed during the exchange: no prompt can come.
    if (ApdComPort1->DeviceLost()) {
      seen = false;
      if (noteLoss) {
        Dialogs::ShowMessage(QStringLiteral("Note: COM Port #") + number + QStringLiteral(" is not responding."));
        if (noted) *noted = true;
      }
    }
  }
  MainUnit.ProbingPort = 0;
  // A probe that saw no prompt leaves the labels and the status bar as they were.
  if (!seen) return 0;
  LostComPort = 0;
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Established communication on COM ") + number);
  ui->ComNumberLabel->setText(number);
  LastGoodComPort = n;
  ui->ComBaudLabel->setText(QString::number(ApdComPort1->Baud()));
  // While a COM port answers, the Ethernet menu stays disabled; NoneMenuClick enables it again.
  Ethernet1->menuAction()->setEnabled(false);
  return 1;
}

int32_t TRomcasterForm::process_com() {
  Application::HourglassCursor();
  int32_t rc = 0;
  // The search goes on only while a port answers 0; a port that is not available (-1) also ends
  // it, and the search then counts as failed.
  for (int n = 1; n <= SearchLastPort && rc == 0; ++n) rc = check_com(n);
  Application::ArrowCursor();
  if (rc != 1) return -1;
  ui->ComCheckBox->setChecked(true);
  return 1;
}

void TRomcasterForm::ReportComOpenFailure() {
  // With no port configured (IniComPort 0), only the status bar and the buttons change; otherwise
  // the configured port is opened again so that its number can be shown.
  if (MainUnit.IniComPort == 0) {
    ui->InfoStatusBar->setSimpleText(
        QStringLiteral("Unable to open Hardware through COM ports. Select new COM port before proceeding"));
    disable_btns();
    return;
  }
  ui->InfoStatusBar->setSimpleText(QStringLiteral(
      "Error opening Hardware via COM ports. Select new COM port/check RS232 connection before proceeding"));
  ApdComPort1->setComNumber(MainUnit.IniComPort);
  // The port is opened by either call, and is set closed when both fail.
  if (!ApdComPort1->Open() && !ApdComPort1->setOpen(true)) ApdComPort1->setOpen(false);
  // The label changes only when the configured port is actually open.
  if (ApdComPort1->Open()) ui->ComNumberLabel->setText(QString::number(ApdComPort1->ComNumber()));
  disable_btns();
  SetMonitoring(false);
}

void TRomcasterForm::ComItemClick(int n) {
  // A menu choice is not a return to a lost port, so LostComPort is cleared before the probe.
  LostComPort = 0;
  SelectComPort(n, false);
}

// True only when the lost port answered with a prompt.
bool TRomcasterForm::ReturnToLostComPort() { return SelectComPort(LostComPort, true) == 1; }

int32_t TRomcasterForm::SelectComPort(int n, bool returning) {
  const QString number = QString::number(n);
  Application::HourglassCursor();
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Checking COM ") + number + QStringLiteral(".... Please wait.... "));
  // The caller's box tells of a failed probe.
  bool noted = false;
  // Passing noteLoss false leaves the device-loss box to this method; noted reports whether
  // ProbeComPort already showed a box.
  const int32_t rc = ProbeComPort(n, false, &noted);
  if (rc == 1) {
    ui->InfoStatusBar->setSimpleText(QStringLiteral("Established communication on COM ") + number);
    AdTerminal1->Clear();
    ui->ComCheckBox->setChecked(true);
    SetMonitoring(true);
    enable_btns();
  } else {
    ui->InfoStatusBar->setSimpleText(QStringLiteral(
        "Unable to open Hardware thru COM ports. Select new COM port/check RS232 connection before proceeding"));
    // A menu choice always gets the error box; a return to the lost port gets its note only when
    // the probe showed none.
    if (!returning)
      Dialogs::ShowMessage(QStringLiteral("Error! Cannot establish communication using COM ") + number +
                           QStringLiteral(". Please check RS232 connection"));
    else if (!noted)
      Dialogs::ShowMessage(QStringLiteral("Note: COM Port #") + number + QStringLiteral(" is not responding."));
    // A port that is present but gave no prompt (0) still enables monitoring and the buttons; a
    // port that is not available (-1) disables them.
    if (rc == 0) {
      SetMonitoring(true);
      enable_btns();
    } else {
      disable_btns();
    }
  }
  // An unavailable port is shown as "None", any other as its number.
  ui->ComNumberLabel->setText(rc == -1 ? QStringLiteral("None") : number);
  Application::ArrowCursor();
  return rc;
}

void TRomcasterForm::COM1MenuClick() { ComItemClick(1); }
void TRomcasterForm::COM2MenuClick() { ComItemClick(2); }
// Each menu handler passes its own port number; the numbers in the handler names are not the ports
// (COM31Click selects COM3).
void TRomcasterForm::COM31Click() { ComItemClick(3); }
void TRomcasterForm::COM32Click() { ComItemClick(4); }
void TRomcasterForm::COM33Click() { ComItemClick(5); }
void TRomcasterForm::COM34Click() { ComItemClick(6); }
void TRomcasterForm::COM35Click() { ComItemClick(7); }
void TRomcasterForm::COM36Click() { ComItemClick(8); }
void TRomcasterForm::COM91Click() { ComItemClick(9); }
void TRomcasterForm::COM101Click() { ComItemClick(10); }
void TRomcasterForm::COM111Click() { ComItemClick(11); }
void TRomcasterForm::COM121Click() { ComItemClick(12); }
void TRomcasterForm::COM131Click() { ComItemClick(13); }
void TRomcasterForm::COM141Click() { ComItemClick(14); }
void TRomcasterForm::COM151Click() { ComItemClick(15); }
void TRomcasterForm::COM161Click() { ComItemClick(16); }

void TRomcasterForm::SearchAllMenuClick() {
  LostComPort = 0;
  if (process_com() == -1) {
    ReportComOpenFailure();
    return;
  }
  // After a search that succeeded, the COM check box can no longer be used.
  ui->ComCheckBox->setEnabled(false);
  SetMonitoring(true);
  enable_btns();
}

void TRomcasterForm::NoneMenuClick() {
  LostComPort = 0;
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Note: Last successful COM port used is: ") +
                                   (LastGoodComPort > 0 ? QString::number(LastGoodComPort) : QStringLiteral("Never")));
  // The port is closed and given number 0, and the Ethernet menu becomes usable again.
  ApdComPort1->setOpen(false);
  ApdComPort1->setComNumber(0);
  ui->ComNumberLabel->setText(QStringLiteral("None"));
  Ethernet1->menuAction()->setEnabled(true);
  disable_btns();
  Application::ArrowCursor();
}

void TRomcasterForm::BaudItemClick(int rate) {
  ApdComPort1->setBaud(rate);
  // The label reads the rate back from the port rather than showing the one asked for.
  ui->ComBaudLabel->setText(QString::number(ApdComPort1->Baud()));
}

void TRomcasterForm::N12001Click() { BaudItemClick(1200); }
void TRomcasterForm::N24001Click() { BaudItemClick(2400); }
void TRomcasterForm::N96001Click() { BaudItemClick(9600); }
void TRomcasterForm::N192001Click() { BaudItemClick(19200); }
void TRomcasterForm::N384001Click() { BaudItemClick(38400); }
void TRomcasterForm::N576001Click() { BaudItemClick(57600); }
void TRomcasterForm::N1152001Click() { BaudItemClick(115200); }

void TRomcasterForm::ComCheckBoxClick() {
  const bool checked = ui->ComCheckBox->isChecked();
  // Unchecking closes an open port; checking while the port is closed searches ports 1 to 10 and
  // unchecks the box again when none answers; checking while it is already open does nothing.
  if (!checked && ApdComPort1->Open()) {
    ApdComPort1->setOpen(false);
  } else if (checked && !ApdComPort1->Open()) {
    if (process_com() == -1) {
      ui->ComCheckBox->setChecked(false);
      Dialogs::ShowMessage(QStringLiteral(
          "Unable to use Com Ports. Please make sure no one else is using the Hardware thru the Com Ports"));
    }
  }
}
