// Setup commands of the Setup page.
#include "MatrixMainUnit.h"

// ---- Handlers (filled in with the setup commands) ----

void TMatrixForm::FrontPanelLockCheckBoxClick() {}
void TMatrixForm::VIStateCheckBoxClick() {}
void TMatrixForm::ResetButtonClick() {}
void TMatrixForm::FactoryResetButtonClick() {}
void TMatrixForm::SystemSaveButtonClick() {}
void TMatrixForm::SystemRecallButtonClick() {}
void TMatrixForm::IPAddressButtonClick() {}
