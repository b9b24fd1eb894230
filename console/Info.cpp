#include "Info.h"

#include <QGuiApplication>
#include <QScreen>

#include "Application.h"

TInfoForm* InfoForm = nullptr;

TInfoForm::TInfoForm(QWidget* Owner) : QWidget(Owner) {
  setupUi(this);
  // Tool-window border without border icons, always on top.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(512, 41);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TInfoForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

// Paints the window at once, even when its caller goes on without
// returning to the message loop.
void TInfoForm::FormShow() { Application::ProcessMessages(); }
