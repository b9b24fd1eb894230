#pragma once
// A one-line edit with the two events the windows bind: Exit when the focus
// moves from it to another control of the window, KeyPress for each typed
// character before the edit handles it.
#include <QLineEdit>

class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEdit(QWidget* parent = nullptr);

  // A free number for the handlers (0 at design).
  int Tag = 0;

 signals:
  void Exit();
  void KeyPress(char key);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
