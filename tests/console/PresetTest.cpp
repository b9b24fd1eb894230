// The "Preset Save/Recall" box clicked on the window against the emulated
// Unit(): save, preview with Confirm and Cancel, the other ways out of a
// preview, and what the routing page sends while one is pending.
#include <cstring>

#include "PresetWindowFixture.h"

namespace {

class PresetTest : public PresetWindowTest {};

// The link lost on a chosen line; the operator gives up the retry.
class PresetLinkLossTest : public PresetWindowTest {
 protected:
  // Preset 3 saved while output 2 is pending; the line named is lost.
  // False when the start did not get there.
  [[nodiscard]] bool SaveLosing(const char* line) {
    if (!StartConnected()) return false;
    Route(2, 5);
    Sent();
    LoseUnitOn(line);
    Save(3);
    EXPECT_EQ(RetryBoxesShown(), 1);
    EXPECT_EQ(Sent().back(), line == std::string("TAKE") ? "TAKE 1" : "PRST 3");
    EXPECT_EQ(form->Presets[2].Used, 0);
    EXPECT_EQ(form->Presets[2].Current, 0);
    ExpectWindowMatchesUnit();
    // Still in save mode: the operator may save again or cancel.
    EXPECT_FALSE(form->PresetsPageControl->isHidden());
    EXPECT_TRUE(form->PresetSaveCancelButton->isEnabled());
    EXPECT_FALSE(form->PresetsRecallButton->isEnabled());
    return true;
  }
};

std::string Rclock(int output, int on) { return "RCLOCK " + std::to_string(output) + " " + std::to_string(on); }

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(PresetTest, AtStartNoPresetIsUsedSoRecallEnablesNoneAndSaveAll) {
  ASSERT_TRUE(StartConnected());
  ExpectBoxIdle();

  form->PresetsRecallButton->click();
  EXPECT_FALSE(form->PresetsPageControl->isHidden());
  for (int p = 0; p < 8; ++p) EXPECT_FALSE(form->PresetButtons[p]->isEnabled()) << p + 1;
  EXPECT_FALSE(form->PresetsSaveButton->isEnabled());
  EXPECT_FALSE(form->PresetSaveCancelButton->isEnabled());
  EXPECT_TRUE(form->PresetRecallCancelButton->isEnabled());
  EXPECT_FALSE(form->PresetRecallConfirmButton->isEnabled());
  form->PresetRecallCancelButton->click();
  ExpectBoxIdle();

  form->PresetsSaveButton->click();
  EXPECT_FALSE(form->PresetsPageControl->isHidden());
  for (int p = 0; p < 8; ++p) EXPECT_TRUE(form->PresetButtons[p]->isEnabled()) << p + 1;
  EXPECT_TRUE(form->PresetSaveCancelButton->isEnabled());
  EXPECT_FALSE(form->PresetsRecallButton->isEnabled());
  form->PresetSaveCancelButton->click();
  ExpectBoxIdle();
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(PresetTest, RecallModeEnablesExactlyTheUsedPresets) {
  Prepare([](emu::SwitcherState& s) {
    SetUnitPreset(s, 2, {}, 0);
    SetUnitPreset(s, 7, {}, 0);
  });
  ASSERT_TRUE(StartConnected());
  form->PresetsRecallButton->click();
  for (int p = 0; p < 8; ++p) EXPECT_EQ(form->PresetButtons[p]->isEnabled(), p == 1 || p == 6) << p + 1;
  form->PresetRecallCancelButton->click();
}

// Saving preset 3 with the reclockers of outputs 1 and 4 on, once with
// nothing pending and once with a pending route.
TEST_F(PresetTest, SaveStoresTheStateSendsTakeThenPrstAndMovesCurrent) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0009;
    s.routes[4] = {6, 1};
    s.committed[4] = 6;
    s.grouping.outputGroup[4] = 1;
    s.grouping.inputs[1][6] = 1;
    s.grouping.outputCount[1] = 1;
    s.grouping.inputCount[1] = 1;
    s.grouping.memberCount[1] = 2;
    SetUnitPreset(s, 5, {{1, 2}}, 0x0002);
    s.presets[4].current = 1;
  });
  ASSERT_TRUE(StartConnected());

  Save(3);
  EXPECT_EQ(Sent(), (Lines{"TAKE 1", "PRST 3"}));
  const PresetRecord& saved = form->Presets[2];
  EXPECT_EQ(saved.ReclockerMask, 0x0009);
  EXPECT_EQ(saved.Used, 1);
  EXPECT_EQ(saved.Current, 1);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(form->Presets[p].Current, p == 2 ? 1 : 0) << p + 1;
  EXPECT_EQ(saved.Routes[4].Input, 6);
  EXPECT_EQ(form->PresetGrouping[2].OutputGroup[4], 1);
  ExpectBoxIdle();
  ExpectPresetsMatchUnit();

  Route(2, 9);
  EXPECT_EQ(Sent(), Lines{"RTEMP 2 9"});
  Save(1);
  EXPECT_EQ(Sent(), (Lines{"TAKE 1", "PRST 1"}));
  EXPECT_EQ(form->Presets[0].Routes[1].Input, 8);
  EXPECT_EQ(form->Presets[0].Current, 1);
  EXPECT_EQ(form->Presets[2].Current, 0);
  EXPECT_EQ(form->VideoLabels[1]->color(), clLime);  // the Take committed it
  ExpectPresetsMatchUnit({{1, 2}});
  ExpectWindowMatchesUnit();
}

// On an 8-output model a save copies all 16 route entries but only the
// reclockers of outputs 1 to 8 into the mask. The entries and the flag
// beyond output 8 are left from an earlier read of a 16-output model.
TEST_F(PresetTest, AnEightOutputSaveStoresSixteenRoutesAndEightMaskBits) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0201;  // outputs 1 and 10
    s.routes[9] = {11, 1};
    s.committed[9] = 11;
  });
  ASSERT_TRUE(StartConnected());
  Prepare([](emu::SwitcherState& s) {
    s.modelCode = 10;
    s.reclockerMask = 0x0001;  // an 8 x 8 unit has no reclocker 10
  });
  form->ReadfromVextrals1->trigger();
  Sent();
  ASSERT_EQ(form->NumOutputs, 8);
  ASSERT_EQ(form->ReclockerOn[9], 1);

  Save(2);
  EXPECT_EQ(Sent(), (Lines{"TAKE 1", "PRST 2"}));
  EXPECT_EQ(form->Presets[1].ReclockerMask, 0x0001);
  EXPECT_EQ(form->Presets[1].Routes[9].Input, 11);
  ExpectPresetsMatchUnit();
}

TEST_F(PresetTest, PreviewSendsNothingShowsThePresetPendingAndConfirmSendsRprstOnly) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0002;
    s.routes[0] = {0, 1};
    s.committed[0] = 0;
    SetUnitPreset(s, 5, {{1, 3}, {3, 7}, {16, 16}}, 0x0005, 2, 3, 7);
  });
  ASSERT_TRUE(StartConnected());

  Preview(5);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->PresetRecallPending, 1);
  EXPECT_TRUE(form->PresetRecallConfirmButton->isEnabled());
  EXPECT_FALSE(form->PresetsPageControl->isHidden());
  const char* labels[16] = {"3",  "--", "7",  "--", "--", "--", "--", "--",
                            "--", "--", "--", "--", "--", "--", "--", "16"};
  for (int o = 0; o < 16; ++o) {
    SCOPED_TRACE("output " + std::to_string(o + 1));
    EXPECT_EQ(form->VideoLabels[o]->text(), labels[o]);
    EXPECT_EQ(form->VideoLabels[o]->color(), clRed);
    EXPECT_EQ(form->ReclockerCheckBoxes[o]->isChecked(), o == 0 || o == 2);
  }
  EXPECT_TRUE(form->GroupExistCheckBoxes[1]->isChecked());
  EXPECT_EQ(form->Grouping.OutputGroup[2], 1);
  EXPECT_EQ(form->CommittedInput[0], 0);  // still the switcher's

  form->PresetRecallConfirmButton->click();
  EXPECT_EQ(Sent(), Lines{"RPRST 5 1"});
  ExpectBoxIdle();
  EXPECT_EQ(form->CommittedInput[0], 2);
  ExpectWindowMatchesUnit();
  ExpectPresetsMatchUnit();
}

// Preset 2, then preset 6, then Cancel: the state from before preset 2,
// with the operator's pending route, which the switcher still holds.
TEST_F(PresetTest, CancelAfterTwoPreviewsBringsBackTheStateBeforeTheFirst) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0003;
    for (int o = 0; o < 4; ++o) {
      s.routes[o] = {static_cast<uint8_t>(o + 4), 1};
      s.committed[o] = static_cast<uint8_t>(o + 4);
    }
    s.grouping.outputGroup[5] = 0;
    s.grouping.inputs[0][1] = 0;
    s.grouping.outputCount[0] = 1;
    s.grouping.inputCount[0] = 1;
    s.grouping.memberCount[0] = 2;
    SetUnitPreset(s, 2, {{1, 1}, {2, 1}}, 0x0001, 4, 2, 1);
    SetUnitPreset(s, 6, {{1, 9}, {3, 10}}, 0x0004, 3, 1, 9);
  });
  ASSERT_TRUE(StartConnected());
  Route(2, 12);
  EXPECT_EQ(Sent(), Lines{"RTEMP 2 12"});
  const RouteTableRecord routes = form->RouteTable;
  const CommittedInputTable committed = form->CommittedInput;
  const OutputFlags reclockers = form->ReclockerOn;
  GroupingRecord grouping;
  std::memcpy(&grouping, &form->Grouping, sizeof grouping);

  Preview(2);
  Preview(6);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->RouteTable[2].Input, 9);

  form->PresetRecallCancelButton->click();
  ExpectBoxIdle();
  for (int o = 0; o < 16; ++o) {
    SCOPED_TRACE("output " + std::to_string(o + 1));
    EXPECT_EQ(form->RouteTable[o].Input, routes[o].Input);
    EXPECT_EQ(form->RouteTable[o].Taken, routes[o].Taken);
    EXPECT_EQ(form->CommittedInput[o], committed[o]);
    EXPECT_EQ(form->ReclockerOn[o], reclockers[o]);
  }
  EXPECT_EQ(std::memcmp(&form->Grouping, &grouping, sizeof grouping), 0);
  // The boxes that the redraw turned back re-send their state: preset 6
  // had only output 3 on, before it outputs 1 and 2 were on.
  EXPECT_EQ(Sent(), (Lines{Rclock(1, 1), Rclock(2, 1), Rclock(3, 0)}));
  ExpectWindowMatchesUnit();

  // The committed input was kept apart from the saved one: a Cancel of
  // the routes now shows output 2 as the switcher has it.
  form->CancelTakeButton->click();
  EXPECT_EQ(Sent(), Lines{"TAKE 0"});
  EXPECT_EQ(form->VideoLabels[1]->text(), "6");
  ExpectWindowMatchesUnit();
}

TEST_F(PresetTest, CancelInRecallModeBeforeAnyPresetButtonChangesNothing) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0010;
    SetUnitPreset(s, 1, {{1, 5}}, 0xFFFF);
  });
  ASSERT_TRUE(StartConnected());
  Route(3, 4);
  Sent();
  const RouteTableRecord routes = form->RouteTable;
  form->PresetsRecallButton->click();
  form->PresetRecallCancelButton->click();
  ExpectBoxIdle();
  EXPECT_EQ(Sent(), Lines{});
  for (int o = 0; o < 16; ++o) {
    EXPECT_EQ(form->RouteTable[o].Input, routes[o].Input) << o + 1;
    EXPECT_EQ(form->RouteTable[o].Taken, routes[o].Taken) << o + 1;
  }
  EXPECT_EQ(form->VideoLabels[2]->color(), clRed);  // still pending
  ExpectWindowMatchesUnit();
}

namespace {

// The ways out of a pending preview that other controls offer.
struct WayOut {
  const char* name;
  bool previewOnSequencingPage;
  void (*act)(PresetWindowTest& t, TMatrixForm& form);
  Lines sent;  // besides the queries of a status read
  bool confirmed;
};

class PresetWayOutTest : public PresetWindowTest, public ::testing::WithParamInterface<WayOut> {};

const WayOut WaysOut[] = {
    {"Take", false, [](PresetWindowTest&, TMatrixForm& f) { f.TakeButton->click(); }, {"RPRST 4 1"}, true},
    {"Cancel", false, [](PresetWindowTest&, TMatrixForm& f) { f.CancelTakeButton->click(); }, {"RCLOCK 1 0"}, false},
    {"ClearAll",
     false,
     [](PresetWindowTest&, TMatrixForm& f) { f.ClearAllRoutingButton->click(); },
     {"RCLOCK 1 0", "CLEAR"},
     false},
    {"ReturnToVideoSwitching",
     true,
     [](PresetWindowTest& t, TMatrixForm& f) { t.ChoosePageOf(f.ControlTabSheet); },
     {"RCLOCK 1 0"},
     false},
    {"StatusRead", false, [](PresetWindowTest&, TMatrixForm& f) { f.ReadfromVextrals1->trigger(); }, {}, false},
};

}  // namespace

TEST_P(PresetWayOutTest, EndsAPendingPreviewAsConfirmOrCancel) {
  const WayOut& c = GetParam();
  Prepare([](emu::SwitcherState& s) {
    s.routes[1] = {2, 1};
    s.committed[1] = 2;
    SetUnitPreset(s, 4, {{1, 8}, {2, 5}}, 0x0001);
  });
  ASSERT_TRUE(StartConnected());
  if (c.previewOnSequencingPage) ChoosePage(form->SequencingTabSheet);
  Preview(4);
  ASSERT_EQ(Sent(), Lines{});

  c.act(*this, *form);
  Lines sent = Sent();
  std::erase_if(sent, [](const std::string& line) { return line.find("INFOVX") != std::string::npos; });
  EXPECT_EQ(sent, c.sent);
  ExpectBoxIdle();
  ExpectWindowMatchesUnit();
  if (c.confirmed) {
    EXPECT_EQ(form->CommittedInput[0], 7);
    EXPECT_EQ(form->CommittedInput[1], 4);
  } else {
    EXPECT_EQ(form->RouteTable[1].Input, std::string(c.name) == "ClearAll" ? NoneIndex : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetWayOutTest, ::testing::ValuesIn(WaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// While a preview is pending every output shows as pending but the switcher
// holds none of it: a route chosen then would go out as RTEMP, a withdraw
// would set every output again, and the preview's Cancel sends no TAKE 0.
// So the input buttons route nothing until the preview is ended.
TEST_F(PresetTest, DuringAPreviewTheRoutingPageSendsNothingAndChangesNoRoute) {
  Prepare([](emu::SwitcherState& s) { SetUnitPreset(s, 3, {{1, 2}, {5, 6}}, 0); });
  ASSERT_TRUE(StartConnected());
  Route(5, 9);
  EXPECT_EQ(Sent(), Lines{"RTEMP 5 9"});

  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "Confirm" : "Cancel");
    Preview(3);
    // The input buttons show that they route nothing now.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(form->InputButtons[i]->isEnabled()) << i + 1;
    const RouteTableRecord preview = form->RouteTable;
    Route(1, 4);
    Route(5, 6);  // its previewed input: the withdraw path
    Route(5, 9);
    EXPECT_EQ(Sent(), Lines{});
    for (int o = 0; o < 16; ++o) {
      EXPECT_EQ(form->RouteTable[o].Input, preview[o].Input) << o + 1;
      EXPECT_EQ(form->RouteTable[o].Taken, 0) << o + 1;
    }
    if (confirm) {
      form->PresetRecallConfirmButton->click();
      EXPECT_EQ(Sent(), Lines{"RPRST 3 1"});
    } else {
      form->PresetRecallCancelButton->click();
      EXPECT_EQ(Sent(), Lines{});
      EXPECT_EQ(form->VideoLabels[4]->text(), "9");
      EXPECT_EQ(form->VideoLabels[4]->color(), clRed);
    }
    ExpectWindowMatchesUnit();
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(form->InputButtons[i]->isEnabled()) << i + 1;
  }
  // After the preview the routing page routes again.
  Route(2, 3);
  EXPECT_EQ(Sent(), Lines{"RTEMP 2 3"});
  ExpectWindowMatchesUnit();
}

// Preset records whose routes and groups name nothing in the tables: the
// preview, its Confirm and Cancel and a save over them stay inside the
// tables and send only their own commands.
TEST_F(PresetTest, PresetRecordsWithOutOfRangeRoutesAndGroupsAreHandledSafely) {
  Prepare([](emu::SwitcherState& s) {
    SetUnitPreset(s, 1, {}, 0xFFFF);
    emu::Preset& p = s.presets[0];
    for (int o = 0; o < 16; ++o) p.routes[o] = {static_cast<uint8_t>(200 + o), static_cast<uint8_t>(o * 17)};
    emu::Grouping& g = s.presetGrouping[0];
    for (int k = 0; k < 8; ++k) {
      g.memberCount[k] = static_cast<int8_t>(-5 * k);
      g.outputCount[k] = 127;
      g.inputCount[k] = static_cast<int8_t>(-128);
      for (int i = 0; i < 16; ++i) g.inputs[k][i] = static_cast<uint8_t>(17 * i + k);
    }
    for (int o = 0; o < 16; ++o) g.outputGroup[o] = static_cast<uint8_t>(8 + 30 * o);
  });
  ASSERT_TRUE(StartConnected());
  form->OutputButtons[0]->click();
  Preview(1);
  form->PresetRecallCancelButton->click();
  Sent();
  Preview(1);
  form->GroupingRadioGroup->setItemIndex(3);
  form->PresetRecallConfirmButton->click();
  EXPECT_EQ(Sent(), Lines{"RPRST 1 1"});
  EXPECT_EQ(form->CommittedInput[0], 200);
  Save(2);
  EXPECT_EQ(Sent(), (Lines{"TAKE 1", "PRST 2"}));
}

// The direct recall, as a sequence's Start runs it, on an 8-output model.
TEST_F(PresetTest, ADirectRecallOnAnEightOutputModelSendsRprstThenOneRclockPerOutput) {
  Prepare([](emu::SwitcherState& s) {
    s.modelCode = 10;
    s.reclockerMask = 0x0080;
    SetUnitPreset(s, 4, {{1, 3}, {8, 2}, {12, 5}}, 0x0005);
  });
  ASSERT_TRUE(StartConnected());
  ChoosePage(form->SequencingTabSheet);
  form->PresetSeqEnableCheckBox1->click();
  TypeInto(form->PresetSeqEdit1, "4");
  form->PresetSeqStartButton->click();
  EXPECT_EQ(Sent(), (Lines{"RPRST 4 0", Rclock(1, 1), Rclock(2, 0), Rclock(3, 1), Rclock(4, 0), Rclock(5, 0),
                           Rclock(6, 0), Rclock(7, 0), Rclock(8, 0)}));
  form->PresetSeqStopButton->click();
  for (int o = 0; o < 8; ++o) {
    EXPECT_EQ(form->RouteTable[o].Taken, 1) << o + 1;
    EXPECT_EQ(form->CommittedInput[o], form->RouteTable[o].Input) << o + 1;
  }
  EXPECT_EQ(form->CommittedInput[0], 2);
  EXPECT_EQ(form->CommittedInput[7], 1);
  EXPECT_EQ(form->RouteTable[11].Input, 4);  // beyond the model, as the preset holds it
  EXPECT_EQ(form->PresetRecallPending, 0);
  ExpectWindowMatchesUnit();
  ExpectPresetsMatchUnit();
}

// Confirm, and Take during a preview, that the switcher never gets: nothing
// is committed and the window is back to what the switcher has.
TEST_F(PresetLinkLossTest, AGivenUpConfirmCommitsNothingAndTakesThePreviewBack) {
  Prepare([](emu::SwitcherState& s) {
    s.reclockerMask = 0x0001;
    s.routes[0] = {0, 1};
    s.committed[0] = 0;
    SetUnitPreset(s, 4, {{1, 6}, {2, 7}}, 0x0002, 1, 2, 7);
  });
  ASSERT_TRUE(StartConnected());
  LoseUnitOn("RPRST");
  for (QPushButton* end :
       {static_cast<QPushButton*>(form->PresetRecallConfirmButton), static_cast<QPushButton*>(form->TakeButton)}) {
    SCOPED_TRACE(end->text().toStdString());
    Preview(4);
    ASSERT_EQ(form->PresetRecallPending, 1);
    end->click();
    EXPECT_EQ(RetryBoxesShown(), 1);
    ExpectBoxIdle();
    ExpectWindowMatchesUnit();
    EXPECT_EQ(form->VideoLabels[0]->text(), "1");
    EXPECT_EQ(form->VideoLabels[0]->color(), clLime);
    EXPECT_EQ(form->CommittedInput[1], NoneIndex);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(form->InputButtons[i]->isEnabled()) << i + 1;
  }
  // The first recall reached the line before it went; the boxes the
  // preview turned back sent nothing.
  EXPECT_EQ(Sent(), Lines{"RPRST 4 1"});
}

TEST_F(PresetLinkLossTest, ASaveWhoseTakeIsGivenUpMarksNothingAndSendsNoPrst) { ASSERT_TRUE(SaveLosing("TAKE")); }

TEST_F(PresetLinkLossTest, ASaveWhosePrstIsGivenUpMarksNothing) {
  ASSERT_TRUE(SaveLosing("PRST"));
  EXPECT_EQ(form->VideoLabels[1]->color(), clLime);  // the Take went through
}
