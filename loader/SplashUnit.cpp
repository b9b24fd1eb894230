#include "SplashUnit.h"

#include "ui_SplashForm.h"

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner), ui(new Ui::TSplashForm) {
  ui->setupUi(this);
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TSplashForm::~TSplashForm() { delete ui; }

void TSplashForm::QNTImageClick() { hide(); }
