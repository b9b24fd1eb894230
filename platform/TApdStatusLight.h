/*
 * Declares the lamp widget with its lit state and both colours as properties, so they can be set
 * by name as well as through the setters; it asks for 13 by 13 pixels.
 */
#pragma once
// A small round lamp: lit or not, each state with its colour.
#include <QColor>
#include <QWidget>

class TApdStatusLight : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool lit READ lit WRITE setLit)
  Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor)
  Q_PROPERTY(QColor notLitColor READ notLitColor WRITE setNotLitColor)
 public:
  explicit TApdStatusLight(QWidget* parent = nullptr);

  bool lit() const { return isLit; }
  void setLit(bool on);
  QColor litColor() const { return onColor; }
  void setLitColor(const QColor& c);
  QColor notLitColor() const { return offColor; }
  void setNotLitColor(const QColor& c);

  QSize sizeHint() const override { return {13, 13}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isLit = false;
  // Lit is red and unlit is green until they are set otherwise.
  QColor onColor{255, 0, 0};
  QColor offColor{0, 128, 0};
};
