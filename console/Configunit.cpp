#include "Configunit.h"

#include <cstring>

#include "MatrixMainUnit.h"

void PutName(NameSlot& slot, const QByteArray& name) {
  const size_t length = std::min<size_t>(static_cast<size_t>(name.size()), slot.size());
  std::memcpy(slot.data(), name.constData(), length);
  if (length < slot.size()) slot[length] = '\0';
}

QByteArray GetName(const NameSlot& slot) {
  const void* nul = std::memchr(slot.data(), '\0', slot.size());
  const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - slot.data()) : slot.size();
  return QByteArray(slot.data(), static_cast<qsizetype>(length));
}

void TMatrixForm::CollectLabels() {
  LabelRecord& labels = ConfigRecord.Labels;
  const int inputs = LoopBound(NumInputs, MaxInputs);
  for (int i = 0; i < inputs; ++i) PutName(labels.InputNames[i], InputLabelEdits[i]->text().toLatin1());
  const int outputs = LoopBound(NumOutputs, MaxOutputs);
  for (int o = 0; o < outputs; ++o) PutName(labels.OutputNames[o], OutputLabelEdits[o]->text().toLatin1());
  for (int g = 0; g < MaxGroups; ++g) PutName(labels.GroupNames[g], GroupLabelEdits[g]->text().toLatin1());
  for (int p = 0; p < MaxPresets; ++p) PutName(labels.PresetNames[p], PresetLabelEdits[p]->text().toLatin1());
}

// ---- Handlers (filled in with the configuration file) ----

void TMatrixForm::OpenConfigurationFile1Click() {}
void TMatrixForm::SaveConfigurationtoFile1Click() {}
