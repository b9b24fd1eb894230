#pragma once
// What the screen shows of a control: its picture as drawn now.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

// The colour that covers most of the control's drawn picture: the face of a
// button, the background of a label.
inline QColor DrawnColour(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  QRgb most = 0;
  int best = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > best) {
      best = it.value();
      most = it.key();
    }
  return QColor::fromRgb(most);
}
