#pragma once
// A page control whose Change event runs only when the operator picks
// another page; choosing the active page from code raises no event.
#include <QTabWidget>

class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TPageControl(QWidget* parent = nullptr);

  void setActivePage(QWidget* page);
  QWidget* activePage() const { return currentWidget(); }

 signals:
  void Change();

 private:
  bool settingFromCode = false;
};
