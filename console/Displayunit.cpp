/*
 * Redraws the main window's controls from the state held in MatrixForm: the route table, reclocker
 * flags, model counts, grouping record and system info. Each single-row helper returns without
 * effect when its index is outside the output or input range, so callers may pass NoneIndex or
 * loop all the way to MaxOutputs and MaxInputs. The whole-window steps walk every slot, enabling
 * those below the model's counts and disabling the rest.
 */
#include "Displayunit.h"

#include "Colors.h"
#include "Groupingunit.h"
#include "MatrixMainUnit.h"

namespace {
// The length is passed explicitly, so the whole std::string is converted, including any zero
// bytes, instead of stopping at the first one.
QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QString ModelCaption(const ModelInfo& model) {
  // Name is read as Latin-1; a model with 8 inputs and 4 outputs ends the caption with "(8 x 4)".
  return QStringLiteral("Delvo Quorin, LLC :- VX Control %1 (%2 x %3)")
      .arg(QString::fromLatin1(model.Name))
      .arg(model.Inputs)
      .arg(model.Outputs);
}

void ResetOutputButtonColors() {
  for (TzColorBtn* button : MatrixForm->OutputButtons) button->setColor(clBtnFace);
}

void SetOutputButtonColor(int o, const QColor& colour) {
  if (IsOutputIndex(o)) MatrixForm->OutputButtons[o]->setColor(colour);
}

void ShowOutputVideoText(int o) {
  if (!IsOutputIndex(o)) return;
  // Inputs are shown one-based, so Input 4 shows "5", while NoneIndex shows "--".
  const uint8_t input = MatrixForm->RouteTable[o].Input;
  MatrixForm->VideoLabels[o]->setText(input == NoneIndex ? QStringLiteral("--") : QString::number(input + 1));
}

void ShowOutputVideoColor(int o) {
  if (!IsOutputIndex(o)) return;
  const RouteEntry route = MatrixForm->RouteTable[o];
  QColor colour;
  // With no input routed, a Taken of 1 gives the face colour and any other value red; with an
  // input routed, a Taken of 0 gives red and any other value lime.
  if (route.Input == NoneIndex)
    colour = route.Taken == 1 ? clBtnFace : clRed;
  else
    colour = route.Taken == 0 ? clRed : clLime;
  MatrixForm->VideoLabels[o]->setColor(colour);
}

void ShowOutputReclock(int o) {
  if (IsOutputIndex(o)) MatrixForm->ReclockerCheckBoxes[o]->setChecked(MatrixForm->ReclockerOn[o] != 0);
}

void EnableOutputControls(int o, bool on) {
  if (!IsOutputIndex(o)) return;
  MatrixForm->OutputButtons[o]->setEnabled(on);
  MatrixForm->VideoLabels[o]->setEnabled(on);
  MatrixForm->ReclockerCheckBoxes[o]->setEnabled(on);
}

void EnableOutputLabel(int o, bool on) {
  if (!IsOutputIndex(o)) return;
  MatrixForm->OutputLabelEdits[o]->setEnabled(on);
  MatrixForm->OutputLabelCaptions[o]->setEnabled(on);
}

void ResetInputButtonColors() {
  for (TzColorBtn* button : MatrixForm->InputButtons) button->setColor(clBtnFace);
}

void SetInputButtonColor(int i, const QColor& colour) {
  if (IsInputIndex(i)) MatrixForm->InputButtons[i]->setColor(colour);
}

void HighlightRoutedInput(int o) {
  if (!IsOutputIndex(o)) return;
  // Updating is held at 1 while the colours change and then put back to its saved value rather
  // than cleared, so a caller that already held it still holds it.
  const uint8_t wasUpdating = MatrixForm->Updating;
  MatrixForm->Updating = 1;
  // A routed value of NoneIndex matches no loop index, so every input button gets the face colour.
  const int routed = MatrixForm->RouteTable[o].Input;
  const int inputs = LoopBound(MatrixForm->NumInputs, MaxInputs);
  for (int i = 0; i < inputs; ++i) SetInputButtonColor(i, i == routed ? clYellow : clBtnFace);
  MatrixForm->Updating = wasUpdating;
}

// While a preset preview is pending the input buttons route nothing, and
// they show it.
void EnableInputButton(int i, bool on) {
  if (IsInputIndex(i)) MatrixForm->InputButtons[i]->setEnabled(on && MatrixForm->PresetRecallPending == 0);
}

void EnableInputButtons() {
  const int o = MatrixForm->SelectedOutput;
  const int inputs = LoopBound(MatrixForm->NumInputs, MaxInputs);
  // The loop runs to MaxInputs so buttons beyond the model's inputs are disabled; without a valid
  // selected output only the model count applies.
  for (int i = 0; i < MaxInputs; ++i)
    EnableInputButton(i, i < inputs && (!IsOutputIndex(o) || IsInputAllowedForOutput(o, i)));
}

void EnableInputLabel(int i, bool on) {
  if (!IsInputIndex(i)) return;
  MatrixForm->InputLabelEdits[i]->setEnabled(on);
  MatrixForm->InputLabelCaptions[i]->setEnabled(on);
}

void ShowModelAndRows() {
  TMatrixForm* form = MatrixForm;
  // The title changes only when the model code is found; otherwise the old title stays.
  if (const ModelInfo* model = FindModel(form->MatrixInfo.ModelCode)) form->setWindowTitle(ModelCaption(*model));
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    ShowOutputReclock(o);
    EnableOutputControls(o, true);
  }
  for (int o = outputs; o < MaxOutputs; ++o) EnableOutputControls(o, false);
  const int inputs = LoopBound(form->NumInputs, MaxInputs);
  // These buttons follow the model count alone, without the group filter of EnableInputButtons.
  for (int i = 0; i < MaxInputs; ++i) EnableInputButton(i, i < inputs);
}

void EnableLabelEditors() {
  const int inputs = LoopBound(MatrixForm->NumInputs, MaxInputs);
  for (int i = 0; i < MaxInputs; ++i) EnableInputLabel(i, i < inputs);
  const int outputs = LoopBound(MatrixForm->NumOutputs, MaxOutputs);
  for (int o = 0; o < MaxOutputs; ++o) EnableOutputLabel(o, o < outputs);
}

void RebuildGroupingView() {
  TMatrixForm* form = MatrixForm;
  form->GroupingRadioGroup->clearItems();
  for (int g = 0; g < MaxGroups; ++g) {
    // Here a box is checked on member count alone, while ShowGroupExistence also needs an output
    // in the group.
    form->GroupExistCheckBoxes[g]->setChecked(form->Grouping.GroupMemberCount[g] > 0);
    form->GroupExistCheckBoxes[g]->setEnabled(true);  // the disabled box around them keeps them read-only
    form->GroupingRadioGroup->addItem(QStringLiteral("Group %1").arg(g + 1));
  }
  const int inputs = LoopBound(form->NumInputs, MaxInputs);
  for (int i = 0; i < MaxInputs; ++i) EnableGroupInputButton(i, i < inputs);
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < MaxOutputs; ++o) EnableGroupOutputButton(o, o < outputs);
  // Choosing the item runs the click handler already (nested); it is then
  // run once more directly.
  form->GroupingRadioGroup->setItemIndex(0);
  form->GroupingRadioGroupClick();
}

void ShowSystemInfo() {
  TMatrixForm* form = MatrixForm;
  form->FrontPanelLockCheckBox->setChecked(form->MatrixInfo.FrontPanelLock != 0);
  form->VIStateCheckBox->setChecked(form->MatrixInfo.VIState != 0);
  form->IPAddrEdit->setText(Latin1(IPAddressText(form->MatrixInfo)));
  form->FirmwareVersionLabel->setText(Latin1(FirmwareVersionText(form->MatrixInfo)));
}
