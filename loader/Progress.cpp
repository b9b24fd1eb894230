#include "Progress.h"

#include "Colors.h"
#include "ui_ProgressForm.h"

TProgressForm* ProgressForm = nullptr;

TProgressForm::TProgressForm(QWidget* owner) : QWidget(owner), ui(new Ui::TProgressForm) {
  ui->setupUi(this);
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  QFont title = ui->Label1->font();
  title.setPixelSize(15);
  ui->Label1->setFont(title);
  QPalette p = palette();
  p.setColor(QPalette::Window, clBtnFace);
  p.setColor(QPalette::WindowText, clBlack);
  setPalette(p);
  setFixedSize(430, 123);
}

TProgressForm::~TProgressForm() { delete ui; }

void TProgressForm::CancelButtonClick() { CancelRequested = 1; }
