// Routing on the Video Switching page, input side.
#include "MatrixMainUnit.h"

// ---- Handlers (filled in with the routing operations) ----

void TMatrixForm::InputButton1Click() {}
void TMatrixForm::InputButton2Click() {}
void TMatrixForm::InputButton3Click() {}
void TMatrixForm::InputButton4Click() {}
void TMatrixForm::InputButton5Click() {}
void TMatrixForm::InputButton6Click() {}
void TMatrixForm::InputButton7Click() {}
void TMatrixForm::InputButton8Click() {}
void TMatrixForm::InputButton9Click() {}
void TMatrixForm::InputButton10Click() {}
void TMatrixForm::InputButton11Click() {}
void TMatrixForm::InputButton12Click() {}
void TMatrixForm::InputButton13Click() {}
void TMatrixForm::InputButton14Click() {}
void TMatrixForm::InputButton15Click() {}
void TMatrixForm::InputButton16Click() {}
