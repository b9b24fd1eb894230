#include "TzColorBtn.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TzColorBtn::TzColorBtn(QWidget* parent) : QPushButton(parent) { setColor(clBtnFace); }

void TzColorBtn::setColor(const QColor& c) {
  faceColor = c;
  QPalette p = palette();
  p.setColor(QPalette::Button, c);
  setPalette(p);
  update();
}

// The style draws a palette colour lightened (yellow comes out #fcfc5a), so
// the face inside the bevel is filled with the colour itself.
void TzColorBtn::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  painter.fillRect(style()->subElementRect(QStyle::SE_PushButtonContents, &option, this), faceColor);
  painter.drawControl(QStyle::CE_PushButtonLabel, option);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
