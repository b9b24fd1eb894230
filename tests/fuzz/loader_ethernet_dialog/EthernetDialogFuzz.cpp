// The loader's Ethernet dialog: opened from the main window's menu, its four
// address fields and its port field typed into key by key, and its Connect
// button clicked, with a unit (FarUnit.h) that accepts, refuses or does not
// answer. Nothing is dialled: the program holds no socket that could reach
// anything, whatever address the fields make.
//
// Whatever the fields hold: a port field that holds no port starts nothing
// and says so in one box; fields that make no address, when a field holds no
// decimal part from 0 to 255, dial nothing either and end in one box at
// once; otherwise each connect started is given the port and the dotted IPv4
// address of the four parts. The attempt ends connected
// with the dialog gone, or not connected with one box and the dialog ready
// for the next; after a disconnect from the menu the dialog opens again.
//
// Input: the unit's answer (the first byte modulo 3: 0 accepts, 1 refuses,
// 2 does not answer), then the texts typed into the four address fields and
// the port field, each ended by a line feed (a missing one is typed empty).
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <array>
#include <optional>

#include "ClientSocketUnit.h"
#include "Clock.h"
#include "FarUnit.h"
#include "FuzzSupport.h"
#include "MainUnit.h"
#include "Progress.h"
#include "TClientSocket.h"
#include "ui_ClientSocketForm.h"
#include "ui_RomcasterForm.h"

namespace {

// The value a text of decimal digits stands for, up to max; a leading "+"
// too where it may have one.
std::optional<int> Decimal(const QString& text, int max, bool mayBeSigned = false) {
  static const QRegularExpression digits(QRegularExpression::anchoredPattern(u"0*([0-9]{1,5})"));
  static const QRegularExpression signedDigits(QRegularExpression::anchoredPattern(u"\\+?0*([0-9]{1,5})"));
  const QRegularExpressionMatch match = (mayBeSigned ? signedDigits : digits).match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int value = match.captured(1).toInt();
  return value <= max ? std::optional<int>(value) : std::nullopt;
}

// The address the four fields make, or none.
QString AddressOf(const std::array<QLineEdit*, 4>& fields) {
  QStringList parts;
  for (const QLineEdit* field : fields) {
    const std::optional<int> part = Decimal(field->text(), 255);
    if (!part) return {};
    parts << QString::number(*part);
  }
  return parts.join(u'.');
}

std::optional<int> PortOf(const QString& text) {
  const std::optional<int> port = Decimal(text, 65535, true);
  return port != 0 ? port : std::nullopt;
}

// The key that types a character, as a keyboard gives it.
Qt::Key KeyOf(uint8_t c) {
  switch (c) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 127: return Qt::Key_Delete;
    default: break;
  }
  if (c < 32 || (c >= 128 && c < 160)) return Qt::Key_unknown;
  const char16_t upper = QChar(c).toUpper().unicode();
  return static_cast<Qt::Key>(upper <= 255 ? upper : c);
}

// Each character typed, with its key and its text (Latin-1), into the field emptied first.
void Type(QLineEdit* field, std::span<const uint8_t> text) {
  field->clear();
  for (const uint8_t c : text) QTest::sendKeyEvent(QTest::Click, field, KeyOf(c), QString(QChar(c)), Qt::NoModifier);
}

// The five texts, each ended by a line feed; those past the input's end are empty.
std::array<std::span<const uint8_t>, 5> Texts(std::span<const uint8_t> rest) {
  std::array<std::span<const uint8_t>, 5> texts;
  for (auto& text : texts) {
    size_t end = 0;
    while (end < rest.size() && rest[end] != '\n') ++end;
    text = rest.first(end);
    rest = rest.subspan(std::min(end + 1, rest.size()));
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  static QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  ClientSocketForm = new TClientSocketForm;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  const auto answer = static_cast<FarUnit::Answer>(in.Byte() % 3);
  FarUnit::SetAnswer(answer);
  TRomcasterForm& main = *RomcasterForm;
  TClientSocket& socket = *main.ClientSocket1;
  Ui::ClientSocketForm& dialog = *ClientSocketForm->ui;
  Fuzz::QuietResponder& responder = Fuzz::Responder();

  main.ui->EnetConnect1->trigger();
  FUZZ_CHECK(ClientSocketForm->isVisible() && dialog.ConnectButton->isEnabled());
  const std::array<QLineEdit*, 4> fields{dialog.IPEdit1, dialog.IPEdit2, dialog.IPEdit3, dialog.IPEdit4};
  const auto texts = Texts(in.Rest());
  for (size_t i = 0; i < fields.size(); ++i) Type(fields[i], texts[i]);
  Type(dialog.PortNumberTxEdit, texts[4]);
  const QString address = AddressOf(fields);
  const std::optional<int> port = PortOf(dialog.PortNumberTxEdit->text());
  FUZZ_CHECK(ClientSocketForm->isVisible());

  // A connect the unit accepts reaches the program through the message loop
  // within the dialog's wait of seconds, in real time on a loaded machine;
  // one that fails ends with the wait, which then passes in a millisecond.
  const bool connects = answer == FarUnit::Answer::Accept && !address.isEmpty();
  Clock::SetSpeedFactor(connects ? 1 : 10000);
  const int boxes = responder.boxes;
  QTest::mouseClick(dialog.ConnectButton, Qt::LeftButton);
  const std::vector<FarUnit::Dial> dials = FarUnit::TakeDials();
  FUZZ_CHECK(ClientSocketUnit.Connecting == 0);
  if (!port) {
    FUZZ_CHECK(dials.empty());
    FUZZ_CHECK(responder.boxes == boxes + 1 &&
               responder.lastText == QStringLiteral("Error! Port # must be greater than 1023"));
    FUZZ_CHECK(!socket.Active() && ClientSocketForm->isVisible() && dialog.ConnectButton->isEnabled());
    return 0;
  }
  FUZZ_CHECK(dials.empty() == address.isEmpty());
  for (const FarUnit::Dial& dial : dials) FUZZ_CHECK(dial.address == address && dial.port == *port);

  if (connects) {
    FUZZ_CHECK(socket.Active() && main.ui->EthernetCheckBox->isChecked());
    FUZZ_CHECK(responder.boxes == boxes && ClientSocketForm->isHidden());
    main.ui->EnetDisconnect1->trigger();
    FUZZ_CHECK(!socket.Active() && !main.ui->EthernetCheckBox->isChecked());
  } else {
    FUZZ_CHECK(!socket.Active() && !main.ui->EthernetCheckBox->isChecked());
    FUZZ_CHECK(responder.boxes == boxes + 1 && responder.lastText == QStringLiteral("Error! Cannot connect to server"));
    FUZZ_CHECK(ClientSocketForm->isVisible() && dialog.ConnectButton->isEnabled());
  }
  FUZZ_CHECK(socket.Tag == 0 && MainUnit.EthernetRetried == 0);
  return 0;
}
