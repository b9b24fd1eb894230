#include "Outputunit.h"

#include "MatrixMainUnit.h"

void CancelPendingRoutes() {}

// ---- Handlers (filled in with the routing operations) ----

void TMatrixForm::OutputButton1Click() {}
void TMatrixForm::OutputButton2Click() {}
void TMatrixForm::OutputButton3Click() {}
void TMatrixForm::OutputButton4Click() {}
void TMatrixForm::OutputButton5Click() {}
void TMatrixForm::OutputButton6Click() {}
void TMatrixForm::OutputButton7Click() {}
void TMatrixForm::OutputButton8Click() {}
void TMatrixForm::OutputButton9Click() {}
void TMatrixForm::OutputButton10Click() {}
void TMatrixForm::OutputButton11Click() {}
void TMatrixForm::OutputButton12Click() {}
void TMatrixForm::OutputButton13Click() {}
void TMatrixForm::OutputButton14Click() {}
void TMatrixForm::OutputButton15Click() {}
void TMatrixForm::OutputButton16Click() {}
void TMatrixForm::TakeButtonClick() {}
void TMatrixForm::CancelTakeButtonClick() {}
void TMatrixForm::ClearAllRoutingButtonClick() {}
void TMatrixForm::ReclockerCheckBox1Click() {}
void TMatrixForm::ReclockerCheckBox2Click() {}
void TMatrixForm::ReclockerCheckBox3Click() {}
void TMatrixForm::ReclockerCheckBox4Click() {}
void TMatrixForm::ReclockerCheckBox5Click() {}
void TMatrixForm::ReclockerCheckBox6Click() {}
void TMatrixForm::ReclockerCheckBox7Click() {}
void TMatrixForm::ReclockerCheckBox8Click() {}
void TMatrixForm::ReclockerCheckBox9Click() {}
void TMatrixForm::ReclockerCheckBox10Click() {}
void TMatrixForm::ReclockerCheckBox11Click() {}
void TMatrixForm::ReclockerCheckBox12Click() {}
void TMatrixForm::ReclockerCheckBox13Click() {}
void TMatrixForm::ReclockerCheckBox14Click() {}
void TMatrixForm::ReclockerCheckBox15Click() {}
void TMatrixForm::ReclockerCheckBox16Click() {}
