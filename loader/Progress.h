#pragma once
// The upload progress window; its CancelRequested is the program-wide stop flag.
#include <QWidget>
#include <cstdint>

namespace Ui {
class ProgressForm;
}

class TProgressForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* owner = nullptr);
  ~TProgressForm() override;

  Ui::ProgressForm* ui;
  int32_t CancelRequested = 0;

  // Clears CancelRequested and shows the upload of the main window's
  // FileName with a bar of blockCount steps (at least one).
  void ShowProgressForm(int32_t blockCount, QObject* sender);
  void HideProgressForm(QObject* sender);
  // One block sent; the bar stops at its maximum.
  void StepIt();

 public slots:
  void CancelButtonClick();
};

extern TProgressForm* ProgressForm;
