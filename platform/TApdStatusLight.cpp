/*
 * Draws the lamp as a circle filled with the colour of its state; each setter stores its value and
 * asks for a repaint.
 */
#include "TApdStatusLight.h"

#include <QPainter>

TApdStatusLight::TApdStatusLight(QWidget* parent) : QWidget(parent) {}

void TApdStatusLight::setLit(bool on) {
  if (isLit == on) return;
  isLit = on;
  update();
}

void TApdStatusLight::setLitColor(const QColor& c) {
  onColor = c;
  update();
}

void TApdStatusLight::setNotLitColor(const QColor& c) {
  offColor = c;
  update();
}

void TApdStatusLight::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(isLit ? onColor : offColor);
  // The circle is inset one pixel on each side so its outline stays inside the widget: the 13 by
  // 13 size hint gives an 11-pixel circle.
  const int side = qMin(width(), height()) - 2;
  p.drawEllipse(1, 1, side, side);
}
