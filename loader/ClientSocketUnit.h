#pragma once
// The Ethernet dialog: the unit's address and port, and the connect.
#include <QWidget>
#include <array>

namespace Ui {
class TClientSocketForm;
}

class TClientSocketForm : public QWidget {
  Q_OBJECT
 public:
  explicit TClientSocketForm(QWidget* owner = nullptr);
  ~TClientSocketForm() override;

  Ui::TClientSocketForm* ui;

  // The four address fields and the port field, as decimal text.
  void SetAddress(const std::array<int, 4>& address);
  void SetPort(int port);

 public slots:
  void ConnectButtonClick();
  void DisconnectButtonClick();
};

extern TClientSocketForm* ClientSocketForm;
