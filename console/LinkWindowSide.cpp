/*
 * Connects the link code's hooks to the main window: each hook reads or drives a part of
 * MatrixForm at the moment it is called, so MatrixForm must be set before the link uses them. The
 * progress-window hooks do nothing while InfoForm is null. BusyHold raises MatrixForm's Busy flag
 * for its lifetime and restores the value it found, so nested holds return to the outer state
 * instead of clearing it.
 */
#include "Info.h"
#include "MatrixMainUnit.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TPageControl.h"
#include "TStatusBar.h"
#include "link/LinkWindow.h"

QWidget* LinkBoxOwner() { return MatrixForm; }
TApdComPort* LinkComPort() { return MatrixForm->ApdComPort1; }
TClientSocket* LinkSocket() { return MatrixForm->ClientSocket1; }
// The watchdog handed to the link code is the same Timer1 the window creates and connects to
// Timer1Timer.
TTimer* LinkWatchdog() { return MatrixForm->Timer1; }
void ShowLineLights(bool on) { MatrixForm->ApdSLController1->setMonitoring(on); }

bool IsPortOpenReported() { return MatrixForm->SerialPortOpen != 0; }
bool IsEthernetConnected() { return MatrixForm->EthernetConnected != 0; }
bool IsEthernetLinkLost() { return MatrixForm->EthernetLinkLost != 0; }
void DropSilentEthernetLink() { MatrixForm->DropSilentEthernetLink(); }

StatusRecords WindowStatusRecords() {
  TMatrixForm* form = MatrixForm;
  return {form->MatrixInfo,     form->NumInputs, form->NumOutputs, form->ReclockerOn,   form->RouteTable,
          form->CommittedInput, form->Grouping,  form->Presets,    form->PresetGrouping};
}

void ShowLinkStatus(const QString& text) { MatrixForm->MainStatusBar->setSimpleText(text); }

void EnableWindowPages(bool on) { MatrixForm->MainPageControl->setEnabled(on); }

void ShowComNumber(const QString& text) { MatrixForm->ComNumberLabel->setText(text); }

void ShowProgressWindow() {
  if (InfoForm) InfoForm->show();
}

void HideProgressWindow() {
  if (InfoForm) InfoForm->hide();
}

void SetProgressText(const QString& text) {
  if (InfoForm) InfoForm->InfoLabel->setText(text);
}

// The dots are read as Latin-1 text.
void SetProgressDots(const char* dots) {
  if (InfoForm) InfoForm->InfoProgressLabel->setText(QString::fromLatin1(dots));
}

BusyHold::BusyHold() : saved(MatrixForm->Busy) { MatrixForm->Busy = 1; }

BusyHold::~BusyHold() { MatrixForm->Busy = saved; }
