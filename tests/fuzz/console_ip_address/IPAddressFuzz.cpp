// The console's reading of a typed IP address: the text in the address edit
// normalised as the Ethernet connect does it, and refused as the connect and
// the address change refuse it. Each of the four parts is read against the C
// library's reading of a decimal number; an address accepted and normalised
// reads back as the same address.
//
// Input: the text typed, as Latin-1.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "MatrixMainUnit.h"
#include "link/IPSave.h"

namespace {

const QString Above255 = QStringLiteral("IP Address segments cannot be > 255");
const QString NotAnAddress =
    QStringLiteral("IP Address must be four numbers separated by dots, not 0.0.0.0, such as 192.168.1.20");

// A part as strtol reads it, when that takes the whole part: a number of at
// least one digit after blanks and a sign. Too large a number reads as the
// largest, which is above 255 as it should be.
std::optional<long> PartValue(std::string_view part) {
  const std::string text(part);  // strtol stops at a NUL, so a part holding one is no number
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

IPAddressReading ExpectedReading(std::string_view text) {
  IPAddressReading reading;
  size_t start = 0;
  bool above255 = false;
  bool allZero = true;
  for (size_t k = 0; k < 4; ++k) {
    const size_t dot = k < 3 ? text.find('.', start) : text.size();
    if (dot == std::string_view::npos) return reading;
    const auto value = PartValue(text.substr(start, dot - start));
    if (!value || *value < 0) return reading;
    above255 = above255 || *value > 255;
    allZero = allZero && *value == 0;
    reading.parts[k] = static_cast<int32_t>(std::min(*value, 256L));
    start = dot + 1;
  }
  reading.verdict = above255  ? IPAddressVerdict::PartAbove255
                    : allZero ? IPAddressVerdict::NotAnAddress
                              : IPAddressVerdict::Accepted;
  return reading;
}

QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  // "IPSave.ini" goes to the working directory: one of the target's own, in
  // memory where there is such a file system, as each save syncs its file.
  const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  static QTemporaryDir folder(base + QStringLiteral("/vextral-fuzz-XXXXXX"));
  FUZZ_CHECK(folder.isValid());
  QDir::setCurrent(folder.path());
  MatrixForm = new TMatrixForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMatrixForm& form = *MatrixForm;
  form.IPAddrEdit->setText(QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QString typed = form.IPAddrEdit->text();
  const QByteArray bytes = typed.toLatin1();
  const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));

  const IPAddressReading reading = ReadIPAddress(text);
  const IPAddressReading expected = ExpectedReading(text);
  FUZZ_CHECK(reading.verdict == expected.verdict);
  const bool accepted = reading.verdict == IPAddressVerdict::Accepted;
  if (accepted) {
    FUZZ_CHECK(reading.parts == expected.parts);
    FUZZ_CHECK(std::all_of(reading.parts.begin(), reading.parts.end(), [](int32_t p) { return p >= 0 && p <= 255; }));
    FUZZ_CHECK(std::any_of(reading.parts.begin(), reading.parts.end(), [](int32_t p) { return p != 0; }));
  }

  // The Ethernet connect: saved as typed, then shown normalised or left as typed.
  Fuzz::QuietResponder& responder = Fuzz::Responder();
  const int boxes = responder.boxes;
  FUZZ_CHECK(form.NormaliseIPAddress() == accepted);
  FUZZ_CHECK(responder.boxes == boxes);
  FUZZ_CHECK(FileBytes(QStringLiteral("IPSave.ini")) == bytes + '\0');
  const QString shown = form.IPAddrEdit->text();
  if (accepted) {
    const QByteArray normal = shown.toLatin1();
    const IPAddressReading again =
        ReadIPAddress(std::string_view(normal.constData(), static_cast<size_t>(normal.size())));
    FUZZ_CHECK(again.verdict == IPAddressVerdict::Accepted && again.parts == reading.parts);
    FUZZ_CHECK(shown == QStringLiteral("%1.%2.%3.%4")
                            .arg(reading.parts[0])
                            .arg(reading.parts[1])
                            .arg(reading.parts[2])
                            .arg(reading.parts[3]));
  } else {
    FUZZ_CHECK(shown == typed);
  }

  // The refusal, as the connect and the address change tell it: one box, saying why.
  const auto parts = form.AcceptIPAddress(typed);
  FUZZ_CHECK(parts.has_value() == accepted);
  if (accepted) {
    FUZZ_CHECK(*parts == reading.parts && responder.boxes == boxes);
  } else {
    FUZZ_CHECK(responder.boxes == boxes + 1);
    FUZZ_CHECK(responder.lastText == (reading.verdict == IPAddressVerdict::PartAbove255 ? Above255 : NotAnAddress));
  }
  return 0;
}
