#include "ClientSocketUnit.h"

#include "ui_ClientSocketForm.h"

TClientSocketForm* ClientSocketForm = nullptr;

TClientSocketForm::TClientSocketForm(QWidget* owner) : QWidget(owner), ui(new Ui::TClientSocketForm) {
  ui->setupUi(this);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(398, 84);
}

TClientSocketForm::~TClientSocketForm() { delete ui; }

void TClientSocketForm::SetAddress(const std::array<int, 4>& address) {
  ui->IPEdit1->setText(QString::number(address[0]));
  ui->IPEdit2->setText(QString::number(address[1]));
  ui->IPEdit3->setText(QString::number(address[2]));
  ui->IPEdit4->setText(QString::number(address[3]));
}

void TClientSocketForm::SetPort(int port) { ui->PortNumberTxEdit->setText(QString::number(port)); }

// The connect and disconnect are filled in with the Ethernet link.
void TClientSocketForm::ConnectButtonClick() {}
void TClientSocketForm::DisconnectButtonClick() {}
