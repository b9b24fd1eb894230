/*
 * Routing on the output side: choosing an output, committing or cancelling pending routes,
 * clearing all routes and setting reclockers, as free functions over MatrixForm, plus the window's
 * slots that call them. RouteTable holds each output's route, with Taken 0 while it is pending,
 * and CommittedInput holds the input last committed. Each command goes to the switcher first, and
 * local state changes only when Comport.CommandGivenUp is false after it. The slots run through
 * RunGuarded, so only one exchange holds Busy at a time.
 */
#include "Outputunit.h"

#include "Colors.h"
#include "Displayunit.h"
#include "Groupingunit.h"
#include "MatrixMainUnit.h"
#include "TApdStatusLight.h"
#include "link/Comportunit.h"

void SelectOutput(int o) {
  TMatrixForm* form = MatrixForm;
  // Clicking the output that is already selected redraws nothing.
  if (!IsOutputIndex(o) || o == form->SelectedOutput) return;
  ResetOutputButtonColors();
  SetOutputButtonColor(o, clYellow);
  form->SelectedOutput = o;
  HighlightRoutedInput(o);
  EnableInputButtons();
}

void CommitPendingRoutes() {
  TMatrixForm* form = MatrixForm;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    RouteEntry& route = form->RouteTable[o];
    // Only pending entries copy their Input into CommittedInput; entries already taken keep
    // theirs. Every output's colour is redrawn either way.
    if (route.Taken == 0) {
      form->CommittedInput[o] = route.Input;
      route.Taken = 1;
    }
    ShowOutputVideoColor(o);
  }
}

bool TakeRoutes() {
  SendTake();
  // Without this check the window would show routes as committed that the switcher still holds
  // pending.
  if (Comport.CommandGivenUp) return false;
  CommitPendingRoutes();
  return true;
}

// The switcher drops its pending routes first: when it never gets "TAKE 0"
// they stay pending there, and so they do in the window.
bool CancelPendingRoutes() {
  TMatrixForm* form = MatrixForm;
  ResetInputButtonColors();
  ResetOutputButtonColors();
  form->SelectedOutput = NoneIndex;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  bool pending = false;
  // "TAKE 0" goes out only when some output is pending; for example, with 8 outputs and only
  // output 3 at Taken 0, pending is true.
  for (int o = 0; o < outputs; ++o) pending = pending || form->RouteTable[o].Taken == 0;
  if (pending) {
    SendCancelTake();
    if (Comport.CommandGivenUp) return false;
  }
  for (int o = 0; o < outputs; ++o) {
    RouteEntry& route = form->RouteTable[o];
    // A pending route goes back to its committed input and counts as taken again.
    if (route.Taken == 0) route = {form->CommittedInput[o], 1};
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
  }
  return true;
}

bool CancelPreviewAndRoutes() {
  // The preview ends first and restores the routes from before it; CancelPendingRoutes then
  // reverts whatever is still pending to the committed inputs.
  if (MatrixForm->PresetRecallPending != 0) MatrixForm->PresetRecallCancelButtonClick();
  return CancelPendingRoutes();
}

void ApplyReclockBox(int o) {
  if (!IsOutputIndex(o)) return;
  TMatrixForm* form = MatrixForm;
  // This value is kept so that a given-up command can put the flag and the box back.
  const uint8_t before = form->ReclockerOn[o];
  form->ReclockerOn[o] = form->ReclockerCheckBoxes[o]->isChecked() ? 1 : 0;
  SendReclock(o, form->ReclockerOn[o]);
  // On success the flag and the box already agree, so nothing is redrawn.
  if (!Comport.CommandGivenUp) return;
  // The switcher kept its reclocker as it was: so does the box.
  form->ReclockerOn[o] = before;
  const uint8_t wasUpdating = form->Updating;
  // Updating is set while the box is rewritten, so ReclockerBoxClick ignores the change and sends
  // no second "RCLOCK". The earlier value is restored, so a caller's own Updating survives.
  form->Updating = 1;
  ShowOutputReclock(o);
  form->Updating = wasUpdating;
}

void ClearAllRoutes() {
  TMatrixForm* form = MatrixForm;
  SendClearAll();
  if (Comport.CommandGivenUp) return;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) {
    // After "CLEAR" the committed input is none too, so a later Cancel has nothing to revert to.
    form->RouteTable[o] = UnroutedEntry;
    form->CommittedInput[o] = NoneIndex;
  }
  ResetInputButtonColors();
  ResetOutputButtonColors();
  form->SelectedOutput = NoneIndex;
  ShowModelAndRows();
}

namespace {

void OutputButtonClick(int o) {
  RunGuarded([o] { SelectOutput(o); });
}

void ReclockerBoxClick(int o) {
  // A box changed by the program itself sends nothing. This check comes before Busy is tested.
  if (MatrixForm->Updating != 0) return;
  RunGuarded([o] { ApplyReclockBox(o); });
}

}  // namespace

// Take and Cancel are ignored while another operation holds Busy: their
// command would go out in the middle of that operation's exchange with the
// switcher. They hold Busy for their own commands, except for a preview's
// Cancel, whose redraw re-sends reclocker states through the boxes' handlers,
// which Busy would silence.
void TMatrixForm::TakeButtonClick() {
  if (Busy != 0) return;
  // The status light stays lit for the whole Take, whichever path runs.
  ApdStatusLight1->setLit(true);
  if (PresetRecallPending != 0)
    RunGuarded([this] { PresetRecallConfirmButtonClick(); });
  else
    RunGuarded(TakeRoutes);
  ApdStatusLight1->setLit(false);
}

void TMatrixForm::CancelTakeButtonClick() {
  if (Busy != 0) return;
  if (PresetRecallPending != 0)
    PresetRecallCancelButtonClick();
  else
    RunGuarded(CancelPendingRoutes);
}

// As with Cancel, a preview's Cancel runs before Busy is held, so its redraw
// re-sends the reclocker states; the routes' cancel and "CLEAR" hold it.
void TMatrixForm::ClearAllRoutingButtonClick() {
  if (Busy != 0) return;
  if (PresetRecallPending != 0) PresetRecallCancelButtonClick();
  RunGuarded([] {
    // "CLEAR" is sent only when the cancel succeeded. A given-up "TAKE 0" leaves the routes
    // pending and sends nothing more.
    if (CancelPendingRoutes()) ClearAllRoutes();
  });
}

// Button number n stands for output index n - 1, and the reclocker boxes below follow the same
// rule.
void TMatrixForm::OutputButton1Click() { OutputButtonClick(0); }
void TMatrixForm::OutputButton2Click() { OutputButtonClick(1); }
void TMatrixForm::OutputButton3Click() { OutputButtonClick(2); }
void TMatrixForm::OutputButton4Click() { OutputButtonClick(3); }
void TMatrixForm::OutputButton5Click() { OutputButtonClick(4); }
void TMatrixForm::OutputButton6Click() { OutputButtonClick(5); }
void TMatrixForm::OutputButton7Click() { OutputButtonClick(6); }
void TMatrixForm::OutputButton8Click() { OutputButtonClick(7); }
void TMatrixForm::OutputButton9Click() { OutputButtonClick(8); }
void TMatrixForm::OutputButton10Click() { OutputButtonClick(9); }
void TMatrixForm::OutputButton11Click() { OutputButtonClick(10); }
void TMatrixForm::OutputButton12Click() { OutputButtonClick(11); }
void TMatrixForm::OutputButton13Click() { OutputButtonClick(12); }
void TMatrixForm::OutputButton14Click() { OutputButtonClick(13); }
void TMatrixForm::OutputButton15Click() { OutputButtonClick(14); }
void TMatrixForm::OutputButton16Click() { OutputButtonClick(15); }
void TMatrixForm::ReclockerCheckBox1Click() { ReclockerBoxClick(0); }
void TMatrixForm::ReclockerCheckBox2Click() { ReclockerBoxClick(1); }
void TMatrixForm::ReclockerCheckBox3Click() { ReclockerBoxClick(2); }
void TMatrixForm::ReclockerCheckBox4Click() { ReclockerBoxClick(3); }
void TMatrixForm::ReclockerCheckBox5Click() { ReclockerBoxClick(4); }
void TMatrixForm::ReclockerCheckBox6Click() { ReclockerBoxClick(5); }
void TMatrixForm::ReclockerCheckBox7Click() { ReclockerBoxClick(6); }
void TMatrixForm::ReclockerCheckBox8Click() { ReclockerBoxClick(7); }
void TMatrixForm::ReclockerCheckBox9Click() { ReclockerBoxClick(8); }
void TMatrixForm::ReclockerCheckBox10Click() { ReclockerBoxClick(9); }
void TMatrixForm::ReclockerCheckBox11Click() { ReclockerBoxClick(10); }
void TMatrixForm::ReclockerCheckBox12Click() { ReclockerBoxClick(11); }
void TMatrixForm::ReclockerCheckBox13Click() { ReclockerBoxClick(12); }
void TMatrixForm::ReclockerCheckBox14Click() { ReclockerBoxClick(13); }
void TMatrixForm::ReclockerCheckBox15Click() { ReclockerBoxClick(14); }
void TMatrixForm::ReclockerCheckBox16Click() { ReclockerBoxClick(15); }
