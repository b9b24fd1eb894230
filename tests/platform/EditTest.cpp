// The edit control's Exit and KeyPress events, as typing and moving the
// focus raise them.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "TEdit.h"

TEST(Edit, ExitRunsWhenTheFocusMovesToAnotherControl) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new TEdit(&window);
  auto* second = new TEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QSignalSpy firstExits(first, &TEdit::Exit);
  QSignalSpy secondExits(second, &TEdit::Exit);
  first->setFocus();
  second->setFocus();
  EXPECT_EQ(firstExits.count(), 1);
  QTest::keyClick(second, Qt::Key_Tab);  // back to the first by the keyboard
  EXPECT_TRUE(first->hasFocus());
  EXPECT_EQ(secondExits.count(), 1);
  EXPECT_EQ(firstExits.count(), 1);

  // Another window taking the focus (a message box) is no exit.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(first->hasFocus());
  EXPECT_EQ(firstExits.count(), 1);
}

TEST(Edit, KeyPressReportsEachTypedCharacterBeforeTheEditTakesIt) {
  TEdit edit;
  edit.setMaxLength(6);
  std::vector<std::pair<char, QString>> seen;
  QObject::connect(&edit, &TEdit::KeyPress, [&](char key) { seen.emplace_back(key, edit.text()); });
  QTest::keyClicks(&edit, "ab");
  QTest::keyClick(&edit, Qt::Key_Return);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair('a', QString()));
  EXPECT_EQ(seen[1], std::make_pair('b', QString("a")));
  EXPECT_EQ(seen[2].first, '\r');
  EXPECT_EQ(edit.text(), "ab");
  EXPECT_EQ(edit.Tag, 0);
}
