#pragma once
// The preset box and the Sequencing page against the emulated Unit(): the
// unit's presets set up before the window reads them, the box's buttons
// clicked, and the console's mirror compared with the unit field by field.
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <algorithm>

#include "SwitcherWindowFixture.h"

class PresetWindowTest : public SwitcherWindowTest {
 public:
  // Picks a page as the operator does, by its tab.
  void ChoosePageOf(QWidget* page) {
    form->MainPageControl->tabBar()->setCurrentIndex(form->MainPageControl->indexOf(page));
  }

 protected:
  using Lines = std::vector<std::string>;

  struct PresetRoute {
    int output;  // 1-based
    int input;   // 1-based, 0 = none
  };

  // Makes preset n (1-based) of the unit used, with these routes (all other
  // outputs unrouted), reclocker mask and, when group > 0, that group of
  // one output and one input.
  static void SetUnitPreset(emu::SwitcherState& s, int n, std::vector<PresetRoute> routes, uint16_t mask, int group = 0,
                            int groupOutput = 0, int groupInput = 0) {
    emu::Preset& p = s.presets[n - 1];
    p = emu::Preset{};
    p.used = 1;
    p.reclockerMask[0] = static_cast<uint8_t>(mask & 0xFF);
    p.reclockerMask[1] = static_cast<uint8_t>(mask >> 8);
    for (const PresetRoute& r : routes)
      p.routes[r.output - 1] = {r.input == 0 ? emu::None : static_cast<uint8_t>(r.input - 1), 1};
    emu::Grouping& g = s.presetGrouping[n - 1];
    g = emu::Grouping{};
    if (group > 0) {
      const int k = group - 1;
      g.outputGroup[groupOutput - 1] = static_cast<uint8_t>(k);
      g.inputs[k][groupInput - 1] = static_cast<uint8_t>(k);
      g.outputCount[k] = 1;
      g.inputCount[k] = 1;
      g.memberCount[k] = 2;
    }
  }

  void ChoosePage(QWidget* page) { ChoosePageOf(page); }

  // Focus into the edit, its text replaced by typing.
  static void TypeInto(TEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  void Route(int output, int input) {
    form->OutputButtons[output - 1]->click();
    form->InputButtons[input - 1]->click();
  }

  // Recall mode, then preset button n.
  void Preview(int n) {
    if (form->PresetsRecallButton->isEnabled() && form->PresetsSaveButton->isEnabled())
      form->PresetsRecallButton->click();
    form->PresetButtons[n - 1]->click();
  }

  void Save(int n) {
    form->PresetsSaveButton->click();
    form->PresetButtons[n - 1]->click();
  }

  static uint16_t MaskOf(const emu::Preset& p) {
    return static_cast<uint16_t>(p.reclockerMask[0] | (p.reclockerMask[1] << 8));
  }

  static void ExpectGroupingEqual(const GroupingRecord& mine, const emu::Grouping& unit) {
    for (int g = 0; g < 8; ++g) {
      SCOPED_TRACE("group " + std::to_string(g + 1));
      EXPECT_EQ(mine.GroupMemberCount[g], unit.memberCount[g]);
      EXPECT_EQ(mine.GroupOutputCount[g], unit.outputCount[g]);
      EXPECT_EQ(mine.GroupInputCount[g], unit.inputCount[g]);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(mine.GroupInputs[g][i], unit.inputs[g][i]) << "input " << i + 1;
    }
    for (int o = 0; o < 16; ++o) EXPECT_EQ(mine.OutputGroup[o], unit.outputGroup[o]) << "output " << o + 1;
    EXPECT_EQ(mine.Reserved[0], unit.reserved[0]);
    EXPECT_EQ(mine.Reserved[1], unit.reserved[1]);
  }

  // Every field of the eight presets and their groupings. A route that was
  // pending when the preset was saved keeps Taken 0 in the mirror, while the
  // unit stores it committed; those outputs are named in pendingAtSave.
  void ExpectPresetsMatchUnit(std::vector<std::pair<int, int>> pendingAtSave = {}) {
    const emu::SwitcherState s = Unit().state();
    for (int p = 0; p < 8; ++p) {
      SCOPED_TRACE("preset " + std::to_string(p + 1));
      const PresetRecord& mine = form->Presets[p];
      EXPECT_EQ(mine.Used, s.presets[p].used);
      EXPECT_EQ(mine.Current, s.presets[p].current);
      EXPECT_EQ(mine.ReclockerMask, MaskOf(s.presets[p]));
      for (int o = 0; o < 16; ++o) {
        SCOPED_TRACE("output " + std::to_string(o + 1));
        EXPECT_EQ(mine.Routes[o].Input, s.presets[p].routes[o].input);
        const bool pending = std::count(pendingAtSave.begin(), pendingAtSave.end(), std::pair{p + 1, o + 1}) > 0;
        EXPECT_EQ(mine.Routes[o].Taken, pending ? 0 : s.presets[p].routes[o].taken);
      }
      ExpectGroupingEqual(form->PresetGrouping[p], s.presetGrouping[p]);
    }
  }

  // Routes (with their labels), reclockers and grouping as the unit has them.
  void ExpectWindowMatchesUnit() {
    ExpectSwitcherMatchesWindow();
    const emu::SwitcherState s = Unit().state();
    for (int o = 0; o < form->NumOutputs; ++o) {
      const uint8_t on = (s.reclockerMask >> o) & 1;
      EXPECT_EQ(form->ReclockerOn[o], on) << "output " << o + 1;
      EXPECT_EQ(form->ReclockerCheckBoxes[o]->isChecked(), on != 0) << "output " << o + 1;
    }
    ExpectGroupingEqual(form->Grouping, s.grouping);
  }

  // The box is idle: page hidden, Save and Recall enabled, the rest disabled.
  void ExpectBoxIdle() {
    EXPECT_TRUE(form->PresetsPageControl->isHidden());
    EXPECT_TRUE(form->PresetsSaveButton->isEnabled());
    EXPECT_TRUE(form->PresetsRecallButton->isEnabled());
    EXPECT_FALSE(form->PresetSaveCancelButton->isEnabled());
    EXPECT_FALSE(form->PresetRecallCancelButton->isEnabled());
    EXPECT_FALSE(form->PresetRecallConfirmButton->isEnabled());
    EXPECT_EQ(form->PresetRecallPending, 0);
  }

  // Runs the message loop until the unit has received a line starting with
  // prefix, or timeoutMs of real time have passed.
  bool RunUntilUnitGets(const std::string& prefix, int timeoutMs) {
    const QByteArray start = QByteArray::fromStdString(prefix);
    return RunUntil(
        [&] {
          const auto lines = Unit().lines();
          return std::any_of(lines.begin(), lines.end(),
                             [&](const QByteArray& line) { return line.startsWith(start); });
        },
        timeoutMs);
  }
};
