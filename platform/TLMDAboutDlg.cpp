/*
 * Hands the dialog's fields, with the owner, to Dialogs::About to show.
 */
#include "TLMDAboutDlg.h"

#include "Dialogs.h"

void TLMDAboutDlg::Execute(QWidget* owner) const {
  Dialogs::About(Dialogs::AboutContent{Title, AppName, NameSize, Description, Version, owner});
}
