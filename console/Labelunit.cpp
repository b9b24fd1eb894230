// Names of inputs, outputs, groups and presets (the Labeling page).
#include "Labelunit.h"

#include <QRadioButton>
#include <QValidator>
#include <algorithm>
#include <array>

#include "MatrixMainUnit.h"
#include "TRadioGroup.h"

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a name character; -1 for one that a name cannot hold: one the
// code page lacks, or NUL, which would end the name in its slot.
int ByteOf(char16_t c) {
  // NUL is refused before the range test below, which would otherwise pass it through as byte 0.
  if (c == 0) return -1;
  // ASCII and 0xA0 to 0xFF map to the byte of the same number, e.g. U+00E9 gives 0xE9; characters
  // 0x80 to 0x9F fall through to the table, since in this code page those bytes hold other
  // characters.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  // A linear search of the 32 entries: the entry at position k gives byte 0x80 + k, and the first
  // matching entry wins.
  for (size_t k = 0; k < HighControls.size(); ++k)
    if (HighControls[k] == c) return static_cast<int>(0x80 + k);
  // Anything else, for example U+0100, is outside the code page.
  return -1;
}

// One instance is shared by every name edit through LimitNameEdits.
class NameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Never Intermediate: a keystroke or paste that would bring in a character outside the code page
  // is rejected whole, and the edit keeps its text. Empty text is Acceptable because IsNameText
  // passes it. The cursor position is not used.
  State validate(QString& input, int&) const override { return IsNameText(input) ? Acceptable : Invalid; }
};

// The edits in the order of the Enter chain.
std::array<TEdit*, MaxInputs + MaxOutputs + MaxGroups + MaxPresets> NameChain() {
  // Value-initialised, so a slot left uncopied would be null; the four copies fill exactly the
  // four family sizes that the array length adds up.
  std::array<TEdit*, MaxInputs + MaxOutputs + MaxGroups + MaxPresets> chain{};
  auto next = chain.begin();
  // Each copy returns the slot after its last element, which is where the next family starts:
  // inputs first, then outputs, groups and presets.
  next = std::copy(MatrixForm->InputLabelEdits.begin(), MatrixForm->InputLabelEdits.end(), next);
  next = std::copy(MatrixForm->OutputLabelEdits.begin(), MatrixForm->OutputLabelEdits.end(), next);
  next = std::copy(MatrixForm->GroupLabelEdits.begin(), MatrixForm->GroupLabelEdits.end(), next);
  std::copy(MatrixForm->PresetLabelEdits.begin(), MatrixForm->PresetLabelEdits.end(), next);
  // Rebuilt on each call from MatrixForm's families, so it only gives real edits after
  // CollectControlFamilies has filled them.
  return chain;
}

// Edit N of a family back to its number.
template <size_t N>
void ResetNames(const std::array<TEdit*, N>& edits) {
  // Edit k gets k + 1, e.g. the third edit gets "3"; the reset handlers then call the matching
  // Apply function to carry the texts to the captions.
  for (size_t k = 0; k < N; ++k) edits[k]->setText(QString::number(k + 1));
}

}  // namespace

// True exactly when ByteOf finds a byte, so NUL and any character outside the code page are
// refused.
bool IsNameCharacter(char16_t c) { return ByteOf(c) >= 0; }

// Checks the UTF-16 units one by one and stops at the first refused one; empty text counts as a
// name.
bool IsNameText(const QString& text) {
  for (QChar c : text)
    if (!IsNameCharacter(c.unicode())) return false;
  return true;
}

// One byte per UTF-16 unit, so the result is as long as text.size(); reserving that length avoids
// regrowth while appending.
QByteArray NameBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) {
    const int b = ByteOf(c.unicode());
    // Unlike the validator, this substitutes instead of refusing, so a NUL in the text becomes '?'
    // and cannot cut the name short.
    bytes.append(b < 0 ? '?' : static_cast<char>(b));
  }
  return bytes;
}

// The reverse direction: each byte gives exactly one character.
QString NameText(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char b : bytes) {
    const auto u = static_cast<uint8_t>(b);
    // The cast to uint8_t keeps bytes above 0x7F from going negative as char. Bytes 0x80 to 0x9F
    // index the table at u - 0x80, and every other byte becomes the Latin-1 character of that
    // number. A zero byte does not end the text here; it becomes U+0000.
    text.append(QChar(u >= 0x80 && u < 0xA0 ? HighControls[u - 0x80] : char16_t{u}));
  }
  return text;
}

void ShowInputName(int i) {
  // An index that IsInputIndex refuses is ignored.
  if (!IsInputIndex(i)) return;
  const QString name = MatrixForm->InputLabelEdits[i]->text();
  // The same name goes to the routing button and to the input's button on the Grouping page.
  MatrixForm->InputButtons[i]->setText(name);
  MatrixForm->GroupInputButtons[i]->setText(name);
}

void ShowOutputName(int o) {
  if (!IsOutputIndex(o)) return;
  const QString name = MatrixForm->OutputLabelEdits[o]->text();
  MatrixForm->OutputButtons[o]->setText(name);
  MatrixForm->GroupOutputButtons[o]->setText(name);
}

void ShowGroupName(int g) {
  if (!IsGroupIndex(g)) return;
  // For g = 2 and the edit text Cams, the caption is "Group 3 (Cams)": the number is g + 1 and the
  // name is the edit's text as it stands.
  const QString name = QStringLiteral("Group %1 (").arg(g + 1) + MatrixForm->GroupLabelEdits[g]->text() + ')';
  // The existence check box and the radio item carry the same caption.
  MatrixForm->GroupExistCheckBoxes[g]->setText(name);
  // The item's text only: the chosen item stays, no click runs.
  if (QRadioButton* item = MatrixForm->GroupingRadioGroup->button(g)) item->setText(name);
}

void ShowPresetName(int p) {
  // Only the preset button shows the name; a preset index outside the range does nothing.
  if (IsPresetIndex(p)) MatrixForm->PresetButtons[p]->setText(MatrixForm->PresetLabelEdits[p]->text());
}

void PassNameFocusOn(TEdit* edit, char key) {
  // Only Enter moves the focus; every other key leaves it where it is.
  if (key != '\r') return;
  const auto chain = NameChain();
  const auto at = std::find(chain.begin(), chain.end(), edit);
  // An edit that is not one of the name edits moves nothing.
  if (at == chain.end()) return;
  // An edit of an input or output the model lacks is disabled: the focus
  // goes on to the next one that can take it, so Enter always applies.
  const size_t from = static_cast<size_t>(at - chain.begin());
  // Steps once through every other edit, wrapping with the modulo, so from the last preset edit
  // one step reaches the first input edit. If none is enabled and visible, the focus stays where
  // it was.
  for (size_t step = 1; step < chain.size(); ++step) {
    TEdit* next = chain[(from + step) % chain.size()];
    if (next->isEnabled() && next->isVisible()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void LimitNameEdits() {
  // One validator serves all edits; as a child of MatrixForm it is owned by the window and deleted
  // with it.
  auto* validator = new NameValidator(MatrixForm);
  for (TEdit* edit : NameChain()) edit->setValidator(validator);
}

void TMatrixForm::ApplyInputLabels() {
  // Runs over all MaxInputs slots, not only NumInputs, so the captions of disabled inputs also
  // follow their edits.
  for (int i = 0; i < MaxInputs; ++i) ShowInputName(i);
}
void TMatrixForm::ApplyOutputLabels() {
  for (int o = 0; o < MaxOutputs; ++o) ShowOutputName(o);
}
void TMatrixForm::ApplyGroupLabels() {
  for (int g = 0; g < MaxGroups; ++g) ShowGroupName(g);
}
void TMatrixForm::ApplyPresetLabels() {
  for (int p = 0; p < MaxPresets; ++p) ShowPresetName(p);
}

// ---- Handlers ----

void TMatrixForm::ResetInputLabelsButtonClick() {
  // Texts first, then captions: the Apply step copies the fresh numbers to the buttons.
  ResetNames(InputLabelEdits);
  ApplyInputLabels();
}
void TMatrixForm::ResetOutputLabelsButtonClick() {
  ResetNames(OutputLabelEdits);
  ApplyOutputLabels();
}
void TMatrixForm::ResetGroupLabelsButtonClick() {
  ResetNames(GroupLabelEdits);
  ApplyGroupLabels();
}
void TMatrixForm::ResetPresetLabelsButtonClick() {
  ResetNames(PresetLabelEdits);
  ApplyPresetLabels();
}

// clang-format off
void TMatrixForm::InputLabelEdit1Exit() { ShowInputName(0); }
// Each exit handler passes index N - 1 for edit N, here 1 for edit 2.
void TMatrixForm::InputLabelEdit2Exit() { ShowInputName(1); }
void TMatrixForm::InputLabelEdit3Exit() { ShowInputName(2); }
void TMatrixForm::InputLabelEdit4Exit() { ShowInputName(3); }
void TMatrixForm::InputLabelEdit5Exit() { ShowInputName(4); }
void TMatrixForm::InputLabelEdit6Exit() { ShowInputName(5); }
void TMatrixForm::InputLabelEdit7Exit() { ShowInputName(6); }
void TMatrixForm::InputLabelEdit8Exit() { ShowInputName(7); }
void TMatrixForm::InputLabelEdit9Exit() { ShowInputName(8); }
void TMatrixForm::InputLabelEdit10Exit() { ShowInputName(9); }
void TMatrixForm::InputLabelEdit11Exit() { ShowInputName(10); }
void TMatrixForm::InputLabelEdit12Exit() { ShowInputName(11); }
void TMatrixForm::InputLabelEdit13Exit() { ShowInputName(12); }
void TMatrixForm::InputLabelEdit14Exit() { ShowInputName(13); }
void TMatrixForm::InputLabelEdit15Exit() { ShowInputName(14); }
void TMatrixForm::InputLabelEdit16Exit() { ShowInputName(15); }
// Each key handler passes its own edit, so that PassNameFocusOn can find its place in the chain.
void TMatrixForm::InputLabelEdit1KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[0], Key); }
void TMatrixForm::InputLabelEdit2KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[1], Key); }
void TMatrixForm::InputLabelEdit3KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[2], Key); }
void TMatrixForm::InputLabelEdit4KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[3], Key); }
void TMatrixForm::InputLabelEdit5KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[4], Key); }
void TMatrixForm::InputLabelEdit6KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[5], Key); }
void TMatrixForm::InputLabelEdit7KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[6], Key); }
void TMatrixForm::InputLabelEdit8KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[7], Key); }
void TMatrixForm::InputLabelEdit9KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[8], Key); }
void TMatrixForm::InputLabelEdit10KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[9], Key); }
void TMatrixForm::InputLabelEdit11KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[10], Key); }
void TMatrixForm::InputLabelEdit12KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[11], Key); }
void TMatrixForm::InputLabelEdit13KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[12], Key); }
void TMatrixForm::InputLabelEdit14KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[13], Key); }
void TMatrixForm::InputLabelEdit15KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[14], Key); }
void TMatrixForm::InputLabelEdit16KeyPress(char Key) { PassNameFocusOn(InputLabelEdits[15], Key); }
// Output edits: on exit, the name goes to the routing and grouping output buttons.
void TMatrixForm::OutputLabelEdit1Exit() { ShowOutputName(0); }
void TMatrixForm::OutputLabelEdit2Exit() { ShowOutputName(1); }
void TMatrixForm::OutputLabelEdit3Exit() { ShowOutputName(2); }
void TMatrixForm::OutputLabelEdit4Exit() { ShowOutputName(3); }
void TMatrixForm::OutputLabelEdit5Exit() { ShowOutputName(4); }
void TMatrixForm::OutputLabelEdit6Exit() { ShowOutputName(5); }
void TMatrixForm::OutputLabelEdit7Exit() { ShowOutputName(6); }
void TMatrixForm::OutputLabelEdit8Exit() { ShowOutputName(7); }
void TMatrixForm::OutputLabelEdit9Exit() { ShowOutputName(8); }
void TMatrixForm::OutputLabelEdit10Exit() { ShowOutputName(9); }
void TMatrixForm::OutputLabelEdit11Exit() { ShowOutputName(10); }
void TMatrixForm::OutputLabelEdit12Exit() { ShowOutputName(11); }
void TMatrixForm::OutputLabelEdit13Exit() { ShowOutputName(12); }
void TMatrixForm::OutputLabelEdit14Exit() { ShowOutputName(13); }
void TMatrixForm::OutputLabelEdit15Exit() { ShowOutputName(14); }
void TMatrixForm::OutputLabelEdit16Exit() { ShowOutputName(15); }
void TMatrixForm::OutputLabelEdit1KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[0], Key); }
void TMatrixForm::OutputLabelEdit2KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[1], Key); }
void TMatrixForm::OutputLabelEdit3KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[2], Key); }
void TMatrixForm::OutputLabelEdit4KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[3], Key); }
void TMatrixForm::OutputLabelEdit5KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[4], Key); }
void TMatrixForm::OutputLabelEdit6KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[5], Key); }
void TMatrixForm::OutputLabelEdit7KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[6], Key); }
void TMatrixForm::OutputLabelEdit8KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[7], Key); }
void TMatrixForm::OutputLabelEdit9KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[8], Key); }
void TMatrixForm::OutputLabelEdit10KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[9], Key); }
void TMatrixForm::OutputLabelEdit11KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[10], Key); }
void TMatrixForm::OutputLabelEdit12KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[11], Key); }
void TMatrixForm::OutputLabelEdit13KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[12], Key); }
void TMatrixForm::OutputLabelEdit14KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[13], Key); }
void TMatrixForm::OutputLabelEdit15KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[14], Key); }
// Enter here moves on to the first group edit when that edit can take the focus, because the chain
// runs from outputs on to groups.
void TMatrixForm::OutputLabelEdit16KeyPress(char Key) { PassNameFocusOn(OutputLabelEdits[15], Key); }
// Group edits fill both group captions through ShowGroupName.
void TMatrixForm::GroupLabelEdit1Exit() { ShowGroupName(0); }
void TMatrixForm::GroupLabelEdit2Exit() { ShowGroupName(1); }
void TMatrixForm::GroupLabelEdit3Exit() { ShowGroupName(2); }
void TMatrixForm::GroupLabelEdit4Exit() { ShowGroupName(3); }
void TMatrixForm::GroupLabelEdit5Exit() { ShowGroupName(4); }
void TMatrixForm::GroupLabelEdit6Exit() { ShowGroupName(5); }
void TMatrixForm::GroupLabelEdit7Exit() { ShowGroupName(6); }
void TMatrixForm::GroupLabelEdit8Exit() { ShowGroupName(7); }
void TMatrixForm::GroupLabelEdit1KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[0], Key); }
void TMatrixForm::GroupLabelEdit2KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[1], Key); }
void TMatrixForm::GroupLabelEdit3KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[2], Key); }
void TMatrixForm::GroupLabelEdit4KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[3], Key); }
void TMatrixForm::GroupLabelEdit5KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[4], Key); }
void TMatrixForm::GroupLabelEdit6KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[5], Key); }
void TMatrixForm::GroupLabelEdit7KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[6], Key); }
// After the last group edit, the chain continues with the preset edits.
void TMatrixForm::GroupLabelEdit8KeyPress(char Key) { PassNameFocusOn(GroupLabelEdits[7], Key); }
// Preset edits change only the preset buttons.
void TMatrixForm::PresetLabelEdit1Exit() { ShowPresetName(0); }
void TMatrixForm::PresetLabelEdit2Exit() { ShowPresetName(1); }
void TMatrixForm::PresetLabelEdit3Exit() { ShowPresetName(2); }
void TMatrixForm::PresetLabelEdit4Exit() { ShowPresetName(3); }
void TMatrixForm::PresetLabelEdit5Exit() { ShowPresetName(4); }
void TMatrixForm::PresetLabelEdit6Exit() { ShowPresetName(5); }
void TMatrixForm::PresetLabelEdit7Exit() { ShowPresetName(6); }
void TMatrixForm::PresetLabelEdit8Exit() { ShowPresetName(7); }
void TMatrixForm::PresetLabelEdit1KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[0], Key); }
void TMatrixForm::PresetLabelEdit2KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[1], Key); }
void TMatrixForm::PresetLabelEdit3KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[2], Key); }
void TMatrixForm::PresetLabelEdit4KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[3], Key); }
void TMatrixForm::PresetLabelEdit5KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[4], Key); }
void TMatrixForm::PresetLabelEdit6KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[5], Key); }
void TMatrixForm::PresetLabelEdit7KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[6], Key); }
// Enter in the last preset edit wraps round to the first input edit that can take the focus.
void TMatrixForm::PresetLabelEdit8KeyPress(char Key) { PassNameFocusOn(PresetLabelEdits[7], Key); }
// clang-format on
