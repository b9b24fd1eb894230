#pragma once
// A titled group of radio buttons with one chosen item. Choosing an item,
// by a click or from code, runs Click at once (nested in the caller);
// choosing the item already chosen does nothing.
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;
class QButtonGroup;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ items WRITE setItems)
  Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  QStringList items() const;
  void setItems(const QStringList& texts);
  void clearItems();
  void addItem(const QString& text);
  int count() const { return static_cast<int>(buttons.size()); }
  QRadioButton* button(int index) const;

  int itemIndex() const { return index; }
  void setItemIndex(int newIndex);

 signals:
  void Click();

 private:
  void onButtonClicked(int id);

  QButtonGroup* group;
  std::vector<QRadioButton*> buttons;
  int index = -1;
};
