// Names of inputs, outputs, groups and presets typed on the Labeling page,
// with a switcher on the link that must hear nothing of them.
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "SwitcherWindowFixture.h"

namespace {

using Lines = std::vector<std::string>;

class LabelTest : public SwitcherWindowTest {
 protected:
  // The program connected, on the Labeling page, the window active so that
  // the focus moves as the operator sees it. False when it did not get there.
  [[nodiscard]] bool StartOnLabelingPage() {
    return Completed([&] {
      ASSERT_TRUE(StartConnected());
      form->MainPageControl->tabBar()->setCurrentIndex(form->MainPageControl->indexOf(form->LabelTabSheet));
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    });
  }

  // Clicks into the edit, selects what it holds and types text over it,
  // character by character as keys with that text; false when the click
  // did not give the edit the focus.
  [[nodiscard]] static bool TypeInto(TEdit* edit, const QString& text) {
    return Completed([&] {
      QTest::mouseClick(edit, Qt::LeftButton);
      ASSERT_TRUE(edit->hasFocus());
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(edit, Qt::Key_Delete);
      TypeText(edit, text);
    });
  }
  static void PressEnter(TEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }

  QString GroupItem(int g) const { return form->GroupingRadioGroup->button(g)->text(); }
};

}  // namespace

TEST_F(LabelTest, ANameReachesItsCaptionsWhenItsEditIsLeft) {
  ASSERT_TRUE(StartOnLabelingPage());
  struct Case {
    const char* family;
    TEdit* edit;
    TEdit* next;
    QString typed;
    std::vector<QAbstractButton*> captions;
    QString caption;  // what each caption reads afterwards
    QString before;   // what the first caption read before
  };
  const Case cases[] = {
      {"input 3",
       form->InputLabelEdits[2],
       form->InputLabelEdits[3],
       "CAM3",
       {form->InputButtons[2], form->GroupInputButtons[2]},
       "CAM3",
       "3"},
      {"output 16",
       form->OutputLabelEdits[15],
       form->GroupLabelEdits[0],
       "Mon 16",
       {form->OutputButtons[15], form->GroupOutputButtons[15]},
       "Mon 16",
       "16"},
      {"group 3",
       form->GroupLabelEdits[2],
       form->GroupLabelEdits[3],
       "Studio",
       {form->GroupExistCheckBoxes[2], form->GroupingRadioGroup->button(2)},
       "Group 3 (Studio)",
       "Group 3 (3)"},
      {"group 2, brackets and blanks as typed",
       form->GroupLabelEdits[1],
       form->GroupLabelEdits[2],
       "A (B)",
       {form->GroupExistCheckBoxes[1], form->GroupingRadioGroup->button(1)},
       "Group 2 (A (B))",
       "Group 2 (2)"},
      {"group 5, empty",
       form->GroupLabelEdits[4],
       form->GroupLabelEdits[5],
       "",
       {form->GroupExistCheckBoxes[4], form->GroupingRadioGroup->button(4)},
       "Group 5 ()",
       "Group 5 (5)"},
      {"preset 8",
       form->PresetLabelEdits[7],
       form->InputLabelEdits[0],
       "Night",
       {form->PresetButtons[7]},
       "Night",
       "8"},
      {"input 1, empty",
       form->InputLabelEdits[0],
       form->InputLabelEdits[1],
       "",
       {form->InputButtons[0], form->GroupInputButtons[0]},
       "",
       "1"},
      {"output 2, six characters",
       form->OutputLabelEdits[1],
       form->OutputLabelEdits[2],
       "ABCDEF",
       {form->OutputButtons[1], form->GroupOutputButtons[1]},
       "ABCDEF",
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ASSERT_TRUE(TypeInto(c.edit, c.typed));
    EXPECT_EQ(c.edit->text(), c.typed);
    // Still in the edit: the captions show the name they had.
    EXPECT_EQ(c.captions[0]->text(), c.before);
    PressEnter(c.edit);
    EXPECT_TRUE(c.next->hasFocus());
    for (QAbstractButton* caption : c.captions) EXPECT_EQ(caption->text(), c.caption);
  }
  EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 0);  // renaming chose no other group
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(LabelTest, ASeventhCharacterIsRefusedAndSixAreShownWhole) {
  ASSERT_TRUE(StartOnLabelingPage());
  TEdit* edit = form->PresetLabelEdits[0];
  ASSERT_TRUE(TypeInto(edit, "Sunset1"));
  EXPECT_EQ(edit->text(), "Sunset");
  form->PresetLabelEdits[1]->setFocus();  // leaving by a click elsewhere applies too
  EXPECT_EQ(form->PresetButtons[0]->text(), "Sunset");
  EXPECT_EQ(Sent(), Lines{});
}

// Names are kept in Windows-1252: what it holds is typed and shown as it
// is, a character it cannot hold is refused by the edit as the seventh is.
TEST_F(LabelTest, TheEditTakesOnlyCharactersOfTheNamesCodePage) {
  ASSERT_TRUE(StartOnLabelingPage());
  TEdit* edit = form->InputLabelEdits[4];
  ASSERT_TRUE(TypeInto(edit, QString::fromUtf8("Caf\u00e9\u20ac\u0100\u4e2d\U0001F600x")));
  EXPECT_EQ(edit->text(), QString::fromUtf8("Caf\u00e9\u20acx"));
  PressEnter(edit);
  EXPECT_EQ(form->InputButtons[4]->text(), QString::fromUtf8("Caf\u00e9\u20acx"));
  EXPECT_EQ(Sent(), Lines{});
}

// A paste goes in whole or not at all: one character that a name cannot
// hold refuses it, NUL (which would end the name in its file) as any other.
TEST_F(LabelTest, APasteWithACharacterANameCannotHoldIsRefusedWhole) {
  ASSERT_TRUE(StartOnLabelingPage());
  struct Case {
    const char* what;
    QString pasted;
    QString name;  // what the edit and its captions hold afterwards
  };
  const Case cases[] = {
      {"a NUL", QString::fromLatin1("a\0b", 3), "x"},
      {"a character outside the code page", QString::fromUtf8("a\u4e2db"), "x"},
      {"characters of the code page", QString::fromUtf8("a\u00e9\u20ac"), QString::fromUtf8("xa\u00e9\u20ac")},
  };
  TEdit* edit = form->OutputLabelEdits[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(TypeInto(edit, "x"));
    QGuiApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), c.name);
    PressEnter(edit);
    EXPECT_EQ(form->OutputButtons[2]->text(), c.name);
    EXPECT_EQ(form->GroupOutputButtons[2]->text(), c.name);
  }
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(LabelTest, EnterHandsTheFocusOnAcrossTheFourKindsAndAppliesEachName) {
  ASSERT_TRUE(StartOnLabelingPage());
  struct Step {
    TEdit* from;
    TEdit* to;
    QAbstractButton* caption;
    QString shown;
  };
  const Step steps[] = {
      {form->InputLabelEdits[15], form->OutputLabelEdits[0], form->GroupInputButtons[15], "In16x"},
      {form->OutputLabelEdits[15], form->GroupLabelEdits[0], form->OutputButtons[15], "Out16x"},
      {form->GroupLabelEdits[7], form->PresetLabelEdits[0], form->GroupExistCheckBoxes[7], "Group 8 (G8x)"},
      {form->PresetLabelEdits[7], form->InputLabelEdits[0], form->PresetButtons[7], "P8x"},
  };
  const QString typed[] = {"In16x", "Out16x", "G8x", "P8x"};
  for (size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(TypeInto(steps[k].from, typed[k]));
    PressEnter(steps[k].from);
    EXPECT_TRUE(steps[k].to->hasFocus());
    EXPECT_EQ(steps[k].caption->text(), steps[k].shown);
    EXPECT_EQ(steps[k].from->text(), typed[k]);  // Enter itself changes no text
  }
  EXPECT_EQ(GroupItem(7), "Group 8 (G8x)");
  EXPECT_EQ(Sent(), Lines{});
}

// On an 8 x 8 model the edits of inputs and outputs 9 to 16 are disabled:
// Enter in edit 8 goes on to the next edit that can take the focus, and the
// name is applied as anywhere else.
TEST_F(LabelTest, OnAnEightByEightModelEnterSkipsTheEditsTheModelLacks) {
  Prepare([](emu::SwitcherState& s) { s.modelCode = 10; });
  ASSERT_TRUE(StartOnLabelingPage());
  ASSERT_FALSE(form->InputLabelEdits[8]->isEnabled());
  ASSERT_TRUE(TypeInto(form->InputLabelEdits[7], "Cam8"));
  PressEnter(form->InputLabelEdits[7]);
  EXPECT_TRUE(form->OutputLabelEdits[0]->hasFocus());
  EXPECT_EQ(form->InputButtons[7]->text(), "Cam8");

  ASSERT_TRUE(TypeInto(form->OutputLabelEdits[7], "Mon8"));
  PressEnter(form->OutputLabelEdits[7]);
  EXPECT_TRUE(form->GroupLabelEdits[0]->hasFocus());
  EXPECT_EQ(form->GroupOutputButtons[7]->text(), "Mon8");

  // Round the chain: from the last preset back to input 1.
  form->PresetLabelEdits[7]->setFocus();
  PressEnter(form->PresetLabelEdits[7]);
  EXPECT_TRUE(form->InputLabelEdits[0]->hasFocus());
  EXPECT_EQ(Sent(), Lines{});
}

TEST_F(LabelTest, EachResetButtonTouchesOnlyItsOwnKind) {
  ASSERT_TRUE(StartOnLabelingPage());
  // Every name renamed and applied first: kind letter and number.
  const auto renameAll = [&] {
    for (int k = 0; k < 16; ++k) {
      form->InputLabelEdits[k]->setText(QStringLiteral("i%1").arg(k + 1));
      form->OutputLabelEdits[k]->setText(QStringLiteral("o%1").arg(k + 1));
    }
    for (int k = 0; k < 8; ++k) {
      form->GroupLabelEdits[k]->setText(QStringLiteral("g%1").arg(k + 1));
      form->PresetLabelEdits[k]->setText(QStringLiteral("p%1").arg(k + 1));
    }
    form->ApplyInputLabels();
    form->ApplyOutputLabels();
    form->ApplyGroupLabels();
    form->ApplyPresetLabels();
  };
  // What each kind's captions read, prefix "" for the reset numbers.
  const auto expectKind = [&](char kind, const QString& prefix) {
    SCOPED_TRACE(std::string(1, kind) + " with prefix '" + prefix.toStdString() + "'");
    const int count = kind == 'i' || kind == 'o' ? 16 : 8;
    for (int k = 0; k < count; ++k) {
      const QString name = prefix + QString::number(k + 1);
      switch (kind) {
        case 'i':
          EXPECT_EQ(form->InputLabelEdits[k]->text(), name);
          EXPECT_EQ(form->InputButtons[k]->text(), name);
          EXPECT_EQ(form->GroupInputButtons[k]->text(), name);
          break;
        case 'o':
          EXPECT_EQ(form->OutputLabelEdits[k]->text(), name);
          EXPECT_EQ(form->OutputButtons[k]->text(), name);
          EXPECT_EQ(form->GroupOutputButtons[k]->text(), name);
          break;
        case 'g':
          EXPECT_EQ(form->GroupLabelEdits[k]->text(), name);
          EXPECT_EQ(form->GroupExistCheckBoxes[k]->text(), QStringLiteral("Group %1 (%2)").arg(k + 1).arg(name));
          EXPECT_EQ(GroupItem(k), QStringLiteral("Group %1 (%2)").arg(k + 1).arg(name));
          break;
        case 'p':
          EXPECT_EQ(form->PresetLabelEdits[k]->text(), name);
          EXPECT_EQ(form->PresetButtons[k]->text(), name);
          break;
      }
    }
  };
  const struct {
    QPushButton* button;
    char kind;
  } resets[] = {{form->ResetInputLabelsButton, 'i'},
                {form->ResetOutputLabelsButton, 'o'},
                {form->ResetGroupLabelsButton, 'g'},
                {form->ResetPresetLabelsButton, 'p'}};
  const QByteArray labelsBefore(reinterpret_cast<const char*>(&form->ConfigRecord.Labels), sizeof(LabelRecord));
  form->GroupingRadioGroup->button(2)->click();  // group 3 chosen
  for (const auto& reset : resets) {
    SCOPED_TRACE(reset.button->text().toStdString());
    renameAll();
    QTest::mouseClick(reset.button, Qt::LeftButton);
    for (char kind : {'i', 'o', 'g', 'p'}) expectKind(kind, kind == reset.kind ? QString() : QString(kind));
    EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 2);
  }
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&form->ConfigRecord.Labels), sizeof(LabelRecord)), labelsBefore);
  EXPECT_EQ(Sent(), Lines{});
}
