#include "Presetunit.h"

#include "Colors.h"
#include "Displayunit.h"
#include "MatrixMainUnit.h"
#include "Outputunit.h"
#include "link/Comportunit.h"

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

void EnableAllPresetButtons() {
  for (TzColorBtn* button : MatrixForm->PresetButtons) button->setEnabled(true);
}

void EnableUsedPresetButtons() {
  TMatrixForm* form = MatrixForm;
  for (int p = 0; p < MaxPresets; ++p) form->PresetButtons[p]->setEnabled(form->Presets[p].Used != 0);
}

namespace {

// The save: the switcher commits its pending routes and stores its own
// state under the number, then the mirror takes the window's state as it
// was before the commit. A save the switcher never got marks nothing,
// sends nothing more and leaves the box in save mode.
void SavePreset(int p) {
  TMatrixForm* form = MatrixForm;
  PresetRecord saved{};
  saved.Routes = form->RouteTable;
  saved.ReclockerMask = FlagsToMask(form->ReclockerOn, form->NumOutputs);
  saved.Used = 1;
  saved.Current = 1;
  const GroupingRecord grouping = form->Grouping;
  if (!TakeRoutes()) return;
  SendSavePreset(form->SelectedPreset);
  if (Comport.CommandGivenUp) return;
  for (PresetRecord& preset : form->Presets) preset.Current = 0;
  form->Presets[p] = saved;
  form->PresetGrouping[p] = grouping;
  form->PresetsRecallButton->setEnabled(true);
  form->PresetSaveCancelButton->setEnabled(false);
  form->PresetsPageControl->hide();
}

// What a preview's Cancel brings back. The input goes into SavedInput, not
// into CommittedInput: that stays the input committed at the switcher, which
// a later Cancel of the routes goes back to.
void SaveStateBeforeRecall() {
  TMatrixForm* form = MatrixForm;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    form->SavedInput[o] = form->RouteTable[o].Input;
    form->SavedReclockerOn[o] = form->ReclockerOn[o];
    form->SavedTaken[o] = form->RouteTable[o].Taken;
  }
  form->SavedGrouping = form->Grouping;
}

// A direct recall over a pending preview ends the preview first, as its
// Cancel does; the reclocker boxes it turns back send nothing, since the
// recall sends every output's state after it.
void EndPreviewSilently() {
  TMatrixForm* form = MatrixForm;
  const uint8_t wasUpdating = form->Updating;
  form->Updating = 1;
  form->PresetRecallCancelButtonClick();
  form->Updating = wasUpdating;
}

void RedrawAfterRecall() {
  MatrixForm->RefreshFromState();
  HighlightRoutedInput(MatrixForm->SelectedOutput);
}

// Routes, reclockers and groups as they were before the preview began,
// then redrawn; the end of a preview lets the input buttons route again.
void RestoreStateBeforePreview() {
  TMatrixForm* form = MatrixForm;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    RouteEntry& route = form->RouteTable[o];
    if (route.Taken == 0) route = {form->SavedInput[o], form->SavedTaken[o]};
    form->ReclockerOn[o] = form->SavedReclockerOn[o];
  }
  form->Grouping = form->SavedGrouping;
  RedrawAfterRecall();
}

void EndPreviewMode() {
  TMatrixForm* form = MatrixForm;
  form->PresetsPageControl->hide();
  form->PresetsSaveButton->setEnabled(true);
  form->PresetRecallCancelButton->setEnabled(false);
  form->PresetRecallConfirmButton->setEnabled(false);
}

void ClearPreviewPending() {
  MatrixForm->PresetRecallPending = 0;
  EnableInputButtons();
}

void PresetButtonClick(int p) {
  RunGuarded([p] { PresetButtonAction(p, MatrixForm->PresetsSaveButton->isEnabled()); });
}

}  // namespace

void PresetButtonAction(int32_t preset, bool saving) {
  if (!IsPresetIndex(preset)) return;
  TMatrixForm* form = MatrixForm;
  form->SelectedPreset = preset;
  if (!saving) {
    form->PresetRecallConfirmButton->setEnabled(true);
    RecallPreset(preset, 1);
    return;
  }
  SavePreset(preset);
}

bool RecallPreset(int32_t preset, uint8_t preview) {
  if (!IsPresetIndex(preset)) return false;
  TMatrixForm* form = MatrixForm;
  if (preview == 0) {
    // The switcher first: a recall it never got changes nothing here.
    SendRecallPreset(preset, 0);
    if (Comport.CommandGivenUp) return false;
    if (form->PresetRecallPending != 0) EndPreviewSilently();
  }
  if (form->PresetRecallPending == 0) SaveStateBeforeRecall();

  const PresetRecord& record = form->Presets[preset];
  form->RouteTable = record.Routes;
  form->Grouping = form->PresetGrouping[preset];
  MaskToFlags(record.ReclockerMask, form->NumOutputs, form->ReclockerOn);
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);

  if (preview != 0) {
    form->PresetRecallPending = 1;
    for (int o = 0; o < outputs; ++o) form->RouteTable[o].Taken = 0;
    RedrawAfterRecall();
    return true;
  }

  ClearPreviewPending();
  for (int o = 0; o < outputs; ++o) form->RouteTable[o].Taken = 0;
  CommitPendingRoutes();
  // The switcher has recalled the preset with its reclockers; the lines
  // that follow repeat them, and the first one given up ends them.
  for (int o = 0; o < outputs; ++o) {
    SendReclock(o, form->ReclockerOn[o]);
    if (Comport.CommandGivenUp) break;
  }
  const uint8_t wasUpdating = form->Updating;
  form->Updating = 1;
  RedrawAfterRecall();
  form->Updating = wasUpdating;
  return true;
}

bool IsPresetNumberUsed(int32_t number) {
  return IsPresetIndex(number - 1) && MatrixForm->Presets[number - 1].Used != 0;
}

void HighlightSequenceStep(int32_t step) {
  TMatrixForm* form = MatrixForm;
  for (TColorLabel* label : form->PresetSeqLabels) label->setColor(clBtnFace);
  if (step >= 0 && step < static_cast<int32_t>(form->PresetSeqLabels.size()))
    form->PresetSeqLabels[step]->setColor(clLime);
}

// ---- Handlers of the preset box ----

void TMatrixForm::PresetsSaveButtonClick() {
  PresetSaveCancelButton->setEnabled(true);
  PresetsRecallButton->setEnabled(false);
  PresetsPageControl->show();
  EnableAllPresetButtons();
}

void TMatrixForm::PresetSaveCancelButtonClick() {
  PresetSaveCancelButton->setEnabled(false);
  PresetsRecallButton->setEnabled(true);
  PresetsPageControl->hide();
}

void TMatrixForm::PresetsRecallButtonClick() {
  PresetsSaveButton->setEnabled(false);
  PresetSaveCancelButton->setEnabled(false);
  PresetRecallCancelButton->setEnabled(true);
  PresetsPageControl->show();
  EnableUsedPresetButtons();
}

// A Confirm the switcher never got commits nothing: the preview is taken
// back, and the reclocker boxes it turns back send nothing, since the
// switcher's reclockers never changed.
void TMatrixForm::PresetRecallConfirmButtonClick() {
  EndPreviewMode();
  if (IsPresetIndex(SelectedPreset)) {
    SendRecallPreset(SelectedPreset, 1);
    if (Comport.CommandGivenUp) {
      if (PresetRecallPending == 1) {
        const uint8_t wasUpdating = Updating;
        Updating = 1;
        RestoreStateBeforePreview();
        Updating = wasUpdating;
      }
      ClearPreviewPending();
      return;
    }
  }
  CommitPendingRoutes();
  ClearPreviewPending();
}

void TMatrixForm::PresetRecallCancelButtonClick() {
  EndPreviewMode();
  if (PresetRecallPending == 1) RestoreStateBeforePreview();
  ClearPreviewPending();
}

void TMatrixForm::PresetButton1Click() { PresetButtonClick(0); }
void TMatrixForm::PresetButton2Click() { PresetButtonClick(1); }
void TMatrixForm::PresetButton3Click() { PresetButtonClick(2); }
void TMatrixForm::PresetButton4Click() { PresetButtonClick(3); }
void TMatrixForm::PresetButton5Click() { PresetButtonClick(4); }
void TMatrixForm::PresetButton6Click() { PresetButtonClick(5); }
void TMatrixForm::PresetButton7Click() { PresetButtonClick(6); }
void TMatrixForm::PresetButton8Click() { PresetButtonClick(7); }
