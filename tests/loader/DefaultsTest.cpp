// The defaults file: its lines read within their limits, each value as its
// line gives it, and the whole file applied to the window.
#include <QAction>
#include <QLineEdit>

#include "LoaderDefaults.h"
#include "LoaderFixture.h"
#include "TAdTerminal.h"
#include "ui_ClientSocketForm.h"

using namespace LoaderDefaults;

namespace {

// Lists SignificantLines' result as (number, value) pairs. A line without '=' shows as "<no =>",
// so it stays distinct from a line whose value is empty.
std::vector<std::pair<int, std::string>> numbered(const QByteArray& content) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& line : SignificantLines(content))
    out.emplace_back(line.number, line.hasValue ? line.value : std::string("<no =>"));
  return out;
}

// A file whose significant line n is "Key<n>=" + value, the others given.
QByteArray withLines(const std::map<int, QByteArray>& values, int count) {
  QByteArray content = "[Loader]\r\n; settings by position\r\n";
  for (int n = 1; n <= count; ++n) {
    const auto v = values.find(n);
    content += "Key" + QByteArray::number(n) + "=" + (v == values.end() ? QByteArray("x") : v->second) + "\r\n";
  }
  return content;
}

}  // namespace

TEST(DefaultsLines, CountOnlySignificantLinesWithEitherLineEnd) {
  using V = std::vector<std::pair<int, std::string>>;
  // Section headers, ';' comments and empty lines are not counted, whether lines end in LF or CR
  // LF.
  EXPECT_EQ(numbered("[Section]\n; comment\n\n\r\n[Other]\r\n;x=1\n"), V{});
  // A value keeps its surrounding spaces and starts after the '='. The final line is read even
  // without an LF.
  EXPECT_EQ(numbered("a=1\r\n\r\n;c\nb= 2 \n   \n[s]\nc=3"),
            (V{{1, "1"}, {2, " 2 "}, {3, "<no =>"}, {4, "3"}}));  // a blank line counts; no final LF
  // The value starts after the first '=', so "a=b=c" gives "b=c". "stray text" still takes a
  // number, and "d=" gives an empty value.
  EXPECT_EQ(numbered("a=b=c\nstray text\nd=\n"), (V{{1, "b=c"}, {2, "<no =>"}, {3, ""}}));
  EXPECT_EQ(numbered("k=\tv\r\r\n"), (V{{1, "\tv\r"}}));  // only the CR before LF goes
}

// Forty lines are offered, but reading stops after the 29th, whose value is "29".
TEST(DefaultsLines, ReadAtMostTwentyNineLinesOfBoundedLength) {
  QByteArray many;
  for (int n = 1; n <= 40; ++n) many += "k=" + QByteArray::number(n) + "\n";
  const auto lines = SignificantLines(many);
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines.back().value, "29");

  const auto longLine = SignificantLines("k=" + QByteArray(5000, 'x') + "\r\nnext=1\n");
  ASSERT_EQ(longLine.size(), 2u);
  EXPECT_EQ(longLine[0].value.size(), static_cast<size_t>(MaxLineLength - 2));
  EXPECT_EQ(longLine[1].value, "1");
}

TEST(DefaultsValues, ParseAsTheirLinesSay) {
  // An optional "COM" prefix is dropped and the leading digits are read up to the first non-digit.
  // "COM05x" gives 5, and with no digits the result is 0.
  EXPECT_EQ(ComPort("COM3"), 3);
  EXPECT_EQ(ComPort("10"), 10);
  EXPECT_EQ(ComPort("0"), 0);
  EXPECT_EQ(ComPort("COM"), 0);
  EXPECT_EQ(ComPort("COM05x"), 5);

  // Spaces before the digits and any text after them are ignored, but a tab is not skipped. "3840"
  // is refused although it parses, so well-formed digits alone are not enough. Thirty nines are
  // refused as well.
  EXPECT_EQ(BaudRate(""), std::nullopt);
  EXPECT_EQ(BaudRate(" 57600"), 57600);
  EXPECT_EQ(BaudRate("4800"), 4800);
  EXPECT_EQ(BaudRate("38400 baud"), 38400);
  EXPECT_EQ(BaudRate("\t9600"), std::nullopt);  // a tab is no blank
  EXPECT_EQ(BaudRate("3840"), std::nullopt);
  EXPECT_EQ(BaudRate(std::string(30, '9')), std::nullopt);

  // A sign and the leading digits are read after the blanks. With no digits the result is 0, and a
  // value past the int range is clamped to INT32_MAX.
  EXPECT_EQ(Integer(" -12x"), -12);
  EXPECT_EQ(Integer("abc"), 0);
  EXPECT_EQ(Integer("99999999999999999999"), INT32_MAX);

  // Spaces anywhere and letter case do not matter, but a tab or any other extra character makes
  // the value not match.
  EXPECT_TRUE(IsAutomatic("auto matic"));
  EXPECT_TRUE(IsAutomatic(" AUTOMATIC "));
  EXPECT_FALSE(IsAutomatic("automatic1"));
  EXPECT_FALSE(IsAutomatic("\tautomatic"));

  // Only "TRUE" in upper case matches, with leading spaces allowed and nothing after it.
  EXPECT_TRUE(IsEthernetOnly("TRUE"));
  EXPECT_TRUE(IsEthernetOnly(" TRUE"));
  EXPECT_FALSE(IsEthernetOnly("TRUE "));
  EXPECT_FALSE(IsEthernetOnly("true"));
  EXPECT_FALSE(IsEthernetOnly(""));

  // Four dotted parts, each 0 to 255, are needed. Leading blanks and text after a blank are
  // accepted, while three parts, a part of 256 or a negative part give nullopt.
  EXPECT_EQ(IpAddress("10.0.0.7"), (std::array<int, 4>{10, 0, 0, 7}));
  EXPECT_EQ(IpAddress(" 1.2.3.4 extra"), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(IpAddress("1.2.3.256"), std::nullopt);
  EXPECT_EQ(IpAddress("1.2.3"), std::nullopt);
  EXPECT_EQ(IpAddress("1.-2.3.4"), std::nullopt);

  // 0 is taken and 10000 refused, as is any value that is not a number.
  EXPECT_EQ(TcpPort("3001"), 3001);
  EXPECT_EQ(TcpPort(" 0"), 0);
  EXPECT_EQ(TcpPort("10000"), std::nullopt);
  EXPECT_EQ(TcpPort("port"), std::nullopt);
}

// The defaults file read into the real window.
struct DefaultsCase {
  // The case name is also the test's name and what PrintTo shows.
  const char* name;
  // The bytes written as the defaults file before the form is created.
  QByteArray content;
  std::function<void(TRomcasterForm&)> before;  // state the file meets
  // Gets the form and the texts of every box raised while the file was read.
  std::function<void(TRomcasterForm&, const std::vector<QString>& boxes)> check;
};

// Makes gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }

class DefaultsFile : public LoaderFixture, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultsFile, AppliesItsLines) {
  const DefaultsCase& c = GetParam();
  Clock::SetSpeedFactor(ProgramTimersOnly);  // no unit: the splash picture's time passes fast
  ASSERT_TRUE(writeDefaults(c.content));
  TRomcasterForm& form = create();
  // Most cases pass nullptr. When a case sets this hook, it changes the window between create()
  // and the reading of the file.
  if (c.before) c.before(form);
  form.ReadLoaderDefaults();
  // The boxes are collected right after reading, so the check sees only those that
  // ReadLoaderDefaults raised.
  c.check(form, takeBoxTexts());
}

namespace {
using Boxes = std::vector<QString>;
const QString BaudMessage = QStringLiteral("Error! Baud Rate set in INI file is invalid!");
QString field(QLineEdit* e) { return e->text(); }
}  // namespace

// The last argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsFile,
    ::testing::Values(DefaultsCase{"CommentsAndSectionsOnly", "[Serial]\n;ComPort=3\n\n[Mode]\n;Mode=automatic\n",
                                   nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     // A file with only comments and sections changes nothing: the
                                     // port, mode, baud, prompt and entry command keep the values
                                     // they start with.
                                     EXPECT_TRUE(boxes.empty());
                                     EXPECT_EQ(MainUnit.IniComPort, 0);
                                     EXPECT_EQ(MainUnit.AutomaticMode, 0);
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 38400);
                                     EXPECT_EQ(MainUnit.AppPromptChar, '#');
                                     EXPECT_EQ(MainUnit.LoaderEntryCommand, "LOADR\r\n");
                                   }},
                      DefaultsCase{"ComPortAndLineSettings",
                                   withLines({{1, "COM3"}, {2, "9600"}, {3, "7"}, {4, "2"}, {5, "2"}}, 5), nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     EXPECT_TRUE(boxes.empty());
                                     EXPECT_EQ(MainUnit.IniComPort, 3);
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 9600);
                                     EXPECT_EQ(f.ui->ComBaudLabel->text(), "9600");
                                     EXPECT_EQ(f.ApdComPort1->DataBits(), 7);
                                     EXPECT_EQ(f.ApdComPort1->Parity(), TParity::pEven);
                                     EXPECT_EQ(f.ApdComPort1->StopBits(), 2);
                                   }},
                      DefaultsCase{"InvalidLineSettingsChangeNothing",
                                   withLines({{1, "COM"}, {3, "9"}, {4, "5"}, {5, "3"}}, 5), nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     EXPECT_EQ(boxes, Boxes{BaudMessage});  // line 2 is "x"
                                     // "COM" has no digits, so the port is 0. Data bits 9, parity
                                     // 5 and stop bits 3 are out of range and leave 8, none and 1.
                                     EXPECT_EQ(MainUnit.IniComPort, 0);
                                     EXPECT_EQ(f.ApdComPort1->DataBits(), 8);
                                     EXPECT_EQ(f.ApdComPort1->Parity(), TParity::pNone);
                                     EXPECT_EQ(f.ApdComPort1->StopBits(), 1);
                                   }},
                      DefaultsCase{"EmptyBaudIsReportedAndBlankedBaudIsTaken",
                                   "a=1\nbaud=\nc=8\nd=0\ne=1\nf=\ng=\nh=\ni=\n"
                                   "j=\nk=\nl=\nm=\nn=\no=\np=\nq=\nr=\ns=\nt=\n"
                                   "u=\nv=\nw=\nx=\ny=\nz=\nbaud again= 57600\n",
                                   nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     // Line 27 is no baud line: only line 2 is reported.
                                     EXPECT_EQ(boxes, Boxes{BaudMessage});
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 38400);
                                   }},
                      DefaultsCase{"BaudBehindABlank", withLines({{1, "0"}, {2, " 57600"}}, 2), nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     // A port of 0 and a baud behind a blank are both taken
                                     // without a box.
                                     EXPECT_TRUE(boxes.empty());
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 57600);
                                     EXPECT_EQ(f.ui->ComBaudLabel->text(), "57600");
                                   }},
                      DefaultsCase{
                          "UnattendedModeAndScriptPath",
                          withLines({{2, "38400"}, {6, "  scripts/auto.sld"}, {7, " ../work"}, {8, "auto matic"}}, 8),
                          nullptr,
                          [](TRomcasterForm& f, const Boxes&) {
                            EXPECT_EQ(MainUnit.AutomaticMode, 1);
                            EXPECT_EQ(MainUnit.AutoScriptPath, "scripts/auto.sld");
                            EXPECT_EQ(f.INIOpenDialogInitialDir, "../work");
                          }},
                      DefaultsCase{"FourteenLinesSetOnlyTheNormalPrompt", withLines({{2, "38400"}, {14, " %"}}, 14),
                                   nullptr,
                                   [](TRomcasterForm&, const Boxes&) {
                                     EXPECT_EQ(MainUnit.AppPromptChar, '%');
                                     EXPECT_EQ(MainUnit.LoaderPromptChar, '>');
                                   }},
                      DefaultsCase{
                          "PromptsEntryAndLoadCommands",
                          withLines({{2, "38400"}, {14, "$$"}, {15, " ]"}, {19, " BOOT X"}, {24, " Load "}}, 24),
                          nullptr,
                          [](TRomcasterForm&, const Boxes&) {
                            EXPECT_EQ(MainUnit.AppPromptChar, '$');
                            EXPECT_EQ(MainUnit.LoaderPromptChar, ']');
                            EXPECT_EQ(MainUnit.LoaderEntryCommand, "BOOT X\r\n");
                            EXPECT_EQ(MainUnit.LoadCommand, "Load ");
                          }},
                      DefaultsCase{"EmptyPromptAndCommandLinesKeepTheirValues",
                                   withLines({{2, "38400"}, {14, ""}, {15, "   "}, {19, "  "}, {24, ""}}, 24), nullptr,
                                   [](TRomcasterForm&, const Boxes&) {
                                     EXPECT_EQ(MainUnit.AppPromptChar, '#');
                                     EXPECT_EQ(MainUnit.LoaderPromptChar, '>');
                                     EXPECT_EQ(MainUnit.LoaderEntryCommand, "LOADR\r\n");
                                     EXPECT_EQ(MainUnit.LoadCommand, "LF");
                                   }},
                      DefaultsCase{"TrueInItsFormsOnLine25", withLines({{2, "38400"}, {25, " TRUE"}}, 25), nullptr,
                                   [](TRomcasterForm&, const Boxes&) { EXPECT_EQ(MainUnit.NoComProbe, 1); }},
                      DefaultsCase{"TrueWithATrailingBlankOnLine25", withLines({{2, "38400"}, {25, "TRUE "}}, 25),
                                   nullptr, [](TRomcasterForm&, const Boxes&) { EXPECT_EQ(MainUnit.NoComProbe, 0); }},
                      DefaultsCase{"AddressAndPortOfTheEthernetDialog",
                                   withLines({{2, "38400"}, {26, "10.1.2.3"}, {27, " 4001"}}, 27), nullptr,
                                   [](TRomcasterForm&, const Boxes&) {
                                     const auto& d = *ClientSocketForm->ui;
                                     EXPECT_EQ(field(d.IPEdit1) + "." + field(d.IPEdit2) + "." + field(d.IPEdit3) +
                                                   "." + field(d.IPEdit4),
                                               "10.1.2.3");
                                     EXPECT_EQ(field(d.PortNumberTxEdit), "4001");
                                   }},
                      DefaultsCase{"OutOfRangeAddressAndPortChangeNoField",
                                   withLines({{2, "38400"}, {26, "1.2.3.256"}, {27, "10000"}}, 27), nullptr,
                                   [](TRomcasterForm&, const Boxes&) {
                                     const auto& d = *ClientSocketForm->ui;
                                     EXPECT_EQ(field(d.IPEdit1) + "." + field(d.IPEdit2) + "." + field(d.IPEdit3) +
                                                   "." + field(d.IPEdit4),
                                               "127.0.0.1");
                                     EXPECT_EQ(field(d.PortNumberTxEdit), "3000");
                                   }},
                      DefaultsCase{"HideAlreadyHiddenTerminalChangesNothing", withLines({{2, "38400"}, {20, "0"}}, 20),
                                   [](TRomcasterForm& f) { f.ui->VisibleMenu->trigger(); },
                                   [](TRomcasterForm& f, const Boxes&) {
                                     EXPECT_FALSE(f.ui->VisibleMenu->isChecked());
                                     EXPECT_EQ(f.ClientHeight(), 139);
                                   }},
                      DefaultsCase{"ShowHiddenTerminal", withLines({{2, "38400"}, {20, "1"}}, 20),
                                   [](TRomcasterForm& f) { f.ui->VisibleMenu->trigger(); },
                                   [](TRomcasterForm& f, const Boxes&) {
                                     EXPECT_TRUE(f.ui->VisibleMenu->isChecked());
                                     EXPECT_EQ(f.ClientHeight(), 420);
                                   }},
                      DefaultsCase{"LettersOnLine20HideAndColoursComeFromTheMenus",
                                   withLines({{2, "38400"}, {20, "no"}, {21, "5"}, {22, "2"}}, 22), nullptr,
                                   [](TRomcasterForm& f, const Boxes&) {
                                     EXPECT_FALSE(f.ui->VisibleMenu->isChecked());
                                     EXPECT_EQ(f.AdTerminal1->color(), QColor(255, 255, 255));
                                     EXPECT_EQ(f.AdTerminal1->fontColor(), QColor(255, 0, 0));
                                   }},
                      DefaultsCase{"ColourDefaultsAndOutOfRangeColours",
                                   withLines({{2, "38400"}, {20, "7"}, {21, "x"}, {22, "6"}}, 22),
                                   [](TRomcasterForm& f) {
                                     // Blue and green are picked first, so the check can tell
                                     // which colours the file replaced.
                                     f.ui->BackBlueMenu->trigger();
                                     f.ui->TextGreenMenu->trigger();
                                   },
                                   [](TRomcasterForm& f, const Boxes&) {
                                     EXPECT_TRUE(f.ui->VisibleMenu->isChecked());
                                     EXPECT_EQ(f.AdTerminal1->color(), QColor(0, 0, 0));        // 0: "Default"
                                     EXPECT_EQ(f.AdTerminal1->fontColor(), QColor(0, 128, 0));  // 6: nothing
                                   }},
                      DefaultsCase{"LastLineWithoutLineEnd", "a=COM2\nb=19200", nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     // The last line, which has no LF, is still applied as the
                                     // baud.
                                     EXPECT_TRUE(boxes.empty());
                                     EXPECT_EQ(MainUnit.IniComPort, 2);
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 19200);
                                   }},
                      DefaultsCase{"StrayLineShiftsLaterSettings", "port=COM2\nstray text\nbaud=19200\n", nullptr,
                                   [](TRomcasterForm& f, const Boxes& boxes) {
                                     // The stray line is line 2: no baud is set and none reported;
                                     // 19200 lands on line 3 (data bits) and is ignored.
                                     EXPECT_TRUE(boxes.empty());
                                     EXPECT_EQ(f.ApdComPort1->Baud(), 38400);
                                     EXPECT_EQ(f.ApdComPort1->DataBits(), 8);
                                   }},
                      DefaultsCase{
                          "OverLongValuesAreCutToTheirLimits",
                          withLines({{2, "38400"},
                                     {6, QByteArray(1000, 'p')},
                                     {19, QByteArray(40, 'E')},
                                     {24, QByteArray(40, 'L')}},
                                    24),
                          nullptr,
                          [](TRomcasterForm&, const Boxes& boxes) {
                            EXPECT_TRUE(boxes.empty());
                            EXPECT_EQ(MainUnit.AutoScriptPath, std::string(199, 'p'));
                            EXPECT_EQ(MainUnit.LoaderEntryCommand, std::string(17, 'E') + "\r\n");
                            EXPECT_EQ(MainUnit.LoadCommand, std::string(19, 'L'));
                          }}),
    [](const ::testing::TestParamInfo<DefaultsCase>& info) { return std::string(info.param.name); });
