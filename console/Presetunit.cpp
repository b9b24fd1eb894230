#include "Presetunit.h"

#include "MatrixMainUnit.h"

void ResetPresets() {
  TMatrixForm* form = MatrixForm;
  form->PresetsPageControl->hide();
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  const int inputs = LoopBound(form->NumInputs, MaxInputs);
  for (int p = 0; p < MaxPresets; ++p) {
    PresetRecord& preset = form->Presets[p];
    GroupingRecord& grouping = form->PresetGrouping[p];
    preset.Used = 0;
    preset.Current = 0;
    grouping.Reserved[0] = 0;
    grouping.Reserved[1] = 0;
    for (int o = 0; o < outputs; ++o) {
      preset.Routes[o] = UnroutedEntry;
      grouping.OutputGroup[o] = NoneIndex;
    }
    for (int g = 0; g < MaxGroups; ++g) {
      grouping.GroupMemberCount[g] = 0;
      grouping.GroupOutputCount[g] = 0;
      grouping.GroupInputCount[g] = 0;
      for (int i = 0; i < inputs; ++i) grouping.GroupInputs[g][i] = NoneIndex;
    }
  }
}

// ---- Handlers of the preset box (filled in with the preset operations) ----

void TMatrixForm::PresetsSaveButtonClick() {}
void TMatrixForm::PresetSaveCancelButtonClick() {}
void TMatrixForm::PresetsRecallButtonClick() {}
void TMatrixForm::PresetRecallCancelButtonClick() {}
void TMatrixForm::PresetRecallConfirmButtonClick() {}
void TMatrixForm::PresetButton1Click() {}
void TMatrixForm::PresetButton2Click() {}
void TMatrixForm::PresetButton3Click() {}
void TMatrixForm::PresetButton4Click() {}
void TMatrixForm::PresetButton5Click() {}
void TMatrixForm::PresetButton6Click() {}
void TMatrixForm::PresetButton7Click() {}
void TMatrixForm::PresetButton8Click() {}

// ---- Handlers of the preset sequence (filled in with the sequence) ----

void TMatrixForm::PresetSeqEnableCheckBox1Click() {}
void TMatrixForm::PresetSeqEnableCheckBox2Click() {}
void TMatrixForm::PresetSeqEnableCheckBox3Click() {}
void TMatrixForm::PresetSeqEnableCheckBox4Click() {}
void TMatrixForm::PresetSeqEnableCheckBox5Click() {}
void TMatrixForm::PresetSeqEnableCheckBox6Click() {}
void TMatrixForm::PresetSeqEnableCheckBox7Click() {}
void TMatrixForm::PresetSeqEnableCheckBox8Click() {}
void TMatrixForm::PresetSeqEdit1Exit() {}
void TMatrixForm::PresetSeqEdit2Exit() {}
void TMatrixForm::PresetSeqEdit3Exit() {}
void TMatrixForm::PresetSeqEdit4Exit() {}
void TMatrixForm::PresetSeqEdit5Exit() {}
void TMatrixForm::PresetSeqEdit6Exit() {}
void TMatrixForm::PresetSeqEdit7Exit() {}
void TMatrixForm::PresetSeqEdit8Exit() {}
void TMatrixForm::PresetDelayEdit1Exit() {}
void TMatrixForm::PresetDelayEdit2Exit() {}
void TMatrixForm::PresetDelayEdit3Exit() {}
void TMatrixForm::PresetDelayEdit4Exit() {}
void TMatrixForm::PresetDelayEdit5Exit() {}
void TMatrixForm::PresetDelayEdit6Exit() {}
void TMatrixForm::PresetDelayEdit7Exit() {}
void TMatrixForm::PresetDelayEdit8Exit() {}
void TMatrixForm::PresetSeqStartButtonClick() {}
void TMatrixForm::PresetSeqStopButtonClick() {}
void TMatrixForm::PresetSeqTimerTimer() {}
