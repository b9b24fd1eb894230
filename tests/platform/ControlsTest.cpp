#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "TPageControl.h"
#include "TRadioGroup.h"
#include "TTimer.h"
#include "TestResponder.h"
#include "TzColorBtn.h"

TEST(RadioGroup, ChoosingFromCodeRunsClickNestedAndOnlyOnChange) {
  TRadioGroup group;
  group.setItems({"RS-232", "Ethernet"});
  std::vector<int> seen;
  QObject::connect(&group, &TRadioGroup::Click, [&] { seen.push_back(group.itemIndex()); });

  group.setItemIndex(1);
  ASSERT_EQ(seen, std::vector<int>{1});  // ran before setItemIndex returned
  group.setItemIndex(1);
  EXPECT_EQ(seen.size(), 1u);

  // A click handler that reverts the choice runs nested and is seen again.
  bool reverting = false;
  QObject::connect(&group, &TRadioGroup::Click, [&] {
    if (!reverting && group.itemIndex() == 0) {
      reverting = true;
      group.setItemIndex(1);
    }
  });
  group.setItemIndex(0);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(group.itemIndex(), 1);
  EXPECT_TRUE(group.button(1)->isChecked());
}

TEST(RadioGroup, ClearingItemsForgetsTheChoiceAndOperatorClicksSelect) {
  TRadioGroup group;
  group.setItems({"a", "b", "c"});
  group.setItemIndex(2);
  group.clearItems();
  EXPECT_EQ(group.itemIndex(), -1);
  EXPECT_EQ(group.count(), 0);

  group.setItems({"x", "y"});
  QSignalSpy clicks(&group, &TRadioGroup::Click);
  group.show();
  QTest::mouseClick(group.button(1), Qt::LeftButton);
  EXPECT_EQ(group.itemIndex(), 1);
  EXPECT_EQ(clicks.count(), 1);
  group.setItemIndex(7);  // beyond the items: the last one
  EXPECT_EQ(group.itemIndex(), 1);
}

TEST(PageControl, OnlyTheOperatorsChoiceRaisesChange) {
  TPageControl pages;
  auto* first = new QWidget;
  auto* second = new QWidget;
  pages.addTab(first, "one");
  pages.addTab(second, "two");
  QSignalSpy changes(&pages, &TPageControl::Change);

  pages.setActivePage(second);
  EXPECT_EQ(pages.activePage(), second);
  EXPECT_EQ(changes.count(), 0);

  pages.show();
  pages.tabBar()->setCurrentIndex(0);  // as a click on the tab does
  EXPECT_EQ(changes.count(), 1);
}

TEST(ColorButton, KeepsTheColourItWasGiven) {
  TzColorBtn button;
  EXPECT_EQ(button.color(), clBtnFace);
  button.setColor(clRed);
  EXPECT_EQ(button.color(), clRed);
  EXPECT_EQ(button.palette().color(QPalette::Button), clRed);
}

TEST(Clock, SpeedFactorShortensTimersAndPauses) {
  Clock::SetSpeedFactor(100);
  TTimer timer(nullptr, 9000, false);
  QSignalSpy fired(&timer, &TTimer::OnTimer);
  QElapsedTimer real;
  real.start();
  const int64_t nominalStart = Clock::NowMs();
  timer.setEnabled(true);
  EXPECT_TRUE(fired.wait(2000));
  timer.setEnabled(false);
  EXPECT_LT(real.elapsed(), 1500);
  EXPECT_GE(Clock::NowMs() - nominalStart, 8000);

  real.restart();
  Sleep(5000);
  EXPECT_LT(real.elapsed(), 1000);
  Clock::SetSpeedFactor(1);
}

TEST(DialogSeam, RecordsBoxesAndAnswersQuestions) {
  Application::SetTitle("Delvo Quorin Vextral");
  Dialogs::ShowMessage("Note: hello");
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  const auto answer = Dialogs::MessageBox(nullptr, "Are you sure?", "Confirm", Dialogs::Buttons::YesNo);
  EXPECT_EQ(answer, Dialogs::Answer::Yes);

  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Delvo Quorin Vextral");
  EXPECT_EQ(boxes[0].buttons, Dialogs::Buttons::Ok);
  EXPECT_EQ(boxes[1].caption, "Confirm");
  EXPECT_EQ(boxes[1].buttons, Dialogs::Buttons::YesNo);
}

TEST(Application, AnExceptionEscapingAHandlerIsShownAndTheProgramGoesOn) {
  Application::SetTitle("Romcaster");
  QPushButton button;
  QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Broken pipe"); });
  // Delivered through the message loop, as an operator's click is.
  QMetaObject::invokeMethod(&button, "click", Qt::QueuedConnection);
  Application::ProcessMessages();
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Broken pipe");
  EXPECT_EQ(boxes[0].caption, "Romcaster");
}
