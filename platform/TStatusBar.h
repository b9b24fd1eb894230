#pragma once
// A status bar in simple mode: one text across the whole bar.
#include <QStatusBar>

class QLabel;

class TStatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(QString simpleText READ simpleText WRITE setSimpleText)
 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  QString simpleText() const;
  void setSimpleText(const QString& text);

 signals:
  void simpleTextChanged(const QString& text);

 private:
  QLabel* label;
};
