/*
 * A small always-on-top dialog takes an IPv4 address in four decimal fields and a TCP port, and
 * connects the main window's ClientSocket1 to them. A connect opens the socket and then pumps the
 * event loop until the socket's Tag leaves 1 or the wait runs out. Tag 1 marks an attempt in
 * progress: the dialog refuses to close while it holds, and the connect event or GiveUpConnect
 * sets it back to 0. ClientSocketUnit.Connecting keeps a second connect from starting while the
 * pumped events run.
 */
#include "ClientSocketUnit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "TClientSocket.h"
#include "TStatusBar.h"
#include "ui_ClientSocketForm.h"
#include "ui_RomcasterForm.h"

TClientSocketForm* ClientSocketForm = nullptr;
ClientSocketUnitData ClientSocketUnit;

namespace {

// Time (program clock) after which a connect that has not ended is given up.
constexpr int64_t ConnectWaitMs = 7500;

// A text of decimal digits alone as its value, when it is not above max.
std::optional<int> DecimalUpTo(QStringView digits, int max) {
  // An empty field is no number, not zero.
  if (digits.isEmpty()) return std::nullopt;
  int value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    // The limit is checked after each digit, so value cannot overflow however long the text is;
    // with max 255, "256" is refused at its third digit. Leading zeros are allowed, so "010" gives
    // 10.
    if (value > max) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<int> PortNumber(const QString& text) {
  QStringView digits(text);
  const bool negative = digits.startsWith(u'-');
  if (negative || digits.startsWith(u'+')) digits = digits.mid(1);
  const std::optional<int> value = DecimalUpTo(digits, 65535);
  // "-0" and "-5" are refused by the sign, "0" by its value, and "+80" gives 80.
  if (!value || negative || *value == 0) return std::nullopt;
  return value;
}

std::optional<int> AddressPart(const QString& text) { return DecimalUpTo(text, 255); }

TClientSocketForm::TClientSocketForm(QWidget* owner) : QWidget(owner), ui(new Ui::ClientSocketForm) {
  ui->setupUi(this);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(398, 84);
  // Without a primary screen the dialog keeps the position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TClientSocketForm::~TClientSocketForm() { delete ui; }

void TClientSocketForm::SetAddress(const std::array<int, 4>& address) {
  ui->IPEdit1->setText(QString::number(address[0]));
  ui->IPEdit2->setText(QString::number(address[1]));
  ui->IPEdit3->setText(QString::number(address[2]));
  ui->IPEdit4->setText(QString::number(address[3]));
}

void TClientSocketForm::SetPort(int port) { ui->PortNumberTxEdit->setText(QString::number(port)); }

void TClientSocketForm::SetFieldsEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(ui->ConnectButton), static_cast<QWidget*>(ui->PortNumberTxEdit),
                     static_cast<QWidget*>(ui->IPEdit1), static_cast<QWidget*>(ui->IPEdit2),
                     static_cast<QWidget*>(ui->IPEdit3), static_cast<QWidget*>(ui->IPEdit4)})
    w->setEnabled(enabled);
}

void TClientSocketForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show that comes from the window system, such as a restore, leaves the focus where it was;
  // only a show asked for by the program moves it to the first address field.
  if (!event->spontaneous()) FormShow(this);
}

void TClientSocketForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  // FormClose may veto the close by clearing canClose.
  FormClose(this, canClose);
  if (canClose)
    event->accept();
  else
    event->ignore();
}

QString TClientSocketForm::TypedAddress() const {
  QStringList parts;
  for (const QLineEdit* field : {ui->IPEdit1, ui->IPEdit2, ui->IPEdit3, ui->IPEdit4}) {
    const std::optional<int> part = AddressPart(field->text());
    // One field that is not a part from 0 to 255 spoils the whole address, and the empty result
    // makes the caller dial nothing.
    if (!part) return {};
    parts << QString::number(*part);
  }
  return parts.join(u'.');
}

void TClientSocketForm::FormShow(QObject*) { ui->IPEdit1->setFocus(); }

// While a connect attempt is under way (Tag 1), the dialog cannot be closed.
void TClientSocketForm::FormClose(QObject*, bool& canClose) { canClose = RomcasterForm->ClientSocket1->Tag != 1; }

void TClientSocketForm::ConnectButtonClick() {
  // The pumped events inside the connect wait can call this again, for instance through the
  // socket's error handler; such a call returns at once.
  if (ClientSocketUnit.Connecting == 1) return;
  ClientSocketUnit.Connecting = 1;
  // A call made directly from code, as ClientSocketTryAgain makes it, has no sending button, so
  // only a click marks the technician's own connect.
  ClientSocketUnit.TechnicianConnecting = sender() == ui->ConnectButton ? 1 : 0;
  Application::HourglassCursor();
  TRomcasterForm& main = *RomcasterForm;
  TClientSocket& socket = *main.ClientSocket1;
  // An already active socket needs no connect; the flags are cleared here because this path skips
  // the common end.
  if (socket.Active()) {
    Application::ArrowCursor();
    ClientSocketUnit.Connecting = ClientSocketUnit.TechnicianConnecting = 0;
    return;
  }
  const QString address = TypedAddress();
  const std::optional<int> port = PortNumber(ui->PortNumberTxEdit->text());
  if (!port) {
    // Nothing has been started: the dialog stays as it is.
    Dialogs::ShowMessage(QStringLiteral("Error! Port # must be greater than 1023"));
    ui->PortNumberTxEdit->setFocus();
  } else if (address.isEmpty()) {
    // Fields that make no address dial nothing: told at once, as a connect
    // that gives up is, without its wait.
    GiveUpConnect();
  } else {
    socket.Address = address;
    socket.Port = *port;
    // Tag 1 marks the attempt, and the wait below ends once the connect event or a failure changes
    // it.
    socket.Tag = 1;
    main.ui->InfoStatusBar->setSimpleText(QStringLiteral("Attempting Ethernet connection. Please wait...."));
    socket.Open();
    SetFieldsEnabled(false);
    // The socket's events run inside the wait; the connect event or a final
    // failure clears the attempt flag.
    if (!Application::PumpUntil([&socket] { return socket.Tag != 1; }, Clock::NowMs() + ConnectWaitMs)) GiveUpConnect();
  }
  Application::ArrowCursor();
  // The dialog hides only after a connect that succeeded.
  if (socket.Active() && isVisible()) hide();
  ClientSocketUnit.Connecting = ClientSocketUnit.TechnicianConnecting = 0;
}

void TClientSocketForm::GiveUpConnect() {
  // The socket is closed through CloseClientSocket, so that its own disconnect event does nothing,
  // and the fields become editable again.
  DisconnectButtonClick();
  Dialogs::ShowMessage(QStringLiteral("Error! Cannot connect to server"));
  RomcasterForm->ui->EthernetCheckBox->setChecked(false);
  // Tag 0 lets the dialog close again and stops a pending wait.
  RomcasterForm->ClientSocket1->Tag = 0;
  // With the retry flag cleared, the next socket error may reconnect automatically once more.
  TryEnetAgainFlag(0);
  Application::ProcessMessages();
}

void TClientSocketForm::DisconnectButtonClick() {
  RomcasterForm->CloseClientSocket();
  SetFieldsEnabled(true);
}
