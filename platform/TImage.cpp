/*
 * Stretches its picture to fit and reports a left click whose release lands inside the control.
 */
#include "TImage.h"

#include <QMouseEvent>

TImage::TImage(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
  QLabel::mouseReleaseEvent(event);
}
