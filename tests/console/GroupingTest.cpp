// Grouping on its page and the inputs it allows for routing, clicked on the
// window against the emulated Unit().
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "SwitcherWindowFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Puts outputs and inputs (1-based) into group number `group` (1-based) of a
// switcher's grouping, counts kept in step.
void Fill(emu::Grouping& grouping, int group, std::initializer_list<int> outputs, std::initializer_list<int> inputs) {
  const int g = group - 1;
  for (int o : outputs) grouping.outputGroup[o - 1] = static_cast<uint8_t>(g);
  for (int i : inputs) grouping.inputs[g][i - 1] = static_cast<uint8_t>(g);
  grouping.outputCount[g] = static_cast<int8_t>(outputs.size());
  grouping.inputCount[g] = static_cast<int8_t>(inputs.size());
  grouping.memberCount[g] = static_cast<int8_t>(outputs.size() + inputs.size());
}

class GroupingTest : public SwitcherWindowTest {
 protected:
  void ChooseGroup(int group) { form->GroupingRadioGroup->button(group - 1)->click(); }
  void ExpectSwitcherGroupingMatches() {
    const emu::Grouping unit = Unit().state().grouping;
    EXPECT_EQ(std::memcmp(&unit, &form->Grouping, sizeof unit), 0);
  }
  // The 1-based numbers of the enabled buttons of a family, below 17.
  template <size_t N>
  static std::vector<int> Enabled(const std::array<TzColorBtn*, N>& buttons) {
    std::vector<int> on;
    for (size_t k = 0; k < N; ++k)
      if (buttons[k]->isEnabled()) on.push_back(static_cast<int>(k) + 1);
    return on;
  }
  template <size_t N>
  static std::vector<int> Yellow(const std::array<TzColorBtn*, N>& buttons) {
    std::vector<int> yellow;
    for (size_t k = 0; k < N; ++k)
      if (buttons[k]->color() == clYellow) yellow.push_back(static_cast<int>(k) + 1);
    return yellow;
  }
  static std::vector<int> AllBut(std::initializer_list<int> excluded) {
    std::vector<int> rest;
    for (int k = 1; k <= 16; ++k)
      if (std::find(excluded.begin(), excluded.end(), k) == excluded.end()) rest.push_back(k);
    return rest;
  }
};

}  // namespace

TEST_F(GroupingTest, InputNeedsAnOutputFirstThenJoinsAndLeavesTheGroup) {
  ASSERT_TRUE(StartConnected());
  form->GroupInputButtons[4]->click();
  EXPECT_FALSE(form->OutputFirstLabel->isHidden());
  EXPECT_EQ(form->OutputFirstLabel->text(), "NEED TO SELECT OUTPUT FIRST");
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(form->Grouping.GroupInputs[0][4], NoneIndex);

  form->GroupOutputButtons[2]->click();
  EXPECT_EQ(Sent(), Lines{"GADD 1 3 101"});
  EXPECT_TRUE(form->OutputFirstLabel->isHidden());
  EXPECT_TRUE(form->GroupExistCheckBoxes[0]->isChecked());
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{3});

  form->GroupInputButtons[4]->click();
  EXPECT_EQ(Sent(), Lines{"GADD 1 101 5"});
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{5});
  ExpectSwitcherGroupingMatches();

  form->GroupInputButtons[4]->click();
  EXPECT_EQ(Sent(), Lines{"GDEL 1 101 5"});
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{});
  EXPECT_EQ(form->Grouping.GroupInputCount[0], 0);
  EXPECT_EQ(form->Grouping.GroupMemberCount[0], 1);
  ExpectSwitcherGroupingMatches();
}

TEST_F(GroupingTest, RemovingTheLastOutputRemovesTheGroupAnOtherOutputOnlyItself) {
  Prepare([](emu::SwitcherState& s) {
    Fill(s.grouping, 4, {6}, {2, 3});
    Fill(s.grouping, 1, {2, 7}, {1});
  });
  ASSERT_TRUE(StartConnected());
  ASSERT_TRUE(form->GroupExistCheckBoxes[3]->isChecked());

  ChooseGroup(4);
  form->GroupOutputButtons[5]->click();
  EXPECT_EQ(Sent(), Lines{"GCLEAR 4"});
  EXPECT_FALSE(form->GroupExistCheckBoxes[3]->isChecked());
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{});
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{});
  EXPECT_EQ(form->Grouping.GroupMemberCount[3], 0);
  EXPECT_EQ(form->Grouping.GroupInputs[3][1], NoneIndex);
  ExpectSwitcherGroupingMatches();

  ChooseGroup(1);
  form->GroupOutputButtons[1]->click();
  EXPECT_EQ(Sent(), Lines{"GDEL 1 2 101"});
  EXPECT_TRUE(form->GroupExistCheckBoxes[0]->isChecked());
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{1});
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{7});
  ExpectSwitcherGroupingMatches();
}

TEST_F(GroupingTest, RemoveAllAlwaysClearsAllAndRemoveGroupSkipsAnEmptyGroup) {
  ASSERT_TRUE(StartConnected());
  form->GroupingRemoveButton->click();
  EXPECT_EQ(Sent(), Lines{});
  form->GroupingRemoveAllButton->click();
  EXPECT_EQ(Sent(), Lines{"GCLEAR 201"});

  form->GroupOutputButtons[0]->click();
  form->GroupInputButtons[0]->click();
  ChooseGroup(3);
  form->GroupOutputButtons[4]->click();
  Sent();
  form->GroupingRemoveAllButton->click();
  EXPECT_EQ(Sent(), Lines{"GCLEAR 201"});
  EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 2);
  EXPECT_EQ(Enabled(form->GroupInputButtons), AllBut({}));
  EXPECT_EQ(Enabled(form->GroupOutputButtons), AllBut({}));
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{});
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{});
  for (QCheckBox* box : form->GroupExistCheckBoxes) EXPECT_FALSE(box->isChecked());
  ExpectSwitcherGroupingMatches();

  ChooseGroup(1);
  form->GroupingRemoveButton->click();
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(GroupingTest, ButtonsHeldByAnotherGroupAreDisabled) {
  Prepare([](emu::SwitcherState& s) {
    Fill(s.grouping, 2, {9}, {4});
    // An entry of group 3, whose input count says it holds none.
    Fill(s.grouping, 3, {10}, {});
    s.grouping.inputs[2][11] = 2;
  });
  ASSERT_TRUE(StartConnected());
  form->GroupInputButtons[0]->click();  // group 1 has no output: the label shows
  ASSERT_FALSE(form->OutputFirstLabel->isHidden());

  ChooseGroup(2);
  EXPECT_TRUE(form->OutputFirstLabel->isHidden());
  EXPECT_EQ(Enabled(form->GroupInputButtons), AllBut({}));
  EXPECT_EQ(Enabled(form->GroupOutputButtons), AllBut({10}));
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{4});
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{9});

  for (int group : {1, 3}) {
    SCOPED_TRACE(group);
    ChooseGroup(group);
    EXPECT_EQ(Enabled(form->GroupInputButtons), AllBut({4}));
    EXPECT_EQ(Enabled(form->GroupOutputButtons), group == 1 ? AllBut({9, 10}) : AllBut({9}));
  }
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{12});  // its entry still colours it
  EXPECT_EQ(Sent(), Lines{});
}

// The inputs routing allows for a selected output, as the input buttons
// show them.
TEST_F(GroupingTest, RoutingAllowsTheGroupsInputsOrThoseNoGroupHolds) {
  ASSERT_TRUE(StartConnected());
  struct Case {
    const char* name;
    std::function<void(GroupingRecord&)> grouping;
    int output;
    std::vector<int> allowed;
  };
  const auto inGroupOne = [](GroupingRecord& g) {
    g.OutputGroup[0] = 0;
    g.GroupInputs[0][0] = g.GroupInputs[0][1] = 0;
    g.GroupOutputCount[0] = 1;
    g.GroupInputCount[0] = 2;
    g.GroupMemberCount[0] = 3;
  };
  const Case cases[] = {
      {"output in a group with inputs", inGroupOne, 1, {1, 2}},
      {"output in no group", inGroupOne, 2, AllBut({1, 2})},
      {"output in a group without inputs",
       [&](GroupingRecord& g) {
         inGroupOne(g);
         g.OutputGroup[2] = 1;
         g.GroupOutputCount[1] = g.GroupMemberCount[1] = 1;
       },
       3, AllBut({1, 2})},
      {"no group holds inputs",
       [](GroupingRecord& g) {
         g.OutputGroup[0] = 0;
         g.GroupOutputCount[0] = g.GroupMemberCount[0] = 1;
       },
       1, AllBut({})},
      {"an input entry of a group whose input count is 0",
       [](GroupingRecord& g) {
         g.OutputGroup[3] = 1;
         g.GroupInputs[1][5] = 1;
         g.GroupOutputCount[1] = g.GroupMemberCount[1] = 1;
       },
       5, AllBut({})},
      {"an output entry that names no group",
       [&](GroupingRecord& g) {
         inGroupOne(g);
         g.OutputGroup[4] = 8;
         g.OutputGroup[5] = 200;
       },
       6, AllBut({1, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->Grouping = EmptyGrouping();
    c.grouping(form->Grouping);
    form->CancelTakeButton->click();
    form->OutputButtons[c.output - 1]->click();
    EXPECT_EQ(Enabled(form->InputButtons), c.allowed);
  }
  EXPECT_EQ(Sent(), Lines{});
}

// Records from the switcher that break the rules are kept as they came;
// every look-up stays within its table (the sanitizer build checks that)
// and an entry that names no group counts as none.
TEST_F(GroupingTest, BrokenGroupingFromTheSwitcherIsTakenAsItComes) {
  Prepare([](emu::SwitcherState& s) {
    emu::Grouping& g = s.grouping;
    g.outputGroup[0] = 8;
    g.outputGroup[1] = 200;
    g.outputGroup[2] = 251;
    g.outputGroup[3] = 255;
    g.outputGroup[4] = 0;  // group 1, whose output count says none
    g.inputs[0][0] = 9;    // neither 0 nor 252
    g.inputs[0][1] = 0;
    g.inputs[5][2] = 5;  // group 6 has no output at all
    g.inputCount[0] = 127;
    g.memberCount[0] = -3;
    g.inputCount[5] = -1;
    g.outputCount[7] = 4;  // group 8 claims outputs it has not
    g.memberCount[7] = 4;
    g.reserved[0] = 0x5A;
  });
  ASSERT_TRUE(StartConnected());
  const emu::Grouping received = Unit().state().grouping;
  EXPECT_EQ(std::memcmp(&received, &form->Grouping, sizeof received), 0);
  EXPECT_TRUE(form->GroupExistCheckBoxes[7]->isChecked());

  // Group 1 shown: outputs 1 to 4 name no group and stay free; input 3 is
  // held by group 6, whose input count is not 0.
  EXPECT_EQ(Enabled(form->GroupOutputButtons), AllBut({}));
  EXPECT_EQ(Enabled(form->GroupInputButtons), AllBut({3}));
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{5});
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{2});

  // Routing: output 2 (entry 200) counts as in no group; output 5 in group 1
  // takes group 1's one real input.
  form->OutputButtons[1]->click();
  EXPECT_EQ(Enabled(form->InputButtons), AllBut({2, 3}));
  form->OutputButtons[4]->click();
  EXPECT_EQ(Enabled(form->InputButtons), std::vector<int>{2});

  // Group 1 has no output by its count: an input is refused.
  form->GroupInputButtons[6]->click();
  EXPECT_FALSE(form->OutputFirstLabel->isHidden());
  EXPECT_EQ(Sent(), Lines{});

  // Every button of every group, then both removals: nothing leaves its table.
  for (int group = 1; group <= 8; ++group) {
    ChooseGroup(group);
    for (int k = 0; k < 16; ++k) {
      form->GroupOutputButtons[k]->click();
      form->GroupInputButtons[k]->click();
    }
    form->GroupingRemoveButton->click();
  }
  form->GroupingRemoveAllButton->click();
  EXPECT_EQ(Sent().back(), "GCLEAR 201");
  EXPECT_EQ(form->Grouping.Reserved[0], 0x5A);
  for (TzColorBtn* output : form->OutputButtons) output->click();
}

// Group changes the switcher never gets are taken back in the window.
TEST_F(GroupingTest, AGivenUpGroupChangeLeavesTheGroupsAsTheSwitcherHasThem) {
  Prepare([](emu::SwitcherState& s) { Fill(s.grouping, 2, {4}, {6}); });
  ASSERT_TRUE(StartConnected());
  ChooseGroup(2);
  LoseUnitOn("GADD");
  form->GroupOutputButtons[6]->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  ExpectSwitcherGroupingMatches();
  EXPECT_EQ(Yellow(form->GroupOutputButtons), std::vector<int>{4});

  LoseUnitOn("GCLEAR");
  form->GroupingRemoveAllButton->click();
  EXPECT_EQ(RetryBoxesShown(), 1);
  ExpectSwitcherGroupingMatches();
  EXPECT_TRUE(form->GroupExistCheckBoxes[1]->isChecked());
  EXPECT_EQ(Yellow(form->GroupInputButtons), std::vector<int>{6});
}
