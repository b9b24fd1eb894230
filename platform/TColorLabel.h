#pragma once
// A label with a background colour that the program sets.
#include <QColor>
#include <QLabel>

#include "Colors.h"

class TColorLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)
 public:
  explicit TColorLabel(QWidget* parent = nullptr);

  QColor color() const { return backColor; }
  void setColor(const QColor& c);

 private:
  QColor backColor = clBtnFace;
};
