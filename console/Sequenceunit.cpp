#include "Sequenceunit.h"

#include <array>

#include "Dialogs.h"
#include "MatrixMainUnit.h"
#include "Presetunit.h"
#include "TApdStatusLight.h"
#include "TTimer.h"
#include "TextToInt.h"
#include "link/Comportunit.h"

SequenceData Sequence;

namespace {

// While another operation holds Busy its exchange with the switcher may be
// in progress: a step that falls due then is looked at again this often.
constexpr int DeferredStepPollMs = 50;

bool IsStep(int step) { return step >= 0 && step < MaxSequenceSteps; }

void GiveFocusBack(TEdit* edit) {
  Sequence.GivingFocusBack = true;
  edit->setFocus();
  Sequence.GivingFocusBack = false;
}

// Converts the edit's text; a failure or a value outside lo..hi gets its
// message, the focus and Tag 1. The edit that the focus is taken from then
// is not checked on that exit: with two failing edits each would take the
// focus back from the other without end. It is checked when the operator
// leaves it, and by Start.
void CheckStepEdit(TEdit* edit, int32_t lo, int32_t hi, const char* notValid, const char* outOfLimits) {
  if (Sequence.GivingFocusBack) return;
  const std::optional<int32_t> value = TextToInt(edit->text());
  QString message;
  if (!value)
    message = QStringLiteral("Error! '") + edit->text() + QString::fromLatin1(notValid);
  else if (*value < lo || *value > hi)
    message = QString::fromLatin1(outOfLimits) + QString::number(lo) + QStringLiteral("-") + QString::number(hi) +
              QStringLiteral(")");
  if (message.isEmpty()) {
    edit->Tag = 0;
    return;
  }
  Dialogs::ShowMessage(message);
  GiveFocusBack(edit);
  edit->Tag = 1;
}

bool AnyStepEnabled() {
  for (QCheckBox* box : MatrixForm->PresetSeqEnableCheckBoxes)
    if (box->isChecked()) return true;
  return false;
}

// Checks the enabled steps in order and fills the table; the first enabled
// step, or -1 when a check failed (its message is shown).
int BuildStepTable() {
  TMatrixForm* form = MatrixForm;
  Sequence.SeqStepCount = 0;
  int first = -1;
  for (int step = 0; step < MaxSequenceSteps; ++step) {
    if (!form->PresetSeqEnableCheckBoxes[step]->isChecked()) {
      Sequence.SeqPreset[step] = 0;
      continue;
    }
    TEdit* presetEdit = form->PresetSeqEdits[step];
    CheckSequencePreset(step);
    if (presetEdit->Tag == 1) return -1;
    CheckSequenceDelay(step);
    if (form->PresetDelayEdits[step]->Tag == 1) return -1;
    const int32_t number = TextToInt(presetEdit->text()).value_or(0);
    if (!IsPresetNumberUsed(number)) {
      Dialogs::ShowMessage(QStringLiteral("Error! Preset #'") + presetEdit->text() +
                           QStringLiteral("' is currently empty. Select a different Preset number"));
      GiveFocusBack(presetEdit);
      return -1;
    }
    if (first < 0) first = step;
    Sequence.SeqPreset[step] = number;
    Sequence.SeqDelayMs[step] = TextToInt(form->PresetDelayEdits[step]->text()).value_or(0) * 1000;
    ++Sequence.SeqStepCount;
  }
  return first;
}

// The next enabled step after SeqStep, cycling; SeqStep when it is the only one.
int NextStep() {
  int step = Sequence.SeqStep;
  for (int k = 0; k < MaxSequenceSteps; ++k) {
    step = (step + 1) % MaxSequenceSteps;
    if (Sequence.SeqPreset[step] != 0) return step;
  }
  return Sequence.SeqStep;
}

bool RecallStep(int step) { return RecallPreset(Sequence.SeqPreset[step] - 1, 0); }

void ArmTimer(int32_t ms) {
  MatrixForm->PresetSeqTimer->setInterval(ms);
  MatrixForm->PresetSeqTimer->setEnabled(true);
}

// Recalls the step, lights its label and starts its dwell. A step with a
// line given up stops the sequence, as Stop does: the operator was told
// once by the link, and no further step asks again. Its label is lit when
// the switcher took the recall itself.
bool RunStep(int step) {
  const bool recalled = RecallStep(step);
  if (recalled) {
    Sequence.SeqStep = step;
    HighlightSequenceStep(Sequence.SeqStep);
  }
  if (!recalled || Comport.CommandGivenUp) {
    StopSequence();
    return false;
  }
  ArmTimer(Sequence.SeqDelayMs[Sequence.SeqStep]);
  return true;
}

void EnableBoxClick(int step) {
  TMatrixForm* form = MatrixForm;
  const bool on = form->PresetSeqEnableCheckBoxes[step]->isChecked();
  form->PresetSeqEdits[step]->setEnabled(on);
  form->PresetDelayEdits[step]->setEnabled(on);
}

}  // namespace

void TMatrixForm::ResetSequenceData() { Sequence = SequenceData{}; }

void StopSequence() {
  TMatrixForm* form = MatrixForm;
  form->PresetSeqTimer->setEnabled(false);
  form->PresetSeqApdStatusLight->setLit(false);
  form->PresetSequenceActiveBox->setEnabled(true);
}

void CheckSequencePreset(int step) {
  if (!IsStep(step)) return;
  CheckStepEdit(MatrixForm->PresetSeqEdits[step], 1, 8, "' is not a valid Preset number.",
                "Error! Preset number out of limits (");
}

void CheckSequenceDelay(int step) {
  if (!IsStep(step)) return;
  CheckStepEdit(MatrixForm->PresetDelayEdits[step], 3, 9999, "' is not a valid Delay number.",
                "Error! Delay number out of limits (");
}

// Start while another operation holds Busy does nothing: its recall would go
// out in the middle of that operation's exchange. A running sequence is
// stopped before the rows are checked, so a failed check leaves no timer
// running over a table rebuilt only in part.
void TMatrixForm::PresetSeqStartButtonClick() {
  if (Busy != 0) return;
  if (!AnyStepEnabled()) {
    Dialogs::ShowMessage(QStringLiteral("Error! No Preset Sequence enabled."));
    return;
  }
  StopSequence();
  const int first = BuildStepTable();
  if (first < 0) return;
  PresetSequenceActiveBox->setEnabled(false);
  if (!RunStep(first)) return;
  PresetSeqApdStatusLight->setLit(true);
}

void TMatrixForm::PresetSeqStopButtonClick() { StopSequence(); }

// A step that falls due while another operation holds Busy waits until that
// operation has ended and then runs at once; the next dwell counts from its
// recall.
void TMatrixForm::PresetSeqTimerTimer() {
  PresetSeqTimer->setEnabled(false);
  if (Sequence.SeqStepCount <= 1) return;
  if (Busy != 0) {
    ArmTimer(DeferredStepPollMs);
    return;
  }
  RunStep(NextStep());
}

// clang-format off
void TMatrixForm::PresetSeqEnableCheckBox1Click() { EnableBoxClick(0); }
void TMatrixForm::PresetSeqEnableCheckBox2Click() { EnableBoxClick(1); }
void TMatrixForm::PresetSeqEnableCheckBox3Click() { EnableBoxClick(2); }
void TMatrixForm::PresetSeqEnableCheckBox4Click() { EnableBoxClick(3); }
void TMatrixForm::PresetSeqEnableCheckBox5Click() { EnableBoxClick(4); }
void TMatrixForm::PresetSeqEnableCheckBox6Click() { EnableBoxClick(5); }
void TMatrixForm::PresetSeqEnableCheckBox7Click() { EnableBoxClick(6); }
void TMatrixForm::PresetSeqEnableCheckBox8Click() { EnableBoxClick(7); }
void TMatrixForm::PresetSeqEdit1Exit() { CheckSequencePreset(0); }
void TMatrixForm::PresetSeqEdit2Exit() { CheckSequencePreset(1); }
void TMatrixForm::PresetSeqEdit3Exit() { CheckSequencePreset(2); }
void TMatrixForm::PresetSeqEdit4Exit() { CheckSequencePreset(3); }
void TMatrixForm::PresetSeqEdit5Exit() { CheckSequencePreset(4); }
void TMatrixForm::PresetSeqEdit6Exit() { CheckSequencePreset(5); }
void TMatrixForm::PresetSeqEdit7Exit() { CheckSequencePreset(6); }
void TMatrixForm::PresetSeqEdit8Exit() { CheckSequencePreset(7); }
void TMatrixForm::PresetDelayEdit1Exit() { CheckSequenceDelay(0); }
void TMatrixForm::PresetDelayEdit2Exit() { CheckSequenceDelay(1); }
void TMatrixForm::PresetDelayEdit3Exit() { CheckSequenceDelay(2); }
void TMatrixForm::PresetDelayEdit4Exit() { CheckSequenceDelay(3); }
void TMatrixForm::PresetDelayEdit5Exit() { CheckSequenceDelay(4); }
void TMatrixForm::PresetDelayEdit6Exit() { CheckSequenceDelay(5); }
void TMatrixForm::PresetDelayEdit7Exit() { CheckSequenceDelay(6); }
void TMatrixForm::PresetDelayEdit8Exit() { CheckSequenceDelay(7); }
// clang-format on
