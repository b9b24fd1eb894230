// The redraw of the whole window from the state, after the records are
// filled as a status read fills them.
#include <cstring>

#include "Displayunit.h"
#include "Groupingunit.h"
#include "MatrixFormFixture.h"

namespace {

// Builds a main status record with only the model code and reclocker mask set; every other field
// is value-initialised to zero, so the firmware text is empty and lock and VI state read as off
// unless a test sets them.
MatrixInfoRecord MainStatus(uint8_t modelCode, uint16_t reclockerMask = 0) {
  MatrixInfoRecord info{};
  info.ModelCode = modelCode;
  info.ReclockerMask = reclockerMask;
  return info;
}

// The tests here never talk to a switcher: each one fills the form's records the way a status read
// would and then redraws, so what the window shows depends only on those fields.
class RefreshTest : public MatrixFormTest {
 protected:
  // What the status read stores: the record, the counts, then the flags.
  void StoreMainStatus(const MatrixInfoRecord& info) {
    form->MatrixInfo = info;
    // For a code outside the model table, ApplyModelCounts leaves both counts as they were, so the
    // mask below is then applied with the counts of the last known model.
    ApplyModelCounts(info.ModelCode, form->NumInputs, form->NumOutputs);
    // Only the first NumOutputs flags are written; with 8 outputs, flags 9 to 16 keep their
    // earlier values, which the reclocker test below depends on.
    MaskToFlags(info.ReclockerMask, form->NumOutputs, form->ReclockerOn);
  }
  // The status read holds both guards around the redraw.
  void Redraw() {
    // Both guards are raised before RefreshFromState and dropped after it, so the redraw runs
    // under the same conditions as during a status read.
    form->Busy = 1;
    form->Updating = 1;
    form->RefreshFromState();
    form->Updating = 0;
    form->Busy = 0;
  }
  // Expects exactly the first count rows of every output and input control to be enabled. For
  // example, count 8 means rows 1 to 8 are on and 9 to 16 are off, with one count used for both
  // sides.
  void ExpectRowsEnabled(int count) {
    for (int k = 0; k < 16; ++k) {
      SCOPED_TRACE(k + 1);
      const bool on = k < count;
      EXPECT_EQ(form->OutputButtons[k]->isEnabled(), on);
      EXPECT_EQ(form->VideoLabels[k]->isEnabled(), on);
      EXPECT_EQ(form->ReclockerCheckBoxes[k]->isEnabled(), on);
      EXPECT_EQ(form->OutputLabelEdits[k]->isEnabled(), on);
      EXPECT_EQ(form->OutputLabelCaptions[k]->isEnabled(), on);
      EXPECT_EQ(form->GroupOutputButtons[k]->isEnabled(), on);
      EXPECT_EQ(form->InputButtons[k]->isEnabled(), on);
      EXPECT_EQ(form->InputLabelEdits[k]->isEnabled(), on);
      EXPECT_EQ(form->InputLabelCaptions[k]->isEnabled(), on);
      EXPECT_EQ(form->GroupInputButtons[k]->isEnabled(), on);
    }
    for (int k = 0; k < 8; ++k) {  // group and preset names are never disabled
      EXPECT_TRUE(form->GroupLabelEdits[k]->isEnabled());
      EXPECT_TRUE(form->PresetLabelEdits[k]->isEnabled());
    }
  }
};

}  // namespace

// The same form is redrawn twice, so this shows that a smaller model disables the extra rows and a
// later 16 x 16 model enables them again.
TEST_F(RefreshTest, EightByEightDisablesRowsNineToSixteenAndSixteenEnablesThemAgain) {
  StoreMainStatus(MainStatus(10));
  Redraw();
  EXPECT_EQ(form->windowTitle(), "Delvo Quorin, LLC :- VX Control HD SDI (8 x 8)");
  EXPECT_EQ(form->NumInputs, 8);
  EXPECT_EQ(form->NumOutputs, 8);
  ExpectRowsEnabled(8);

  StoreMainStatus(MainStatus(11));
  Redraw();
  EXPECT_EQ(form->windowTitle(), "Delvo Quorin, LLC :- VX Control HD SDI (16 x 16)");
  ExpectRowsEnabled(16);
}

TEST_F(RefreshTest, EveryModelNamesItsCaptionAndOtherCodesChangeNothing) {
  const std::pair<uint8_t, const char*> models[] = {
      {10, "Delvo Quorin, LLC :- VX Control HD SDI (8 x 8)"},
      {11, "Delvo Quorin, LLC :- VX Control HD SDI (16 x 16)"},
      {12, "Delvo Quorin, LLC :- VX Control SD SDI (16 x 16)"},
      {20, "Delvo Quorin, LLC :- VX Control HD-15 (16 x 16)"},
  };
  for (const auto& [code, caption] : models) {
    StoreMainStatus(MainStatus(code));
    Redraw();
    EXPECT_EQ(form->windowTitle(), caption);
  }

  // A known 8 x 8 model is set first as a baseline. The unknown codes must then leave the title,
  // the output count and the enabled rows exactly as code 10 left them.
  StoreMainStatus(MainStatus(10));
  Redraw();
  for (const uint8_t code : {0, 13, 21}) {
    StoreMainStatus(MainStatus(code));
    Redraw();
    EXPECT_EQ(form->windowTitle(), "Delvo Quorin, LLC :- VX Control HD SDI (8 x 8)") << int(code);
    EXPECT_EQ(form->NumOutputs, 8);
    ExpectRowsEnabled(8);
  }
}

// A route is an input index plus Taken. The text is the 1-based input, or "--" for NoneIndex. The
// colour is lime when committed and routed, red when Taken is 0, and button face when committed
// and unrouted.
TEST_F(RefreshTest, VideoLabelShowsEachRouteState) {
  struct Case {
    RouteEntry route;
    const char* text;
    QColor colour;
  };
  const Case cases[] = {
      {{4, 1}, "5", clLime},              // routed and committed
      {{4, 0}, "5", clRed},               // pending route
      {{NoneIndex, 0}, "--", clRed},      // pending disconnect
      {{NoneIndex, 1}, "--", clBtnFace},  // unrouted and committed
      {{15, 2}, "16", clLime},            // any Taken but 0 is committed
  };
  for (const Case& c : cases) {
    // Only output 3 changes and only VideoLabel3 is checked; the redraw runs again for every case.
    form->RouteTable[2] = c.route;
    Redraw();
    EXPECT_EQ(form->VideoLabel3->text(), c.text);
    EXPECT_EQ(form->VideoLabel3->color(), c.colour) << c.text;
  }
}

TEST_F(RefreshTest, ReclockerBoxesFollowTheFlagsBelowTheOutputCount) {
  // Mask 0x8005 has bits 0, 2 and 15 set, so outputs 1, 3 and 16 are checked.
  StoreMainStatus(MainStatus(11, 0x8005));  // outputs 1, 3 and 16
  Redraw();
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(form->ReclockerCheckBoxes[k]->isChecked(), k == 0 || k == 2 || k == 15) << k + 1;

  // On an 8 x 8 model outputs 9 to 16 keep their flags and boxes.
  StoreMainStatus(MainStatus(10, 0x0000));
  // With mask 0 and 8 outputs, flags 1 to 8 are cleared. Flag 16 stays 1 from the step before, so
  // box 16 stays checked while box 9, never set, stays clear.
  Redraw();
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(form->ReclockerCheckBoxes[k]->isChecked()) << k + 1;
  EXPECT_EQ(form->ReclockerOn[15], 1);
  EXPECT_TRUE(form->ReclockerCheckBox16->isChecked());
  EXPECT_FALSE(form->ReclockerCheckBox9->isChecked());
}

TEST_F(RefreshTest, SetupAndAboutPagesShowTheMainStatus) {
  MatrixInfoRecord info = MainStatus(12);
  // Any nonzero lock value, here 3, shows as a checked box.
  info.FrontPanelLock = 3;
  info.VIState = 1;
  std::memcpy(info.FirmwareVersion, "V2.5\0\0", 6);
  // The four bytes are copied raw and shown in dotted form; the value 254 shows each byte is read
  // unsigned.
  const uint8_t address[4] = {10, 0, 0, 254};
  std::memcpy(info.IPAddress, address, 4);
  StoreMainStatus(info);
  Redraw();
  EXPECT_EQ(form->IPAddrEdit->text(), "10.0.0.254");
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "V2.5");
  EXPECT_TRUE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_TRUE(form->VIStateCheckBox->isChecked());

  info.FrontPanelLock = 0;
  info.VIState = 0;
  // A version filling all six bytes with no NUL shows exactly those six characters and nothing
  // past the field.
  std::memcpy(info.FirmwareVersion, "ABCDEF", 6);
  StoreMainStatus(info);
  Redraw();
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "ABCDEF");
  EXPECT_FALSE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_FALSE(form->VIStateCheckBox->isChecked());
}

TEST_F(RefreshTest, GroupingPageIsRebuiltWithPlainItemsAndGroupOneChosen) {
  // Item 5 is chosen beforehand, so finding item 0 chosen afterwards proves the redraw resets the
  // choice.
  form->GroupingRadioGroup->setItemIndex(5);
  form->Grouping.GroupMemberCount[0] = 2;
  form->Grouping.GroupMemberCount[3] = 1;
  // Only a count above 0 ticks a box, so groups 1 and 4 are ticked and the signed -1 of group 7 is
  // not.
  form->Grouping.GroupMemberCount[6] = -1;  // signed: not above 0
  StoreMainStatus(MainStatus(10));
  Redraw();
  EXPECT_EQ(form->GroupingRadioGroup->items(),
            QStringList({"Group 1", "Group 2", "Group 3", "Group 4", "Group 5", "Group 6", "Group 7", "Group 8"}));
  EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 0);
  for (int g = 0; g < 8; ++g) {
    EXPECT_EQ(form->GroupExistCheckBoxes[g]->isChecked(), g == 0 || g == 3) << g + 1;
    // isEnabledTo checks each box's own state relative to GroupBox21, which the redraw leaves
    // disabled as a whole.
    EXPECT_TRUE(form->GroupExistCheckBoxes[g]->isEnabledTo(form->GroupBox21));
  }
  EXPECT_FALSE(form->GroupBox21->isEnabled());
}

TEST_F(RefreshTest, HighlightMarksTheRoutedInputAndRestoresUpdating) {
  // Output 6 (index 5) is routed from input 7 (index 6), so only InputButton7 turns yellow.
  form->RouteTable[5] = {6, 1};
  form->Updating = 0;
  HighlightRoutedInput(5);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(form->InputButtons[i]->color(), i == 6 ? clYellow : clBtnFace) << i;
  EXPECT_EQ(form->Updating, 0);

  // NoneIndex names no output, so no colour changes and button 7 keeps its highlight until
  // ResetInputButtonColors clears it.
  HighlightRoutedInput(NoneIndex);  // nothing changes
  EXPECT_EQ(form->InputButton7->color(), clYellow);
  ResetInputButtonColors();
  EXPECT_EQ(form->InputButton7->color(), clBtnFace);
}

TEST_F(RefreshTest, FieldsOutsideTheirTablesNeverReachBeyondTheControls) {
  // Garbage as a switcher or a file may deliver it.
  const QString caption = form->windowTitle();
  // Model 238 is not in the table, so the caption and counts stay as they were.
  std::memset(&form->MatrixInfo, 0xEE, sizeof form->MatrixInfo);  // model 238, no NUL in the version
  // Inputs 200 to 215 name no button, yet the label still shows the 1-based number, so output 1
  // reads "201".
  for (int o = 0; o < 16; ++o) form->RouteTable[o] = {static_cast<uint8_t>(200 + o), static_cast<uint8_t>(o % 3)};
  // Every count becomes -18 as a signed byte and every entry 238, neither of which is a valid
  // group or input; output 2 is then given group 9, which is also out of range.
  std::memset(&form->Grouping, 0xEE, sizeof form->Grouping);  // counts -18, entries 238
  form->Grouping.OutputGroup[1] = 9;
  form->SelectedOutput = 300;
  Redraw();

  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(form->NumOutputs, 16);
  EXPECT_EQ(form->VideoLabel1->text(), "201");
  EXPECT_EQ(form->FirmwareVersionLabel->text().size(), 6);
  for (int o = 0; o < 16; ++o) HighlightRoutedInput(o);  // input 200+ is no button: none lit
  for (int i = 0; i < 16; ++i) EXPECT_EQ(form->InputButtons[i]->color(), clBtnFace);
  // Every helper receives indices outside 0 to 15 (SelectedOutput is 300). Passing means none of
  // them touches a control, so every output button stays plain and enabled.
  for (int o : {-1, 16, 252, form->SelectedOutput}) {
    SetOutputButtonColor(o, clYellow);
    SetInputButtonColor(o, clYellow);
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
    ShowOutputReclock(o);
    EnableOutputControls(o, false);
    EnableOutputLabel(o, false);
    EnableInputButton(o, false);
    EnableInputLabel(o, false);
    HighlightRoutedInput(o);
  }
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(form->OutputButtons[k]->color(), clBtnFace);
    EXPECT_TRUE(form->OutputButtons[k]->isEnabled());
  }
  // Group entries that name no group leave every group button usable and plain.
  for (int g : {0, 7, 8, 252}) {
    // Groups 8 and 252 are out of range, while 0 and 7 are valid rows filled with garbage entries;
    // after each call every group button must stay enabled and plain.
    ShowGroup(g);
    ShowGroupExistence();
  }
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(form->GroupOutputButtons[k]->color(), clBtnFace);
    EXPECT_EQ(form->GroupInputButtons[k]->color(), clBtnFace);
    EXPECT_TRUE(form->GroupOutputButtons[k]->isEnabled()) << k;
    EXPECT_TRUE(form->GroupInputButtons[k]->isEnabled()) << k;
  }
}
