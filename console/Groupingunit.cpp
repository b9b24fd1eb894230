#include "Groupingunit.h"

#include "Colors.h"
#include "MatrixMainUnit.h"

void ResetGroups() {
  GroupingRecord& grouping = MatrixForm->Grouping;
  for (uint8_t& group : grouping.OutputGroup) group = NoneIndex;
  for (int g = 0; g < MaxGroups; ++g) {
    grouping.GroupMemberCount[g] = 0;
    grouping.GroupOutputCount[g] = 0;
    grouping.GroupInputCount[g] = 0;
    for (uint8_t& member : grouping.GroupInputs[g]) member = NoneIndex;
  }
  MatrixForm->GroupingRadioGroup->setItemIndex(0);
  ShowGroupExistence();
  ShowGroup(0);
}

void ShowGroupExistence() {
  const GroupingRecord& grouping = MatrixForm->Grouping;
  for (int g = 0; g < MaxGroups; ++g)
    MatrixForm->GroupExistCheckBoxes[g]->setChecked(grouping.GroupMemberCount[g] > 0 &&
                                                    grouping.GroupOutputCount[g] > 0);
}

void ShowGroup(int g) {
  const GroupingRecord& grouping = MatrixForm->Grouping;
  const int outputs = LoopBound(MatrixForm->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    // An entry that names no group (252, or out of range) leaves the output free.
    const int group = OutputGroupOf(grouping, o);
    EnableGroupOutputButton(o, group == NoneIndex || group == g);
  }
  const int inputs = LoopBound(MatrixForm->NumInputs, MaxInputs);
  for (int i = 0; i < inputs; ++i) {
    bool heldElsewhere = false;
    for (int j = 0; j < MaxGroups; ++j)
      if (j != g && grouping.GroupInputCount[j] != 0 && GroupRowHoldsInput(grouping, j, i)) heldElsewhere = true;
    EnableGroupInputButton(i, !heldElsewhere);
  }
  ColorGroupInputButtons(g);
  ColorGroupOutputButtons(g);
}

void ColorGroupInputButtons(int g) {
  const int inputs = LoopBound(MatrixForm->NumInputs, MaxInputs);
  for (int i = 0; i < inputs; ++i)
    MatrixForm->GroupInputButtons[i]->setColor(GroupRowHoldsInput(MatrixForm->Grouping, g, i) ? clYellow : clBtnFace);
}

void ColorGroupOutputButtons(int g) {
  const int outputs = LoopBound(MatrixForm->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    const bool member = IsGroupIndex(g) && MatrixForm->Grouping.OutputGroup[o] == g;
    MatrixForm->GroupOutputButtons[o]->setColor(member ? clYellow : clBtnFace);
  }
}

void EnableGroupInputButton(int i, bool on) {
  if (IsInputIndex(i)) MatrixForm->GroupInputButtons[i]->setEnabled(on);
}

void EnableGroupOutputButton(int o, bool on) {
  if (IsOutputIndex(o)) MatrixForm->GroupOutputButtons[o]->setEnabled(on);
}

// ---- Handlers (filled in with the grouping operations) ----

void TMatrixForm::GroupInputButton1Click() {}
void TMatrixForm::GroupInputButton2Click() {}
void TMatrixForm::GroupInputButton3Click() {}
void TMatrixForm::GroupInputButton4Click() {}
void TMatrixForm::GroupInputButton5Click() {}
void TMatrixForm::GroupInputButton6Click() {}
void TMatrixForm::GroupInputButton7Click() {}
void TMatrixForm::GroupInputButton8Click() {}
void TMatrixForm::GroupInputButton9Click() {}
void TMatrixForm::GroupInputButton10Click() {}
void TMatrixForm::GroupInputButton11Click() {}
void TMatrixForm::GroupInputButton12Click() {}
void TMatrixForm::GroupInputButton13Click() {}
void TMatrixForm::GroupInputButton14Click() {}
void TMatrixForm::GroupInputButton15Click() {}
void TMatrixForm::GroupInputButton16Click() {}
void TMatrixForm::GroupOutputButton1Click() {}
void TMatrixForm::GroupOutputButton2Click() {}
void TMatrixForm::GroupOutputButton3Click() {}
void TMatrixForm::GroupOutputButton4Click() {}
void TMatrixForm::GroupOutputButton5Click() {}
void TMatrixForm::GroupOutputButton6Click() {}
void TMatrixForm::GroupOutputButton7Click() {}
void TMatrixForm::GroupOutputButton8Click() {}
void TMatrixForm::GroupOutputButton9Click() {}
void TMatrixForm::GroupOutputButton10Click() {}
void TMatrixForm::GroupOutputButton11Click() {}
void TMatrixForm::GroupOutputButton12Click() {}
void TMatrixForm::GroupOutputButton13Click() {}
void TMatrixForm::GroupOutputButton14Click() {}
void TMatrixForm::GroupOutputButton15Click() {}
void TMatrixForm::GroupOutputButton16Click() {}
void TMatrixForm::GroupingRemoveButtonClick() {}
void TMatrixForm::GroupingRemoveAllButtonClick() {}
void TMatrixForm::GroupingRadioGroupClick() {}
