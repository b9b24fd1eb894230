// The main window as it starts, its pages, Exit and About.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <cstring>

#include "ByteCompare.h"
#include "LabelFit.h"
#include "MatrixFormFixture.h"
#include "TAdTerminal.h"
#include "TLMDAboutDlg.h"
#include "TTimer.h"
#include "TestResponder.h"

namespace {

// Picks a page as the operator does, by its tab.
void ChoosePage(TMatrixForm& form, QWidget* page) {
  // Going through the tab bar, as a click does, is what runs the window's page-change handling;
  // setActivePage does not, as a later test checks.
  form.MainPageControl->tabBar()->setCurrentIndex(form.MainPageControl->indexOf(page));
}

// The next control that Tab moves to (skipping dividers that take no focus).
QWidget* NextTabStop(QWidget* control) {
  // The walk starts at the control's successor and skips every widget whose focus policy lacks
  // TabFocus; if no other widget takes Tab, it comes round to the control itself and returns that.
  QWidget* next = control->nextInFocusChain();
  while (next != control && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// Names the control and its caption when the caption does not fit the
// room the control gives it or the control does not fit its parent; else
// empty.
QString CutCaption(QWidget* control) {
  // For controls that are neither labels nor buttons, text stays empty and room stays zero, so the
  // blank check below returns empty and only captioned labels and buttons are measured.
  QString text;
  int room = 0;
  const QFontMetrics metrics = control->fontMetrics();
  QStyle* style = control->style();
  // Word-wrapped labels can break their text over lines and picture labels draw no text, so a
  // one-line width comparison would misjudge them; both fall through to the button branch and are
  // skipped.
  if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap() && label->pixmap().isNull()) {
    text = label->text();
    // The margin is taken off both sides: a 100-pixel contents rect with a margin of 4 leaves 92
    // pixels of room.
    room = label->contentsRect().width() - 2 * label->margin();
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    // The room the style draws the caption in.
    QStyleOptionButton option;
    // initFrom copies the button's state, palette, font and rect, so subElementRect measures the
    // area the style would use for this very button.
    option.initFrom(button);
    option.text = button->text();
    // Check boxes and radio buttons draw their caption beside an indicator, so their contents rect
    // leaves it out; any other button gets the push-button contents area.
    const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                        : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                              : QStyle::SE_PushButtonContents;
    text = button->text();
    room = style->subElementRect(contents, &option, button).width();
  }
  // Mnemonic ampersands are not drawn, so they are removed before the width is measured.
  text.remove(QLatin1Char('&'));
  if (text.trimmed().isEmpty()) return {};
  const QString name = control->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\"");
  // When either the width or the height falls short, the result gives both the needed and the
  // given size, e.g. "SaveButton "Save" needs 40 x 16, has 32 x 20"; the parent check below runs
  // only when the text fits.
  if (metrics.horizontalAdvance(text) > room || metrics.height() > control->height())
    return name + QStringLiteral(" needs ") + QString::number(metrics.horizontalAdvance(text)) + QStringLiteral(" x ") +
           QString::number(metrics.height()) + QStringLiteral(", has ") + QString::number(room) +
           QStringLiteral(" x ") + QString::number(control->height());
  // geometry is in the parent's coordinates and the parent's rect starts at 0,0, so a control
  // reaching even one pixel past any edge of its parent is reported.
  if (QWidget* parent = control->parentWidget(); parent && !parent->rect().contains(control->geometry()))
    return name + QStringLiteral(" lies outside its parent ") + parent->objectName();
  return {};
}

::testing::AssertionResult SameBytes(const auto& a, const auto& b) {
  // The records are compared byte for byte, padding included, so both sides must have the same
  // size; a mismatched pair fails to compile.
  static_assert(sizeof a == sizeof b);
  // The buffers start uninitialized because each memcpy below fills every byte.
  QByteArray left(sizeof a, Qt::Uninitialized), right(sizeof b, Qt::Uninitialized);
  std::memcpy(left.data(), &a, sizeof a);
  std::memcpy(right.data(), &b, sizeof b);
  return EqualBytes("the record", "the one expected", left, right);
}

}  // namespace

// The window sets the global MatrixForm while it is constructed, before any show.
TEST_F(MatrixFormTest, StartsWithTheDesignTimeWindowAndEmptyState) {
  EXPECT_EQ(MatrixForm, form.get());
  EXPECT_EQ(form->windowTitle(), "Delvo Quorin, LLC :- VX Control SDI (8 x 8)");
  EXPECT_EQ(form->Busy, 0);
  EXPECT_EQ(form->Updating, 0);
  EXPECT_EQ(form->SerialPortOpen, 0);
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_EQ(form->EthernetConnecting, 0);
  // Sixteen inputs and outputs at start, although the title names an 8 x 8 model; the test pins
  // both as designed.
  EXPECT_EQ(form->NumInputs, 16);
  EXPECT_EQ(form->NumOutputs, 16);
  EXPECT_EQ(form->SelectedOutput, 252);
  EXPECT_EQ(form->SelectedPreset, 252);
  EXPECT_EQ(form->PresetRecallPending, 0);

  // A value-initialized record is zero throughout, padding included, so SameBytes proves every
  // byte of MatrixInfo is zero.
  const MatrixInfoRecord zeroInfo{};
  EXPECT_TRUE(SameBytes(form->MatrixInfo, zeroInfo));
  EXPECT_TRUE(SameBytes(form->RouteTable, UnroutedRoutes()));
  // Filling with NoneIndex gives the table every output with no committed input; this table is
  // compared by value, not bytes.
  CommittedInputTable none;
  none.fill(NoneIndex);
  EXPECT_EQ(form->CommittedInput, none);
  EXPECT_EQ(form->ReclockerOn, OutputFlags{});
  EXPECT_EQ(form->SavedReclockerOn, OutputFlags{});
  EXPECT_EQ(form->SavedTaken, OutputFlags{});
  EXPECT_TRUE(SameBytes(form->Grouping, EmptyGrouping()));
  const GroupingRecord zeroGrouping{};
  EXPECT_TRUE(SameBytes(form->SavedGrouping, zeroGrouping));
  // Every slot up to MaxPresets is checked, whatever the number of preset buttons on the page.
  for (int p = 0; p < MaxPresets; ++p) {
    EXPECT_EQ(form->Presets[p].Used, 0);
    EXPECT_EQ(form->Presets[p].Current, 0);
    EXPECT_EQ(form->Presets[p].ReclockerMask, 0);
    EXPECT_TRUE(SameBytes(form->Presets[p].Routes, UnroutedRoutes()));
    EXPECT_TRUE(SameBytes(form->PresetGrouping[p], EmptyGrouping()));
  }
}

TEST_F(MatrixFormTest, ConfigRecordHoldsTheDesignTimeNamesAndZeros) {
  const LabelRecord& labels = form->ConfigRecord.Labels;
  // Input and output names run "1" to "16", group and preset names "1" to "8"; GetName reads a
  // stored name as bytes.
  for (int n = 1; n <= 16; ++n) {
    EXPECT_EQ(GetName(labels.InputNames[n - 1]), QByteArray::number(n));
    EXPECT_EQ(GetName(labels.OutputNames[n - 1]), QByteArray::number(n));
  }
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(GetName(labels.GroupNames[n - 1]), QByteArray::number(n));
    EXPECT_EQ(GetName(labels.PresetNames[n - 1]), QByteArray::number(n));
  }
  // Everything outside the names is still zero, spare slots included.
  ConfigFileRecord expected{};
  // Copying the labels into a zeroed record makes the byte comparison prove that every field other
  // than the labels is zero.
  expected.Labels = labels;
  EXPECT_TRUE(SameBytes(form->ConfigRecord, expected));
  // Slots 17 and 9 lie just past the design-time names and read back empty.
  EXPECT_EQ(GetName(labels.InputNames[16]), "");
  EXPECT_EQ(GetName(labels.GroupNames[8]), "");
}

TEST_F(MatrixFormTest, VideoSwitchingPageStartsPlain) {
  EXPECT_EQ(form->MainPageControl->activePage(), form->ControlTabSheet);
  // SCOPED_TRACE tags each failure with the 1-based button number.
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_TRUE(form->OutputButtons[k]->isEnabled());
    EXPECT_EQ(form->OutputButtons[k]->color(), clBtnFace);
    EXPECT_EQ(form->OutputButtons[k]->text(), QString::number(k + 1));
    EXPECT_TRUE(form->InputButtons[k]->isEnabled());
    EXPECT_EQ(form->InputButtons[k]->color(), clBtnFace);
    EXPECT_EQ(form->InputButtons[k]->text(), QString::number(k + 1));
    EXPECT_EQ(form->VideoLabels[k]->text(), "--");
    // Checked as designed, although every reclocker is off in the state.
    EXPECT_TRUE(form->ReclockerCheckBoxes[k]->isChecked());
    EXPECT_EQ(form->ReclockerCheckBoxes[k]->text(), "Enable");
  }
  EXPECT_EQ(form->TakeButton->text(), "Take");
  EXPECT_EQ(form->CancelTakeButton->text(), "Cancel");
  EXPECT_EQ(form->ClearAllRoutingButton->text(), "Clear All Routing");
  EXPECT_EQ(form->UpdateStatus->text(), "Read from Vextral");
  EXPECT_FALSE(form->ApdStatusLight1->lit());
}

TEST_F(MatrixFormTest, PagesAndPresetBoxStartAsDesigned) {
  const QStringList pages{"Video Switching", "Labeling", "Grouping", "Sequencing", "Setup", "About"};
  // Asserting the count stops the test before the loop reads tabs that do not exist.
  ASSERT_EQ(form->MainPageControl->count(), pages.size());
  for (int k = 0; k < pages.size(); ++k) EXPECT_EQ(form->MainPageControl->tabText(k), pages[k]);

  EXPECT_TRUE(form->PresetsSaveButton->isEnabled());
  EXPECT_TRUE(form->PresetsRecallButton->isEnabled());
  EXPECT_FALSE(form->PresetSaveCancelButton->isEnabled());
  EXPECT_FALSE(form->PresetRecallCancelButton->isEnabled());
  EXPECT_FALSE(form->PresetRecallConfirmButton->isEnabled());
  // The preset buttons stay hidden until Save or Recall is pressed.
  EXPECT_TRUE(form->PresetsPageControl->isHidden());
  EXPECT_EQ(form->PresetsPageControl->tabText(0), "1 - 8");
  for (int p = 0; p < 8; ++p) {
    EXPECT_TRUE(form->PresetButtons[p]->isEnabled());
    EXPECT_EQ(form->PresetButtons[p]->text(), QString::number(p + 1));
  }

  // Grouping page: group 1 chosen, no group exists, every button usable.
  EXPECT_EQ(form->GroupingRadioGroup->items(),
            QStringList({"Group 1 (1)", "Group 2 (2)", "Group 3 (3)", "Group 4 (4)", "Group 5 (5)", "Group 6 (6)",
                         "Group 7 (7)", "Group 8 (8)"}));
  // Index 0 is the first item, Group 1.
  EXPECT_EQ(form->GroupingRadioGroup->itemIndex(), 0);
  EXPECT_FALSE(form->GroupBox21->isEnabled());
  for (int g = 0; g < 8; ++g) {
    EXPECT_FALSE(form->GroupExistCheckBoxes[g]->isChecked());
    EXPECT_EQ(form->GroupExistCheckBoxes[g]->text(), QStringLiteral("Group %1 (%1)").arg(g + 1));
  }
  for (int k = 0; k < 16; ++k) {
    EXPECT_TRUE(form->GroupInputButtons[k]->isEnabled());
    EXPECT_TRUE(form->GroupOutputButtons[k]->isEnabled());
    EXPECT_EQ(form->GroupInputButtons[k]->color(), clBtnFace);
    EXPECT_EQ(form->GroupOutputButtons[k]->color(), clBtnFace);
  }
  EXPECT_TRUE(form->OutputFirstLabel->isHidden());
  EXPECT_EQ(form->OutputFirstLabel->color(), clAqua);

  // Setup page.
  EXPECT_EQ(form->SerialModeRadioGroup->items(), QStringList({"RS-232", "Ethernet"}));
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_EQ(form->IPAddrEdit->text(), "");
  EXPECT_FALSE(form->FrontPanelLockCheckBox->isChecked());
  EXPECT_EQ(form->GroupBox2->title(), "Vertical Switching  ");

  // About page.
  EXPECT_EQ(form->Version1Label->text(), "1.01");
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "N/A");
  EXPECT_EQ(form->ComNumberLabel->text(), "None");
  EXPECT_FALSE(form->AboutPicture->pixmap().isNull());
  EXPECT_EQ(form->AdTerminal1->rows(), 15);
  EXPECT_EQ(form->AdTerminal1->color(), QColor(0, 0, 0));
  EXPECT_EQ(form->AdTerminal1->height(), form->AdTerminal1->sizeHint().height());  // all 15 rows in view
  // The terminal's bottom edge must not reach into the RS-232 box below it.
  EXPECT_LE(form->AdTerminal1->geometry().bottom(), form->Rs232GroupBox->geometry().top());
}

// Typed into, each editor keeps as many characters as its record holds;
// a step row's edits take nothing until its row is enabled.
TEST_F(MatrixFormTest, EditorsKeepAsManyTypedCharactersAsTheirRecordsHold) {
  // The window must be shown so the editors accept typed keys; the connect question is answered No
  // inside the helper.
  ASSERT_TRUE(ShowWithoutConnecting());
  // Typed over the edit's whole text.
  const auto typed = [](TEdit* edit, const QString& text) {
    // Selecting all first makes the keys replace the text rather than add to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit->text();
  };
  ChoosePage(*form, form->LabelTabSheet);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(form->InputLabelEdits[k]->text(), QString::number(k + 1));
    EXPECT_EQ(form->InputLabelCaptions[k]->text(), QStringLiteral("Input %1").arg(k + 1));
    EXPECT_EQ(form->OutputLabelCaptions[k]->text(), QStringLiteral("Output %1").arg(k + 1));
    // Seven characters are typed and six kept, so each label editor holds six.
    EXPECT_EQ(typed(form->InputLabelEdits[k], "Camera7"), "Camera");
    EXPECT_EQ(typed(form->OutputLabelEdits[k], "Screen7"), "Screen");
  }
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(typed(form->GroupLabelEdits[k], "Studio7"), "Studio");
    EXPECT_EQ(typed(form->PresetLabelEdits[k], "Sunset1"), "Sunset");
  }
  ChoosePage(*form, form->SequencingTabSheet);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(form->PresetSeqLabels[k]->text(), QStringLiteral("Seq %1").arg(k + 1));
    EXPECT_FALSE(form->PresetSeqEnableCheckBoxes[k]->isChecked());
    // Before the row is enabled the typing changes nothing: the sequence edit keeps its row number
    // and the delay edit keeps "3".
    EXPECT_EQ(typed(form->PresetSeqEdits[k], "5"), QString::number(k + 1));
    EXPECT_EQ(typed(form->PresetDelayEdits[k], "5"), "3");
    // One click turns the row's enable on, since every box starts unchecked.
    form->PresetSeqEnableCheckBoxes[k]->click();
    // Once enabled, "055" keeps two characters and "99999" keeps four.
    EXPECT_EQ(typed(form->PresetSeqEdits[k], "055"), "05");
    EXPECT_EQ(typed(form->PresetDelayEdits[k], "99999"), "9999");
  }
  // None of the typing raised a message box.
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  // The Labeling page's tab order: names, then the first three Reset
  // buttons, the preset names and their Reset button.
  const std::vector<QWidget*> order{
      form->InputLabelEdit16, form->OutputLabelEdit1,       form->OutputLabelEdit16,       form->GroupLabelEdit1,
      form->GroupLabelEdit8,  form->ResetInputLabelsButton, form->ResetOutputLabelsButton, form->ResetGroupLabelsButton,
      form->PresetLabelEdit1, form->PresetLabelEdit8,       form->ResetPresetLabelsButton};
  // Only neighbours in the list are checked, and the three skipped pairs have the rest of their
  // family between them in the chain, e.g. OutputLabelEdit1 to OutputLabelEdit16.
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    if (k == 1 || k == 3 || k == 8) continue;  // within a family
    EXPECT_EQ(NextTabStop(order[k]), order[k + 1]) << order[k]->objectName().toStdString();
  }
}

TEST_F(MatrixFormTest, MenusAndComponentsStartAsDesigned) {
  // Of the four port items only COM1 starts checked.
  EXPECT_TRUE(form->COM11->isChecked());
  for (QAction* item : {form->COM21, form->COM31, form->COM41}) EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(form->SettingsAdvusersonly1->menuAction()->isEnabled());
  EXPECT_TRUE(form->Default1->isChecked());
  EXPECT_TRUE(form->None1->isChecked());
  EXPECT_FALSE(form->ReadfromVextrals1->isEnabled());
  EXPECT_TRUE(form->SearchForVextral1->isEnabled());
  EXPECT_TRUE(form->DisconnectSerialCommunication1->isEnabled());
  EXPECT_EQ(form->SearchForVextral1->text(), "Connect to Vextral SDI");
  EXPECT_EQ(form->Search1->title(), "Serial Port");

  // Both timers are set up but idle at start: 9000 ms and 500 ms.
  EXPECT_EQ(form->Timer1->interval(), 9000);
  EXPECT_FALSE(form->Timer1->enabled());
  EXPECT_EQ(form->PresetSeqTimer->interval(), 500);
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
}

TEST_F(MatrixFormTest, ClientAreaIs735By529) {
  ASSERT_TRUE(ShowWithoutConnecting());
  EXPECT_EQ(form->width(), 735);
  EXPECT_EQ(form->centralWidget()->width(), 735);
  // The 529-pixel client height is shared between the central widget and the status bar.
  EXPECT_EQ(form->centralWidget()->height() + form->MainStatusBar->height(), 529);
  EXPECT_EQ(form->MainPageControl->geometry(), form->centralWidget()->rect());
}

TEST_F(MatrixFormTest, PageChangeShowsThePresetBoxOnlyBesideRoutingAndSequencing) {
  ASSERT_TRUE(ShowWithoutConnecting());
  // After show the Video Switching page is current, so the preset box shows.
  EXPECT_TRUE(form->PresetsGroupBox->isVisible());
  ChoosePage(*form, form->LabelTabSheet);
  EXPECT_FALSE(form->PresetsGroupBox->isVisible());
  ChoosePage(*form, form->SequencingTabSheet);
  EXPECT_TRUE(form->PresetsGroupBox->isVisible());
  for (QWidget* page : {form->GroupingTabSheet, form->SetupTabSheet, form->AboutTabSheet}) {
    // Each page is reached from Sequencing, where the box shows, so a hidden box proves that this
    // change hid it.
    ChoosePage(*form, form->SequencingTabSheet);
    ChoosePage(*form, page);
    EXPECT_FALSE(form->PresetsGroupBox->isVisible()) << page->objectName().toStdString();
  }
  ChoosePage(*form, form->ControlTabSheet);
  EXPECT_TRUE(form->PresetsGroupBox->isVisible());

  // Choosing the page from code raises no page change.
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  // The Setup page is active, yet the box keeps the visibility it had on the routing page.
  EXPECT_TRUE(form->PresetsGroupBox->isVisible());
}

TEST_F(MatrixFormTest, ExitAsksAndNoKeepsTheProgramAndItsState) {
  ASSERT_TRUE(ShowWithoutConnecting());
  // Output 3 gets a pending route to input 5 and a selection, and the copy lets the No answer be
  // checked byte for byte.
  form->RouteTable[2] = {4, 0};
  form->SelectedOutput = 2;
  const RouteTableRecord routes = form->RouteTable;
  // The responder gives this answer to the next box the window shows.
  TestResponder::instance().answerNext(Dialogs::Answer::No);
  form->Exit1->trigger();

  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Delvo Quorin - VX Control :Confirm Exit");
  EXPECT_EQ(boxes[0].text, "Are you sure you want to exit this application?");
  EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::YesNo);
  EXPECT_EQ(boxes[0].icon, Dialogs::Icon::None);
  EXPECT_EQ(boxes[0].owner, form.get());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(SameBytes(form->RouteTable, routes));
  EXPECT_EQ(form->SelectedOutput, 2);
  EXPECT_EQ(MatrixForm, form.get());
  // No end was recorded through the handler installed in SetUp.
  EXPECT_TRUE(endRequests.empty());
}

TEST_F(MatrixFormTest, ExitWithYesClosesTheWindow) {
  ASSERT_TRUE(ShowWithoutConnecting());
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  form->Exit1->trigger();
  EXPECT_EQ(TestResponder::instance().takeBoxes().size(), 1u);
  EXPECT_FALSE(form->isVisible());
  // The Yes ends the program with code 0, which SetUp's handler records instead of carrying out.
  EXPECT_EQ(endRequests, std::vector<int>{0});
}

TEST_F(MatrixFormTest, AboutShowsTheDialogOverTheWindow) {
  // The window is never shown here, yet the About dialog still names it as owner.
  form->About1->trigger();
  const auto abouts = TestResponder::instance().takeAbouts();
  ASSERT_EQ(abouts.size(), 1u);
  EXPECT_EQ(abouts[0].title, "About VX Control SDI");
  // The name has two entries and only the second is checked.
  ASSERT_EQ(abouts[0].appName.size(), 2);
  EXPECT_EQ(abouts[0].appName[1], "Vextral Control SDI");
  EXPECT_EQ(abouts[0].nameSize, 19);
  EXPECT_EQ(abouts[0].description, "Minimum resolution required is 1024x768.");
  EXPECT_EQ(abouts[0].version, "Version 1.01");
  EXPECT_EQ(abouts[0].owner, form.get());
}

TEST_F(MatrixFormTest, ProgressWindowStartsHiddenWithItsTexts) {
  EXPECT_FALSE(info->isVisible());
  EXPECT_EQ(info->windowTitle(), "Delvo Quorin - VX SDI Info");
  EXPECT_EQ(info->size(), QSize(512, 41));
  EXPECT_EQ(info->InfoLabel->text(), "Auto Color Balance in progress. Please wait....");
  EXPECT_EQ(info->InfoProgressLabel->text(), "");
  // The progress window stays above the main window.
  EXPECT_TRUE(info->windowFlags() & Qt::WindowStaysOnTopHint);
  info->show();
  EXPECT_TRUE(info->isVisible());
}

// Each page as the operator sees it: every caption on it shows whole, in
// fonts that Linux has for the ones the form names. A picture of each page
// is kept in the build tree for a person to look at.
TEST_F(MatrixFormTest, EveryCaptionOnEveryPageShowsWhole) {
  ASSERT_TRUE(ShowWithoutConnecting());
  // SCREENSHOT_DIR comes from the build; mkpath also succeeds when the folder already exists.
  ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
  for (int k = 0; k < form->MainPageControl->count(); ++k) {
    QWidget* page = form->MainPageControl->widget(k);
    ChoosePage(*form, page);
    // Asserting the page before measuring keeps one failed switch from reporting every control of
    // the wrong page.
    ASSERT_EQ(form->MainPageControl->currentWidget(), page);
    // findChildren returns the controls of every page, so the visibility check leaves only the
    // current page's controls and those always shown.
    for (QWidget* control : form->findChildren<QWidget*>()) {
      if (!control->isVisible()) continue;
      const QString cut = CutCaption(control);
      EXPECT_TRUE(cut.isEmpty()) << page->objectName().toStdString() << ": " << cut.toStdString();
    }
    // Pages are numbered from 1 and named by object name, e.g. "MatrixForm-1-ControlTabSheet.png".
    const QString name = QStringLiteral(SCREENSHOT_DIR "/MatrixForm-%1-%2.png").arg(k + 1).arg(page->objectName());
    form->grab().save(name);
  }
  // Shown first so the grab below pictures the window as the operator sees it.
  info->show();
  for (QLabel* label : info->findChildren<QLabel*>()) EXPECT_EQ(CutCaption(label), QString());
  info->grab().save(QStringLiteral(SCREENSHOT_DIR "/InfoForm.png"));
}

TEST_F(MatrixFormTest, NoLabelOfEitherWindowCutsItsText) {
  // An empty list means no label of the window has its text cut.
  EXPECT_EQ(ClippedLabels(form.get()), std::vector<std::string>{});
  EXPECT_EQ(ClippedLabels(info.get()), std::vector<std::string>{});
}
