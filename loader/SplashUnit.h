#pragma once
// The splash window with the two brand pictures, and the brand switch that
// sets the main and progress windows' captions.
#include <QString>
#include <QWidget>

#include "TJPEGImage.h"

class QShowEvent;

namespace Ui {
class SplashForm;
}

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* owner = nullptr);
  ~TSplashForm() override;

  Ui::SplashForm* ui;

  // Where the second brand's picture is read from.
  static inline const QString DefaultZLBPicture = QStringLiteral(":/forms/ZLBImage.jpg");
  static QString ZLBPictureFile;

 public slots:
  void QNTImageClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BrandSwitch();
  void ShowBrand(int width, int height);

  TJPEGImage ZLBPicture;
};

extern TSplashForm* SplashForm;
