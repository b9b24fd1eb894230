// The console's configuration file: bytes opened from the File menu as a
// configuration file and saved straight back. A file of 520 bytes is taken
// as it stands, its routes, grouping and names reach the window, and the
// save gives back the same 520 bytes (reserved bytes, spare slots and what
// follows a name's NUL included); a file of any other size is refused and
// changes nothing.
//
// Input: the model (bit 0: 8 x 8, else 16 x 16), then the file's bytes.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "ConfigRecords.h"
#include "FuzzSupport.h"
#include "Labelunit.h"
#include "MatrixMainUnit.h"

namespace {

QTemporaryDir* Folder = nullptr;

QByteArray BytesOf(const ConfigFileRecord& record) {
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names of a family in its edits, as the save collects them.
template <size_t Slots, size_t N>
bool EditsHoldNames(const NameSlot (&nameSlots)[Slots], const std::array<TEdit*, N>& edits, size_t count) {
  for (size_t k = 0; k < count; ++k)
    if (NameBytes(edits[k]->text()) != GetName(nameSlots[k])) return false;
  return true;
}

bool WindowHoldsRecord(const TMatrixForm& form, const ConfigFileRecord& record, size_t inputs, size_t outputs) {
  const LabelRecord& names = record.Labels;
  return std::memcmp(&form.RouteTable, &record.Routes, sizeof record.Routes) == 0 &&
         std::memcmp(&form.Grouping, &record.Grouping, sizeof record.Grouping) == 0 &&
         EditsHoldNames(names.InputNames, form.InputLabelEdits, inputs) &&
         EditsHoldNames(names.OutputNames, form.OutputLabelEdits, outputs) &&
         EditsHoldNames(names.GroupNames, form.GroupLabelEdits, MaxGroups) &&
         EditsHoldNames(names.PresetNames, form.PresetLabelEdits, MaxPresets);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  Folder = new QTemporaryDir;
  FUZZ_CHECK(Folder->isValid());
  MatrixForm = new TMatrixForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  TMatrixForm& form = *MatrixForm;
  const int16_t count = (in.Byte() & 1) ? 8 : 16;
  form.NumInputs = count;
  form.NumOutputs = count;
  const auto content = in.Rest();
  const QByteArray file(reinterpret_cast<const char*>(content.data()), static_cast<qsizetype>(content.size()));
  const QString opened = Folder->filePath(QStringLiteral("opened.cfg"));
  const QString saved = Folder->filePath(QStringLiteral("saved.cfg"));
  {
    QFile out(opened);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(out.write(file) == file.size());
  }
  QFile::remove(saved);

  Fuzz::QuietResponder& responder = Fuzz::Responder();
  const QByteArray before = BytesOf(form.ConfigRecord);
  const int boxes = responder.boxes;
  responder.fileName = opened;
  form.OpenConfigurationFile1->trigger();
  FUZZ_CHECK(responder.boxes == boxes + 1);
  FUZZ_CHECK(form.Updating == 0);
  if (file.size() == static_cast<qsizetype>(sizeof(ConfigFileRecord))) {
    FUZZ_CHECK(responder.lastText ==
               QStringLiteral("File open successful. Vextral Command updated with settings from file."));
    FUZZ_CHECK(BytesOf(form.ConfigRecord) == file);
    // An open fills all sixteen input and output edits, whatever the model.
    FUZZ_CHECK(WindowHoldsRecord(form, form.ConfigRecord, MaxInputs, MaxOutputs));
  } else {
    FUZZ_CHECK(responder.lastText == QStringLiteral("Error! File corrupted. File size invalid."));
    FUZZ_CHECK(BytesOf(form.ConfigRecord) == before);
  }

  responder.fileName = saved;
  form.SaveConfigurationtoFile1->trigger();
  responder.fileName.clear();
  FUZZ_CHECK(responder.boxes == boxes + 1);
  const QByteArray written = FileBytes(saved);
  FUZZ_CHECK(written == BytesOf(form.ConfigRecord));
  const size_t models = static_cast<size_t>(count);
  FUZZ_CHECK(WindowHoldsRecord(form, form.ConfigRecord, models, models));
  if (file.size() == static_cast<qsizetype>(sizeof(ConfigFileRecord))) FUZZ_CHECK(written == file);
  return 0;
}
