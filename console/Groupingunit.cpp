/*
 * Keeps the grouping record in MatrixForm->Grouping, draws it on the grouping tab and sends each
 * change to the switcher. Each output holds a group index or NoneIndex, each group keeps member,
 * output and input counts, and row g of GroupInputs holds g at every input that belongs to group
 * g. A button click runs through ChangeGrouping, which copies the record, applies the toggle or
 * removal, and restores the copy and redraws when Comport reports the command given up. A group
 * must have an output before it takes inputs, and losing its last output clears the whole group.
 */
#include "Groupingunit.h"

#include "Colors.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"

void ResetGroups() {
  GroupingRecord& grouping = MatrixForm->Grouping;
  // Only the local record is reset; no command goes to the switcher.
  for (uint8_t& group : grouping.OutputGroup) group = NoneIndex;
  for (int g = 0; g < MaxGroups; ++g) {
    grouping.GroupMemberCount[g] = 0;
    grouping.GroupOutputCount[g] = 0;
    grouping.GroupInputCount[g] = 0;
    for (uint8_t& member : grouping.GroupInputs[g]) member = NoneIndex;
  }
  MatrixForm->GroupingRadioGroup->setItemIndex(0);
  ShowGroupExistence();
  // Group 0 is drawn to match the radio item chosen just above.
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
    // An input is locked for group g when another group that has inputs holds it in its row; g's
    // own row never locks it.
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
    // A g outside the group range leaves every output button face-coloured.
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

namespace {

int ChosenGroup() { return MatrixForm->GroupingRadioGroup->itemIndex(); }

// The counts are int8_t; the sum is formed in int and narrowed back on return.
int8_t Increment(int8_t count) { return static_cast<int8_t>(count + 1); }
int8_t Decrement(int8_t count) { return static_cast<int8_t>(count - 1); }

// Steps of RemoveGroup without its command: group g loses every member.
void EmptyGroup(int g) {
  TMatrixForm* form = MatrixForm;
  GroupingRecord& grouping = form->Grouping;
  grouping.GroupMemberCount[g] = 0;
  grouping.GroupInputCount[g] = 0;
  grouping.GroupOutputCount[g] = 0;
  const int inputs = LoopBound(form->NumInputs, MaxInputs);
  // Only entries equal to g are cleared, and g or NoneIndex are the only values ToggleGroupInput
  // writes into row g.
  for (int i = 0; i < inputs; ++i)
    if (grouping.GroupInputs[g][i] == g) grouping.GroupInputs[g][i] = NoneIndex;
  const int outputs = LoopBound(form->NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o)
    if (grouping.OutputGroup[o] == g) grouping.OutputGroup[o] = NoneIndex;
  ShowGroup(g);
  ShowGroupExistence();
  ColorGroupInputButtons(g);
  ColorGroupOutputButtons(g);
}

// A change of the groups that the switcher never got is taken back.
template <class Change>
void ChangeGrouping(Change change) {
  RunGuarded([&change] {
    // The whole record is copied by value, so a restore puts counts, output entries and input rows
    // back together.
    const GroupingRecord before = MatrixForm->Grouping;
    change();
    // CommandGivenUp is read once, after the change has sent its command.
    if (!Comport.CommandGivenUp) return;
    MatrixForm->Grouping = before;
    ShowGroup(ChosenGroup());
    ShowGroupExistence();
  });
}

void GroupInputButtonClick(int i) {
  ChangeGrouping([i] { ToggleGroupInput(ChosenGroup(), i); });
}

void GroupOutputButtonClick(int o) {
  ChangeGrouping([o] { ToggleGroupOutput(ChosenGroup(), o); });
}

}  // namespace

void ToggleGroupInput(int g, int i) {
  if (!IsGroupIndex(g) || !IsInputIndex(i)) return;
  TMatrixForm* form = MatrixForm;
  GroupingRecord& grouping = form->Grouping;
  // A group with no output takes no input: the hint label is shown and nothing is changed or sent.
  if (grouping.GroupOutputCount[g] <= 0) {
    form->OutputFirstLabel->show();
    return;
  }
  // Removal needs both a nonzero input count and the row entry equal to g; any other state adds.
  // Example: group 2 with one output and no inputs, input 3 clicked, sets GroupInputs[2][3] to 2,
  // raises member and input counts to 2 and 1, and calls SendGroupAdd(2, 100, 3).
  if (grouping.GroupInputCount[g] > 0 && grouping.GroupInputs[g][i] == g) {
    grouping.GroupInputs[g][i] = NoneIndex;
    grouping.GroupMemberCount[g] = Decrement(grouping.GroupMemberCount[g]);
    grouping.GroupInputCount[g] = Decrement(grouping.GroupInputCount[g]);
    ColorGroupInputButtons(g);
    SendGroupDelete(g, 100, i);
  } else {
    grouping.GroupInputs[g][i] = static_cast<uint8_t>(g);
    grouping.GroupMemberCount[g] = Increment(grouping.GroupMemberCount[g]);
    grouping.GroupInputCount[g] = Increment(grouping.GroupInputCount[g]);
    ColorGroupInputButtons(g);
    SendGroupAdd(g, 100, i);
  }
  ShowGroupExistence();
}

void ToggleGroupOutput(int g, int o) {
  if (!IsGroupIndex(g) || !IsOutputIndex(o)) return;
  TMatrixForm* form = MatrixForm;
  GroupingRecord& grouping = form->Grouping;
  // Example: group 0 with output 1 and input 4 has member 2, output 1, input 1; clicking output 1
  // drops the output count to 0, and RemoveGroup then empties the input row too and sends
  // SendGroupClear(0) instead of a delete.
  if (grouping.OutputGroup[o] == g) {
    grouping.OutputGroup[o] = NoneIndex;
    grouping.GroupOutputCount[g] = Decrement(grouping.GroupOutputCount[g]);
    if (grouping.GroupOutputCount[g] == 0) {
      // The member count still holds the removed output, so the group goes.
      RemoveGroup(g);
    } else {
      grouping.GroupMemberCount[g] = Decrement(grouping.GroupMemberCount[g]);
      ColorGroupOutputButtons(g);
      SendGroupDelete(g, o, 100);
    }
  } else {
    // The group now has an output, so the hint asking for one is hidden; through the buttons only
    // free outputs reach here, since ShowGroup disables outputs of other groups.
    form->OutputFirstLabel->hide();
    grouping.OutputGroup[o] = static_cast<uint8_t>(g);
    grouping.GroupMemberCount[g] = Increment(grouping.GroupMemberCount[g]);
    grouping.GroupOutputCount[g] = Increment(grouping.GroupOutputCount[g]);
    ColorGroupOutputButtons(g);
    SendGroupAdd(g, o, 100);
  }
  ShowGroupExistence();
}

void RemoveGroup(int g) {
  // A group with no members sends nothing.
  if (!IsGroupIndex(g) || MatrixForm->Grouping.GroupMemberCount[g] <= 0) return;
  EmptyGroup(g);
  SendGroupClear(g);
}

void RemoveAllGroups() {
  for (int g = 0; g < MaxGroups; ++g)
    if (MatrixForm->Grouping.GroupMemberCount[g] > 0) EmptyGroup(g);
  // One clear with 200 is sent after the local emptying, even when no group had members.
  SendGroupClear(200);
}

// If o's group has inputs, only inputs in that group's row pass; otherwise any input not held by a
// group with inputs passes. Example: group 1 holding input 2 and output 5 limits output 5 to group
// 1's inputs, while a free output 6 may take any input but 2.
bool IsInputAllowedForOutput(int o, int i) {
  const GroupingRecord& grouping = MatrixForm->Grouping;
  const int g = OutputGroupOf(grouping, o);
  if (g != NoneIndex && grouping.GroupInputCount[g] != 0) return GroupRowHoldsInput(grouping, g, i);
  for (int j = 0; j < MaxGroups; ++j)
    if (grouping.GroupInputCount[j] != 0 && GroupRowHoldsInput(grouping, j, i)) return false;
  return true;
}

void TMatrixForm::GroupingRadioGroupClick() {
  // Hides the hint left by a refused input click before the chosen group is drawn.
  OutputFirstLabel->hide();
  ShowGroup(ChosenGroup());
}

void TMatrixForm::GroupingRemoveButtonClick() {
  ChangeGrouping([] { RemoveGroup(ChosenGroup()); });
}

// Passed straight as the change, so removing all groups is also taken back when its command is
// given up.
void TMatrixForm::GroupingRemoveAllButtonClick() { ChangeGrouping(RemoveAllGroups); }

// Button n maps to index n - 1, for the input buttons here and the output buttons from
// GroupOutputButton1Click on.
void TMatrixForm::GroupInputButton1Click() { GroupInputButtonClick(0); }
void TMatrixForm::GroupInputButton2Click() { GroupInputButtonClick(1); }
void TMatrixForm::GroupInputButton3Click() { GroupInputButtonClick(2); }
void TMatrixForm::GroupInputButton4Click() { GroupInputButtonClick(3); }
void TMatrixForm::GroupInputButton5Click() { GroupInputButtonClick(4); }
void TMatrixForm::GroupInputButton6Click() { GroupInputButtonClick(5); }
void TMatrixForm::GroupInputButton7Click() { GroupInputButtonClick(6); }
void TMatrixForm::GroupInputButton8Click() { GroupInputButtonClick(7); }
void TMatrixForm::GroupInputButton9Click() { GroupInputButtonClick(8); }
void TMatrixForm::GroupInputButton10Click() { GroupInputButtonClick(9); }
void TMatrixForm::GroupInputButton11Click() { GroupInputButtonClick(10); }
void TMatrixForm::GroupInputButton12Click() { GroupInputButtonClick(11); }
void TMatrixForm::GroupInputButton13Click() { GroupInputButtonClick(12); }
void TMatrixForm::GroupInputButton14Click() { GroupInputButtonClick(13); }
void TMatrixForm::GroupInputButton15Click() { GroupInputButtonClick(14); }
void TMatrixForm::GroupInputButton16Click() { GroupInputButtonClick(15); }
void TMatrixForm::GroupOutputButton1Click() { GroupOutputButtonClick(0); }
void TMatrixForm::GroupOutputButton2Click() { GroupOutputButtonClick(1); }
void TMatrixForm::GroupOutputButton3Click() { GroupOutputButtonClick(2); }
void TMatrixForm::GroupOutputButton4Click() { GroupOutputButtonClick(3); }
void TMatrixForm::GroupOutputButton5Click() { GroupOutputButtonClick(4); }
void TMatrixForm::GroupOutputButton6Click() { GroupOutputButtonClick(5); }
void TMatrixForm::GroupOutputButton7Click() { GroupOutputButtonClick(6); }
void TMatrixForm::GroupOutputButton8Click() { GroupOutputButtonClick(7); }
void TMatrixForm::GroupOutputButton9Click() { GroupOutputButtonClick(8); }
void TMatrixForm::GroupOutputButton10Click() { GroupOutputButtonClick(9); }
void TMatrixForm::GroupOutputButton11Click() { GroupOutputButtonClick(10); }
void TMatrixForm::GroupOutputButton12Click() { GroupOutputButtonClick(11); }
void TMatrixForm::GroupOutputButton13Click() { GroupOutputButtonClick(12); }
void TMatrixForm::GroupOutputButton14Click() { GroupOutputButtonClick(13); }
void TMatrixForm::GroupOutputButton15Click() { GroupOutputButtonClick(14); }
void TMatrixForm::GroupOutputButton16Click() { GroupOutputButtonClick(15); }
