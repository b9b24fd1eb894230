#pragma once
// A push button whose face colour the program sets (the 72 state buttons).
#include <QColor>
#include <QPushButton>

#include "Colors.h"

class TzColorBtn : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)
 public:
  explicit TzColorBtn(QWidget* parent = nullptr);

  QColor color() const { return faceColor; }
  void setColor(const QColor& c);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor faceColor = clBtnFace;
};
