/*
 * Forwards each display call of the link to one widget of the main window. The progress calls do
 * nothing while there is no info window.
 */
#include "LinkWindow.h"

#include "Info.h"
#include "MatrixMainUnit.h"
#include "TPageControl.h"
#include "TStatusBar.h"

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

void SetProgressDots(const char* dots) {
  if (InfoForm) InfoForm->InfoProgressLabel->setText(QString::fromLatin1(dots));
}

// The previous value is kept, so nested holds end in reverse order and an outer hold's Busy
// survives an inner one's end.
BusyHold::BusyHold() : saved(MatrixForm->Busy) { MatrixForm->Busy = 1; }

BusyHold::~BusyHold() { MatrixForm->Busy = saved; }
