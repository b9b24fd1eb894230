#pragma once
// The splash window with the two brand pictures.
#include <QWidget>

namespace Ui {
class TSplashForm;
}

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* owner = nullptr);
  ~TSplashForm() override;

  Ui::TSplashForm* ui;

 public slots:
  void QNTImageClick();
};

extern TSplashForm* SplashForm;
