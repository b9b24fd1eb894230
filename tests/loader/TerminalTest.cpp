// The terminal view and its menu, through the menu's items, and the unit's
// output on it over either link.
#include <QAction>
#include <QFontInfo>
#include <QMenu>

#include "LinkedFixture.h"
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

using TerminalLinked = LinkedFixture;

struct SplitCase {
  QByteArray bytes;
  // The screen's rows down to the last one written, the cursor shown as "|".
  const char* serial;  // a backspace moves back only
  const char* tcp;     // a backspace also erases the character before it
};

// The unit's output, split into two reads at every point and in one read,
// leaves the same screen: what a backspace does does not depend on the
// reads it came in.
TEST_F(TerminalLinked, TheTerminalShowsTheSameScreenHoweverTheUnitsBytesAreSplitIntoReads) {
  const SplitCase cases[] = {
      {"abc\b\b", "a|c", "a|"},
      {"abcd\b\bx", "abx|", "abx|"},
      {"ab\r\ncd\b\b\b", "ab\n|d", "ab\n|"},
  };
  for (const bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "TCP" : "RS-232");
    TRomcasterForm& form = linked(tcp);
    ASSERT_FALSE(HasFatalFailure());
    TAdTerminal& terminal = *form.AdTerminal1;
    // Counted after the terminal's own handler: once a read is counted, the
    // terminal has taken what had arrived.
    int reads = 0;
    if (tcp)
      QObject::connect(form.ClientSocket1, &TClientSocket::Read, [&reads] { ++reads; });
    else
      QObject::connect(form.ApdComPort1, &TApdComPort::OnTriggerAvail, [&reads] { ++reads; });
    const auto say = [&](const QByteArray& bytes) {
      const int before = reads;
      unit->say(bytes);
      ASSERT_TRUE(RunUntil([&] { return reads > before; }));
    };
    const auto screen = [&terminal] { return terminal.lines().join('\n').trimmed().toStdString(); };
    const auto escaped = [](QByteArray bytes) {
      return bytes.replace('\b', "\\b").replace('\r', "\\r").replace('\n', "\\n").toStdString();
    };
    for (const SplitCase& c : cases) {
      for (qsizetype at = 1; at <= c.bytes.size(); ++at) {
        SCOPED_TRACE("\"" + escaped(c.bytes.left(at)) + "\" then \"" + escaped(c.bytes.mid(at)) + "\"");
        ui().Clear1->trigger();
        say(c.bytes.left(at));
        if (at < c.bytes.size()) say(c.bytes.mid(at));
        unit->say("|");
        ASSERT_TRUE(RunUntil([&] { return screen().find('|') != std::string::npos; }));
        EXPECT_EQ(screen(), tcp ? c.tcp : c.serial);
      }
    }
    destroyForms();
  }
}
