#pragma once
// The Ethernet dialog: the unit's address and port, and the connect.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QCloseEvent;
class QShowEvent;

namespace Ui {
class ClientSocketForm;
}

class TClientSocketForm : public QWidget {
  Q_OBJECT
 public:
  explicit TClientSocketForm(QWidget* owner = nullptr);
  ~TClientSocketForm() override;

  Ui::ClientSocketForm* ui;

  // The four address fields and the port field, as decimal text.
  void SetAddress(const std::array<int, 4>& address);
  void SetPort(int port);
  // Enables or disables the Connect button and the five fields.
  void SetFieldsEnabled(bool enabled);

  void FormShow(QObject* sender);
  void FormClose(QObject* sender, bool& canClose);

 public slots:
  void ConnectButtonClick();
  void DisconnectButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The four address fields as a dotted IPv4 address, each read as a
  // decimal part; empty when a field holds no such part.
  QString TypedAddress() const;
  // Ends a connect that came to nothing: the attempt closed, its box, the
  // fields enabled again and the reconnect free once more.
  void GiveUpConnect();
};

extern TClientSocketForm* ClientSocketForm;

// The module data of the dialog's unit, in one instance, ClientSocketUnit;
// the main window's constructor puts it back to these start values.
struct ClientSocketUnitData {
  uint8_t Connecting = 0;            // 1 while ConnectButtonClick runs
  uint8_t TechnicianConnecting = 0;  // 1 while it runs for a click on the Connect button
};

extern ClientSocketUnitData ClientSocketUnit;

// A port field's text as a port: a whole decimal number, optionally signed,
// from 1 to 65535; anything else is no port.
std::optional<int> PortNumber(const QString& text);

// An address field's text as its part of the address: decimal digits alone,
// 0 to 255 ("010" is 10); anything else is no part.
std::optional<int> AddressPart(const QString& text);
