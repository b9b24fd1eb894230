// Status queries and the assembly of their replies.
#include "MatrixMainUnit.h"

// ---- Handlers (filled in with the status queries) ----

void TMatrixForm::ApdComPort1TriggerAvail(int) {}
