/*
 * Each button's position in the vector is also its id in an exclusive button group. A click's id
 * is therefore the item index, and it goes through setItemIndex like a change from code.
 */
#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  group->setExclusive(true);
  connect(group, &QButtonGroup::idClicked, this, &TRadioGroup::onButtonClicked);
}

QStringList TRadioGroup::items() const {
  QStringList texts;
  for (const auto* b : buttons) texts << b->text();
  return texts;
}

void TRadioGroup::setItems(const QStringList& texts) {
  clearItems();
  for (const auto& t : texts) addItem(t);
}

void TRadioGroup::clearItems() {
  for (auto* b : buttons) {
    group->removeButton(b);
    delete b;
  }
  buttons.clear();
  index = -1;
}

void TRadioGroup::addItem(const QString& text) {
  auto* b = new QRadioButton(text, this);
  group->addButton(b, static_cast<int>(buttons.size()));
  layout()->addWidget(b);
  buttons.push_back(b);
}

QRadioButton* TRadioGroup::button(int i) const {
  return i >= 0 && i < count() ? buttons[static_cast<size_t>(i)] : nullptr;
}

void TRadioGroup::setItemIndex(int newIndex) {
  // Out-of-range indexes are clamped: 5 with three items becomes 2, -7 becomes -1, and with no
  // items any value becomes -1.
  if (newIndex < -1) newIndex = -1;
  if (newIndex >= count()) newIndex = count() - 1;
  if (newIndex == index) return;
  index = newIndex;
  if (index >= 0) {
    buttons[static_cast<size_t>(index)]->setChecked(true);
  } else {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all buttons are cleared.
    group->setExclusive(false);
    for (auto* b : buttons) b->setChecked(false);
    group->setExclusive(true);
  }
  emit Click();
}

void TRadioGroup::onButtonClicked(int id) { setItemIndex(id); }
