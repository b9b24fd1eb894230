// The configuration file of the File menu: the window's routes, grouping
// and names saved into it and restored from it.
#include <cstring>

#include "Application.h"
#include "ConfigRecords.h"
#include "Displayunit.h"
#include "FileStore.h"
#include "Groupingunit.h"
#include "Labelunit.h"
#include "MatrixMainUnit.h"

namespace {

// A configuration file must be exactly this size, 520 bytes as the record's asserts fix it;
// ReadConfigFile refuses any other length.
constexpr qsizetype ConfigFileSize = sizeof(ConfigFileRecord);

// Edit k of a family takes the name in slot k.
template <size_t Slots, size_t N>
void RestoreNames(const NameSlot (&nameSlots)[Slots], const std::array<TEdit*, N>& edits) {
  // A family with more edits than slots would read past the record, so this stops it at compile
  // time.
  static_assert(N <= Slots);
  for (size_t k = 0; k < N; ++k) edits[k]->setText(NameText(GetName(nameSlots[k])));
}

}  // namespace

void TMatrixForm::CollectLabels() {
  LabelRecord& labels = ConfigRecord.Labels;
  // Only slots below the loop bound are written; the others keep whatever ConfigRecord already
  // held from the last file read or save.
  const int inputs = LoopBound(NumInputs, MaxInputs);
  for (int i = 0; i < inputs; ++i) PutName(labels.InputNames[i], NameBytes(InputLabelEdits[i]->text()));
  const int outputs = LoopBound(NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) PutName(labels.OutputNames[o], NameBytes(OutputLabelEdits[o]->text()));
  for (int g = 0; g < MaxGroups; ++g) PutName(labels.GroupNames[g], NameBytes(GroupLabelEdits[g]->text()));
  for (int p = 0; p < MaxPresets; ++p) PutName(labels.PresetNames[p], NameBytes(PresetLabelEdits[p]->text()));
}

// A raw copy of sizeof Grouping bytes, so the record's grouping part must share the window's
// layout byte for byte.
void TMatrixForm::SaveGroupingToConfig() { std::memcpy(&ConfigRecord.Grouping, &Grouping, sizeof Grouping); }

void TMatrixForm::SaveRoutesToConfig() { std::memcpy(&ConfigRecord.Routes, &RouteTable, sizeof RouteTable); }

int32_t TMatrixForm::WriteConfigFile(const QString& fileName) {
  // The buffer starts zeroed at the record's size, so the file written is always exactly
  // ConfigFileSize bytes.
  QByteArray bytes(ConfigFileSize, '\0');
  std::memcpy(bytes.data(), &ConfigRecord, sizeof ConfigRecord);
  // Returns 1 only when saved; each failure shows its own box and returns 0.
  switch (FileStore::SaveWhole(fileName, bytes)) {
    case FileStore::SaveResult::Saved: return 1;
    case FileStore::SaveResult::CannotCreate:
      Dialogs::ShowMessage(
          QStringLiteral("Error! Unable to create Configuration file. Check if disk is write-protected"));
      break;
    case FileStore::SaveResult::CannotWrite:
      Dialogs::ShowMessage(QStringLiteral(
          "Error! Unable to write Configuration file. Check if disk is full. The file was left as it was."));
      break;
    case FileStore::SaveResult::LeftIncomplete:
      Dialogs::ShowMessage(QStringLiteral(
          "Error! Unable to write Configuration file. Check if disk is full. The file may be incomplete."));
      break;
  }
  return 0;
}

int32_t TMatrixForm::ReadConfigFile(const QString& fileName) {
  // One byte more than a record: a longer file shows itself.
  const std::optional<QByteArray> bytes = FileStore::ReadPlainFile(fileName, ConfigFileSize + 1);
  if (!bytes) {
    Dialogs::ShowMessage(QStringLiteral("Error! Unable to open Configuration file. Check if file exist?"));
    return 0;
  }
  // A longer file reads as 521 bytes and is refused here, as is a shorter one.
  if (bytes->size() != ConfigFileSize) {
    Dialogs::ShowMessage(QStringLiteral("Error! File corrupted. File size invalid."));
    return 0;
  }
  // Only a file of the right size overwrites ConfigRecord; a refused one leaves it as it was.
  std::memcpy(&ConfigRecord, bytes->constData(), sizeof ConfigRecord);
  return 1;
}

void TMatrixForm::RestoreLabels() {
  const LabelRecord& labels = ConfigRecord.Labels;
  // Each family's edits are filled before its Apply call, so that call works on the restored
  // names.
  RestoreNames(labels.InputNames, InputLabelEdits);
  ApplyInputLabels();
  RestoreNames(labels.OutputNames, OutputLabelEdits);
  ApplyOutputLabels();
  RestoreNames(labels.GroupNames, GroupLabelEdits);
  ApplyGroupLabels();
  RestoreNames(labels.PresetNames, PresetLabelEdits);
  ApplyPresetLabels();
}

void TMatrixForm::RestoreGroupingFromConfig() {
  std::memcpy(&Grouping, &ConfigRecord.Grouping, sizeof Grouping);
  // The first group is selected and the grouping controls enabled before the group is shown, so
  // the view follows the restored Grouping.
  GroupingRadioGroup->setItemIndex(0);
  GroupingInputPageControl->setEnabled(true);
  GroupingOutputPageControl->setEnabled(true);
  GroupingRemoveButton->setEnabled(true);
  ShowGroup(GroupingRadioGroup->itemIndex());
  ShowGroupExistence();
}

void TMatrixForm::RestoreRoutesFromConfig() {
  std::memcpy(&RouteTable, &ConfigRecord.Routes, sizeof RouteTable);
  const int outputs = LoopBound(NumOutputs, MaxOutputs);
  // Only outputs within the loop bound are redrawn with their restored routes.
  for (int o = 0; o < outputs; ++o) {
    ShowOutputVideoText(o);
    ShowOutputVideoColor(o);
  }
}

// ---- Handlers ----

void TMatrixForm::OpenConfigurationFile1Click() {
  const std::optional<QString> fileName = Dialogs::OpenFile(OpenConfigDialog);
  if (!fileName) return;
  Application::HourglassCursor();
  // Updating stays at 1 while labels, grouping and routes are restored, and is cleared before the
  // success box.
  if (ReadConfigFile(*fileName) == 1) {
    Updating = 1;
    RestoreLabels();
    RestoreGroupingFromConfig();
    RestoreRoutesFromConfig();
    Updating = 0;
    Dialogs::ShowMessage(QStringLiteral("File open successful. Vextral Command updated with settings from file."));
  }
  Application::ArrowCursor();
}

void TMatrixForm::SaveConfigurationtoFile1Click() {
  const std::optional<QString> fileName = Dialogs::SaveFile(SaveConfigDialog);
  if (!fileName) return;
  Application::HourglassCursor();
  // Labels, grouping and routes are gathered into ConfigRecord first; WriteConfigFile then writes
  // the whole record, and its result is not needed here because it reports its own failures.
  CollectLabels();
  SaveGroupingToConfig();
  SaveRoutesToConfig();
  WriteConfigFile(*fileName);
  Application::ArrowCursor();
}
