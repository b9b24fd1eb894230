#include "TzColorBtn.h"

TzColorBtn::TzColorBtn(QWidget* parent) : QPushButton(parent) { setColor(clBtnFace); }

void TzColorBtn::setColor(const QColor& c) {
  faceColor = c;
  QPalette p = palette();
  p.setColor(QPalette::Button, c);
  setPalette(p);
  update();
}
