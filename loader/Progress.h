#pragma once
// The upload progress window; its CancelRequested is the program-wide stop flag.
#include <QWidget>
#include <cstdint>

namespace Ui {
class TProgressForm;
}

class TProgressForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* owner = nullptr);
  ~TProgressForm() override;

  Ui::TProgressForm* ui;
  int32_t CancelRequested = 0;

 public slots:
  void CancelButtonClick();
};

extern TProgressForm* ProgressForm;
