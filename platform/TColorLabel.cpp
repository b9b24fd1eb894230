/*
 * Paints the label's background with the palette's Window colour, which setColor replaces; it
 * starts as clBtnFace.
 */
#include "TColorLabel.h"

TColorLabel::TColorLabel(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(true);
  setColor(clBtnFace);
}

void TColorLabel::setColor(const QColor& c) {
  backColor = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);
  update();
}
