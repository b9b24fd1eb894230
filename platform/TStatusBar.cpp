/*
 * One stretching label holds the simple text; each set, even of the same text, emits
 * simpleTextChanged.
 */
#include "TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), label(new QLabel(this)) {
  setSizeGripEnabled(false);
  addWidget(label, 1);
}

QString TStatusBar::simpleText() const { return label->text(); }

void TStatusBar::setSimpleText(const QString& text) {
  label->setText(text);
  emit simpleTextChanged(text);
}
