// Routing on the Video Switching page, input side.
#include "Inputunit.h"

#include "Colors.h"
#include "Displayunit.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"

namespace {

// The switcher's "TAKE 0" drops every pending route and no command drops
// just one, so after one output has been withdrawn the routes still pending
// here are set again. Afterwards the switcher holds exactly the pending
// routes the window shows. False when "TAKE 0" was given up: nothing changed
// at the switcher. A route that could not be set again is no longer pending
// there, so the window shows it committed, and nothing more is sent.
bool WithdrawAtSwitcher() {
  TMatrixForm* form = MatrixForm;
  SendCancelTake();
  if (Comport.CommandGivenUp) return false;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  bool lost = false;
  for (int o = 0; o < outputs; ++o) {
    RouteEntry& route = form->RouteTable[o];
    if (route.Taken != 0) continue;
    if (!lost) {
      if (route.Input == NoneIndex)
        SendRouteTemp(o, -1);
      else if (IsInputIndex(route.Input))
        SendRouteTemp(o, route.Input);
      // Any other input (from a file or the switcher) names nothing to send.
      lost = Comport.CommandGivenUp;
    }
    if (lost) {
      route = {form->CommittedInput[o], 1};
      ShowOutputVideoText(o);
      ShowOutputVideoColor(o);
    }
  }
  return true;
}

// While a preset preview is pending every output shows as pending, yet the
// switcher holds none of it: a route chosen then, or a withdraw, would leave
// the switcher with pending routes that the preview's Confirm or Cancel does
// not account for. So the input buttons route nothing until it is ended.
void InputButtonClick(int i) {
  if (MatrixForm->PresetRecallPending != 0) return;
  RunGuarded([i] { SelectInput(i); });
}

}  // namespace

void SelectInput(int i) {
  TMatrixForm* form = MatrixForm;
  const int o = form->SelectedOutput;
  if (!IsOutputIndex(o) || !IsInputIndex(i)) return;
  RouteEntry& route = form->RouteTable[o];
  const int committed = form->CommittedInput[o];
  const RouteEntry before = route;

  bool reached = true;
  if (i != route.Input) {
    route.Input = static_cast<uint8_t>(i);
    if (i != committed) route.Taken = 0;
    ResetInputButtonColors();
    SetInputButtonColor(i, clYellow);
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    SendRouteTemp(o, i);
    reached = !Comport.CommandGivenUp;
  } else if (i != committed) {
    // The pending input again: back to the committed route.
    SetInputButtonColor(i, clBtnFace);
    SetInputButtonColor(committed, clYellow);
    route = {static_cast<uint8_t>(committed), 1};
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    reached = WithdrawAtSwitcher();
  } else {
    // The committed input again: a pending disconnect.
    route = {NoneIndex, 0};
    SetInputButtonColor(i, clBtnFace);
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    SendRouteTemp(o, -1);
    reached = !Comport.CommandGivenUp;
  }
  // A route the switcher never took is not shown: a later Take would
  // commit it in the window only.
  if (!reached) {
    route = before;
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    HighlightRoutedInput(o);
  }
}

void TMatrixForm::InputButton1Click() { InputButtonClick(0); }
void TMatrixForm::InputButton2Click() { InputButtonClick(1); }
void TMatrixForm::InputButton3Click() { InputButtonClick(2); }
void TMatrixForm::InputButton4Click() { InputButtonClick(3); }
void TMatrixForm::InputButton5Click() { InputButtonClick(4); }
void TMatrixForm::InputButton6Click() { InputButtonClick(5); }
void TMatrixForm::InputButton7Click() { InputButtonClick(6); }
void TMatrixForm::InputButton8Click() { InputButtonClick(7); }
void TMatrixForm::InputButton9Click() { InputButtonClick(8); }
void TMatrixForm::InputButton10Click() { InputButtonClick(9); }
void TMatrixForm::InputButton11Click() { InputButtonClick(10); }
void TMatrixForm::InputButton12Click() { InputButtonClick(11); }
void TMatrixForm::InputButton13Click() { InputButtonClick(12); }
void TMatrixForm::InputButton14Click() { InputButtonClick(13); }
void TMatrixForm::InputButton15Click() { InputButtonClick(14); }
void TMatrixForm::InputButton16Click() { InputButtonClick(15); }
