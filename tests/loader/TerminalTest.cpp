// The terminal view and its menu, through the menu's items.
#include <QAction>
#include <QFontInfo>
#include <QMenu>

#include "LoaderFixture.h"
#include "TAdTerminal.h"

namespace {

struct ColourCase {
  const char* item;  // the menu item's object name
  bool background;
  QColor colour;
};

}  // namespace

class Terminal : public LoaderFixture {
 protected:
  QAction* item(const char* name) { return RomcasterForm->findChild<QAction*>(QString::fromLatin1(name)); }
};

TEST_F(Terminal, SixteenRowsOfTwelvePixelCourierNewSilverOnBlackAsWideAsTheWindow) {
  TRomcasterForm& form = create();
  TAdTerminal& t = *form.AdTerminal1;
  EXPECT_EQ(t.rows(), 16);
  EXPECT_EQ(t.font().family(), "Courier New");
  const QFontInfo shown(t.font());
  EXPECT_EQ(shown.pixelSize(), 12);
  EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();  // a stand-in that exists here
  EXPECT_EQ(t.color(), QColor(0, 0, 0));
  EXPECT_EQ(t.fontColor(), QColor(192, 192, 192));
  EXPECT_EQ(t.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  // The columns fill the window's width.
  const qreal cell = QFontMetricsF(t.font()).horizontalAdvance(QLatin1Char('M'));
  EXPECT_EQ(t.width(), 527);
  EXPECT_LE(t.columns() * cell + 4, t.width());
  EXPECT_GT((t.columns() + 1) * cell + 4, t.width());
  EXPECT_LE(t.sizeHint().height(), t.height());  // all sixteen rows fit
}

TEST_F(Terminal, TheColourItemsSetWhatTheyNameAndDefaultIsBlackAndSilver) {
  TRomcasterForm& form = create();
  TAdTerminal& t = *form.AdTerminal1;
  const ColourCase cases[] = {
      {"BackRedMenu", true, QColor(255, 0, 0)},         {"BackGreenMenu", true, QColor(0, 128, 0)},
      {"BackBlueMenu", true, QColor(0, 0, 255)},        {"BackWhiteMenu", true, QColor(255, 255, 255)},
      {"BackBlackMenu", true, QColor(0, 0, 0)},         {"BackRedMenu", true, QColor(255, 0, 0)},
      {"BackDefaultMenu", true, QColor(0, 0, 0)},       {"TextRedMenu", false, QColor(255, 0, 0)},
      {"TextGreenMenu", false, QColor(0, 128, 0)},      {"TextBlueMenu", false, QColor(0, 0, 255)},
      {"TextWhiteMenu", false, QColor(255, 255, 255)},  {"TextBlackMenu", false, QColor(0, 0, 0)},
      {"TextDefaultMenu", false, QColor(192, 192, 192)}};
  for (const ColourCase& c : cases) {
    QAction* action = item(c.item);
    ASSERT_NE(action, nullptr) << c.item;
    action->trigger();
    EXPECT_EQ(c.background ? t.color() : t.fontColor(), c.colour) << c.item;
    if (c.background) {
      EXPECT_EQ(t.grab().toImage().pixelColor(0, 0), c.colour) << c.item;  // as drawn
    }
  }
}

TEST_F(Terminal, TheFontDialogChangesTheFontOnOkOnly) {
  TRomcasterForm& form = create();
  TAdTerminal& t = *form.AdTerminal1;
  const QFont before = t.font();
  TestResponder::instance().fontNext(std::nullopt);
  item("TerminalFonts1")->trigger();
  EXPECT_EQ(t.font(), before);

  QFont larger = before;
  larger.setPixelSize(20);
  TestResponder::instance().fontNext(larger);
  item("TerminalFonts1")->trigger();
  EXPECT_EQ(t.font().pixelSize(), 20);
  // The columns follow the larger cells.
  EXPECT_LE(t.columns() * QFontMetricsF(t.font()).horizontalAdvance(QLatin1Char('M')) + 4, t.width());
}

TEST_F(Terminal, ClearEmptiesTheScreen) {
  TRomcasterForm& form = create();
  form.AdTerminal1->WriteString("line one\r\nline two");
  item("Clear1")->trigger();
  EXPECT_EQ(form.AdTerminal1->lines().join("").trimmed(), "");
  EXPECT_EQ(form.AdTerminal1->cursorColumn(), 0);
}
