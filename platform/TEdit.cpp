#include "TEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Another window taking the focus (a message box, a menu) is no exit.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  emit Exit();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && text.at(0).unicode() < 256) emit KeyPress(static_cast<char>(text.at(0).unicode()));
  QLineEdit::keyPressEvent(event);
}
