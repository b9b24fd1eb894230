// The platform's controls and services: the radio group, page control and
// colour controls, the sped-up clock, the dialog seam, escaped exceptions and
// the forms' fonts.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <vector>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "DrawnColour.h"
#include "TColorLabel.h"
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

// The colour the button shows, not only the one it holds: the style must not
// lighten it.
TEST(ColorButton, DrawsItsColourExactly) {
  TzColorBtn button;
  button.setText(QStringLiteral("12"));
  button.resize(41, 25);
  EXPECT_EQ(DrawnColour(&button), clBtnFace);
  for (const QColor& colour : {clYellow, clRed, clLime, clBtnFace}) {
    button.setColor(colour);
    EXPECT_EQ(button.color(), colour);
    EXPECT_EQ(DrawnColour(&button).name().toStdString(), colour.name().toStdString());
    button.setEnabled(false);
    EXPECT_EQ(DrawnColour(&button).name().toStdString(), colour.name().toStdString()) << "disabled";
    button.setEnabled(true);
  }
}

TEST(ColorLabel, DrawsItsColourExactly) {
  TColorLabel label;
  label.setText(QStringLiteral("16"));
  label.resize(41, 17);
  for (const QColor& colour : {clRed, clLime, clAqua, clBtnFace}) {
    label.setColor(colour);
    EXPECT_EQ(DrawnColour(&label).name().toStdString(), colour.name().toStdString());
  }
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

  // Waits counted in pauses of 1 ms speed up as much: such a pause is not
  // held at a whole real millisecond.
  EXPECT_EQ(Clock::RealUs(1000), 10);
  EXPECT_EQ(Clock::RealUs(1), 1);
  Clock::SetSpeedFactor(1);
}

namespace {
std::vector<int64_t> pausesAsked;
void RecordPause(int64_t nominalMs) { pausesAsked.push_back(nominalMs); }
}  // namespace

TEST(Clock, APauseUntilAMomentTakesWhatIsLeftOfIt) {
  Clock::SetSleepHook(RecordPause);
  SleepUntil(Clock::NowUs() + 61000);
  SleepUntil(Clock::NowUs() - 1);
  Clock::SetSleepHook(nullptr);
  EXPECT_EQ(pausesAsked, std::vector<int64_t>{61});  // a moment gone brings no pause

  Clock::SetSpeedFactor(100);
  const int64_t end = Clock::NowUs() + 300000;
  Sleep(100);
  SleepUntil(end);
  EXPECT_GE(Clock::NowUs(), end);
  Clock::SetSpeedFactor(1);
}

// The wait runs the messages that come and ends with the one that settles it,
// long before its deadline; with nothing settling it, at its deadline on the
// program clock.
TEST(Application, PumpUntilEndsWithTheMessageThatSettlesItOrAtItsDeadline) {
  bool posted = false;
  QTimer::singleShot(0, [&] { posted = true; });
  const int64_t deadline = Clock::NowMs() + 60000;
  EXPECT_TRUE(Application::PumpUntil([&] { return posted; }, deadline));
  EXPECT_LT(Clock::NowMs(), deadline);

  Clock::SetSpeedFactor(100);
  const int64_t soon = Clock::NowMs() + 2000;
  EXPECT_FALSE(Application::PumpUntil([] { return false; }, soon));
  EXPECT_GE(Clock::NowMs(), soon);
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

TEST(DialogSeam, ABoxShowsTheArrowOverTheHourglassWhichComesBackAfter) {
  // The override cursor while each box is open; none: -1.
  std::vector<int> whileOpen;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    const QCursor* cursor = QApplication::overrideCursor();
    whileOpen.push_back(cursor ? cursor->shape() : -1);
  };

  Application::HourglassCursor();
  Dialogs::ShowMessage("Error! Communications lost.");
  EXPECT_TRUE(Application::IsHourglassCursor());
  TestResponder::instance().fileNext(std::nullopt);
  Dialogs::OpenFile({});
  EXPECT_TRUE(Application::IsHourglassCursor());
  Application::ArrowCursor();
  Dialogs::ShowMessage("Note: no hourglass");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  EXPECT_EQ(whileOpen, (std::vector<int>{Qt::ArrowCursor, -1}));
  TestResponder::instance().takeBoxes();
  TestResponder::instance().takeFileRequests();
}

// The real box, not the responder: a note of long tabbed lines is as wide as
// its longest line and wraps none.
TEST(DialogSeam, ARealBoxIsAsWideAsItsLongestLine) {
  const QString text = QStringLiteral(
      "To connect later:\n\n      \tSerial port - go to 'Serial Port->Connect to Vextral' menu item\n      "
      "\tEthernet - go to Setup Tab, enter IP Address and choose Ethernet\n      \tOr refer to Vextral manual for "
      "help with VX Control connections");
  Dialogs::SetResponder(nullptr);
  int shown = 0, needed = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(label);
    QLabel unwrapped(text);
    unwrapped.setFont(label->font());
    needed = unwrapped.sizeHint().width();
    shown = label->width();
    box->accept();
  });
  Application::SetTitle("Delvo Quorin Vextral");
  Dialogs::ShowMessage(text);
  Dialogs::SetResponder(&TestResponder::instance());
  // Wider than Qt lets a box grow by itself on this screen.
  EXPECT_GT(needed, std::min(QGuiApplication::primaryScreen()->availableGeometry().width() / 2, 500));
  EXPECT_GE(shown, needed);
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

// The forms' Windows fonts are drawn in free fonts of about their metrics,
// installed by the set-up; a missing one would fall back to a wider font.
TEST(Application, TheFormsFontsAreDrawnInTheirMetricCompatibleFreeFonts) {
  const std::pair<const char*, const char*> fonts[] = {
      {"MS Sans Serif", "Liberation Sans"}, {"Comic Sans MS", "Comic Neue"}, {"Courier New", "Liberation Mono"}};
  for (const auto& [named, drawn] : fonts) EXPECT_EQ(QFontInfo(QFont(named)).family().toStdString(), drawn) << named;
}
