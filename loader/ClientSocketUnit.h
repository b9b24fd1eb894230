#pragma once
// The Ethernet dialog: the unit's address and port, and the connect.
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
};

extern TClientSocketForm* ClientSocketForm;

namespace ClientSocketUnit {

// 1 while ConnectButtonClick runs.
uint8_t& Connecting();
// 1 while ConnectButtonClick runs for a click on the Connect button.
uint8_t& TechnicianConnecting();

// A port field's text as a port: a whole decimal number, optionally signed,
// from 1 to 65535; anything else is no port.
std::optional<int> PortNumber(const QString& text);

}  // namespace ClientSocketUnit
