/*
 * Shows one upload at a time. ShowProgressForm clears CancelRequested, copies the main window's
 * file name, checksum, address and size into labels, and sizes the bar in blocks. StepIt advances
 * the bar once per block, and HideProgressForm empties it for the next upload. The Cancel button
 * only sets CancelRequested, which RunUnattendedScript reads when the run ends.
 */
#include "Progress.h"

#include <QLabel>
#include <algorithm>

#include "Application.h"
#include "Colors.h"
#include "MainUnit.h"
#include "ui_ProgressForm.h"

TProgressForm* ProgressForm = nullptr;

TProgressForm::TProgressForm(QWidget* owner) : QWidget(owner), ui(new Ui::ProgressForm) {
  ui->setupUi(this);
  // A tool window with a title bar but no close button, so Cancel is the only way out offered.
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

void TProgressForm::ShowProgressForm(int32_t blockCount, QObject*) {
  CancelRequested = 0;
  show();
  if (RomcasterForm) {
    const TRomcasterForm& main = *RomcasterForm;
    // A path longer than the label loses its start, so that the file name shows.
    QLabel* name = ui->BlockNameLabel;
    // Eliding on the left keeps the end of the path visible.
    name->setText(name->fontMetrics().elidedText(QString::fromLocal8Bit(main.FileName.data()), Qt::ElideLeft,
                                                 name->contentsRect().width()));
    // Uppercase hex: 48879 becomes "BEEF".
    ui->ChecksumLabel->setText(QString::number(main.FileChecksum, 16).toUpper());
    ui->LoadAddressLabel->setText(QString::fromLocal8Bit(main.LoadAddress.data()));
    ui->FileSizeLabel->setText(QString::number(main.FileSize));
  }
  // A maximum of 0 would turn the bar into a busy indicator, so at least one step is kept.
  ui->FileProgressBar->setMaximum(blockCount > 0 ? blockCount : 1);
  Application::ProcessMessages();
}

void TProgressForm::HideProgressForm(QObject*) {
  // Reset so the next upload starts from an empty bar.
  ui->FileProgressBar->setValue(0);
  hide();
  Application::ProcessMessages();
}

void TProgressForm::StepIt() {
  QProgressBar* bar = ui->FileProgressBar;
  // A step past the last block keeps the bar full: at maximum 5 and value 5 it stays 5.
  bar->setValue(std::min(bar->value() + 1, bar->maximum()));
}

void TProgressForm::CancelButtonClick() { CancelRequested = 1; }
