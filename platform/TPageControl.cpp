/*
 * Forwards tab changes as Change, except while setActivePage runs, which sets settingFromCode
 * around its own switch.
 */
#include "TPageControl.h"

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, [this](int) {
    if (!settingFromCode) emit Change();
  });
}

void TPageControl::setActivePage(QWidget* page) {
  settingFromCode = true;
  setCurrentWidget(page);
  settingFromCode = false;
}
