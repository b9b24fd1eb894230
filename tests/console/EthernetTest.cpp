// The console over Ethernet: the RS-232/Ethernet choice of the Setup page,
// the connect and its probe, IPSave.ini, and every command and status query
// over loopback TCP against the emulated switcher, with its faults.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>

#include "ByteCompare.h"
#include "LoopbackAddress.h"
#include "SwitcherWindowFixture.h"
#include "TApdStatusLight.h"
#include "TClientSocket.h"
#include "TRadioGroup.h"
#include "TStatusBar.h"
#include "TTimer.h"
#include "TestResponder.h"
#include "link/Readparsestatusunit.h"
#include "link/Socketunit.h"

namespace {

const QString AskDropSerial =
    "VX Control is currently connected to the VX SDI via the serial ports. Do you want to disconnect the serial port "
    "connection and try the Ethernet connection?";
const QString AskDropEthernet =
    "VX Control is currently connected to the VX SDI via the Ethernet. Do you want to disconnect the Ethernet "
    "connection and try the Serial connection?";
const QString NoAddress = "Cannot connect. Please enter an IP Address first.";
const QString ConnectError = "Socket Connection Error: Check Ethernet cable";
const QString ProbeUnanswered = "Error: Unable to connect to Vextral with given IP Address";
const QString SearchFailed =
    "\tSerial Port Connection Failed.\n\n      \t1) Please check RS-232 cable.\n      \t2) Make sure COM port is not "
    "in use.\n      \t3) Make sure Vextral boot-up initialization has been completed.\n      \t4) Go to 'Serial "
    "Port->Connect to Vextral' menu item to connect later.";
const QString EthernetReadFailed = "Vextral communication error! Please check Ethernet connections and try again (-1)";
const QString SendError = "Socket Send Error";
const QString OutputStatusFailed =
    "VX Control unable to read Output Status. (NOTE: VX Control settings on Output will be invalid)";
const char* const NotAnAddress = "IP Address must be four numbers separated by dots, not 0.0.0.0, such as 192.168.1.20";
const char* const PartAbove255 = "IP Address segments cannot be > 255";

// An address with each part written in three digits: 127.001.002.003.
std::string Padded(const std::string& address) {
  QStringList parts = QString::fromStdString(address).split('.');
  for (QString& part : parts) part = part.rightJustified(3, '0');
  return parts.join('.').toStdString();
}

// Address texts as typed, and what both readings make of them: the address
// as the edit shows it, or the refusal's message. The texts are written
// around address (127.n.h.l), one of the test's own.
struct AddressCase {
  std::string typed;
  std::string shown;
  const char* message;
};
std::vector<AddressCase> AddressCases(const std::string& address) {
  const QStringList part = QString::fromStdString(address).split('.');
  const std::string stem = part.mid(0, 3).join('.').toStdString();  // 127.n.h
  const std::string a = address;
  return {
      {a, a, nullptr},
      {" " + a, a, nullptr},
      {"+" + a, a, nullptr},
      {Padded(a), a, nullptr},
      {(part[0] + '.' + part[1] + ". " + part[2] + '.' + part[3]).toStdString(), a, nullptr},
      {"abcdef", "", NotAnAddress},
      {"a.b.c.d", "", NotAnAddress},
      {"0.0.0.0", "", NotAnAddress},
      {stem, "", NotAnAddress},
      {a + ".1", "", NotAnAddress},
      {(part[0] + ".." + part[2] + '.' + part[3]).toStdString(), "", NotAnAddress},
      {stem + ".", "", NotAnAddress},
      {a + " ", "", NotAnAddress},
      {a + "x", "", NotAnAddress},
      {stem + ".-1", "", NotAnAddress},
      {stem + ".256", "", PartAbove255},
      {stem + ".99999999999999999999", "", PartAbove255},
  };
}

std::vector<QByteArray> ProbeAndFullRead() {
  std::vector<QByteArray> lines = {"\r"};
  for (const QByteArray& line : FullRead()) lines.push_back(line);
  return lines;
}

// The marker and the header byte that begin a status payload.
QByteArray Framed() { return QByteArray("\x01\x00", 2); }

QByteArray FileBytes(const char* name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// A switcher state unlike the start state, so a read that stored nothing shows.
void Distinct(emu::SwitcherState& s) {
  s.modelCode = 11;
  s.firmware = "3.14";
  s.reclockerMask = 0x8005;
  s.frontPanelLock = 1;
  for (int o = 0; o < 16; ++o) {
    s.routes[o] = {static_cast<uint8_t>((o + 3) % 16), 1};
    s.committed[o] = s.routes[o].input;
  }
  s.presets[2].used = 1;
  s.presets[2].routes[1].input = 7;
  s.grouping.outputGroup[9] = 0;
  s.grouping.inputs[0][5] = 0;
  s.presetGrouping[6].outputGroup[3] = 2;
}

// A listener on an address of the test's own, at the port the console
// dials, that accepts nothing and whose queue one connection fills: a
// further connect is never answered, as a far end that drops it would.
class FullListener {
 public:
  FullListener() : own(BindOwnLoopback(OwnLoopbackPort, 0)) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(OwnLoopbackPort);
    inet_pton(AF_INET, own.address.c_str(), &where.sin_addr);
    filler = socket(AF_INET, SOCK_STREAM, 0);
    ok = own.fd >= 0 && connect(filler, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
  }
  ~FullListener() {
    if (accepted >= 0) close(accepted);
    close(filler);
    if (own.fd >= 0) close(own.fd);
  }
  const std::string& address() const { return own.address; }
  // Makes room in the queue: the next connect request is answered.
  void AcceptOne() { accepted = accept(own.fd, nullptr, nullptr); }
  bool ok = false;

 private:
  OwnLoopbackSocket own;
  int filler = -1;
  int accepted = -1;
};

}  // namespace

class EthernetWindowTest : public SwitcherWindowTest {
 protected:
  // The shortest bound over TCP that the switcher or the kernel must beat is
  // the stream's wait for data; the connect's watchdog (9 s) lasts 3.6 s.
  static_assert(ConsoleStreamWaitAt2s == SpeedKeeping(TcpStreamTimeoutMs));

  void SetUp() override {
    SwitcherWindowTest::SetUp();
    Clock::SetSpeedFactor(ConsoleStreamWaitAt2s);
    // The link's own data as at program start, whatever ran before.
    SetSerialConnected(false);
    Link.Receiving = false;
    Link.ReplyTimedOut = false;
    Link.ConnectTimedOut = false;
  }

  // A switcher listening on a loopback address of the test's own, at the
  // port the console dials, and reporting that address as its own.
  EmulatedSwitcher& OwnSwitcher(const emu::Faults& faults = {}) {
    switchers.push_back(std::make_unique<EmulatedSwitcher>());
    EmulatedSwitcher& sw = *switchers.back();
    EXPECT_TRUE(sw.listenOnOwnAddress());
    sw.setFaults(faults);
    sw.with([&](emu::SwitcherProtocol& p) {
      Distinct(p.state);
      p.state.ip = AddressParts(sw.address());
    });
    return sw;
  }

  static QString AddressOf(const EmulatedSwitcher& sw) { return QString::fromStdString(sw.address()); }

  void TypeAddress(const QString& text) {
    form->IPAddrEdit->clear();
    QTest::keyClicks(form->IPAddrEdit, text);
  }
  void TypeAddress(const std::string& text) { TypeAddress(QString::fromStdString(text)); }

  void Choose(int index) { form->SerialModeRadioGroup->button(index)->click(); }

  // No serial link: No to the question at start, without IPSave.ini; false
  // when the start went otherwise.
  [[nodiscard]] bool Start() {
    const bool started = ShowWithoutConnecting();
    form->MainPageControl->setActivePage(form->SetupTabSheet);
    return started;
  }

  // The Ethernet link up to sw at its address with its status read done;
  // false when it did not come up.
  [[nodiscard]] bool ConnectTo(EmulatedSwitcher& sw) {
    TypeAddress(AddressOf(sw));
    Choose(1);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    sw.clearRecord();
    return Completed([&] {
      ASSERT_EQ(form->EthernetConnected, 1);
      ASSERT_TRUE(form->ClientSocket1->Active());
      ASSERT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
    });
  }

  // The window's records hold what sw reported.
  void ExpectRecordsOf(EmulatedSwitcher& sw) {
    const emu::SwitcherState s = sw.state();
    EXPECT_EQ(Bytes(form->MatrixInfo), s.mainInfo());
    EXPECT_EQ(Bytes(form->RouteTable).left(2 * s.outputs()), s.outputStatus());
    EXPECT_EQ(Bytes(form->CommittedInput).left(s.outputs()), s.prevOutputStatus());
    EXPECT_EQ(Bytes(form->Grouping), s.groupStatus());
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(Bytes(form->Presets[n]), s.presetStatus(n)) << "preset " << n;
      EXPECT_EQ(Bytes(form->PresetGrouping[n]), s.presetGroupStatus(n)) << "preset " << n;
    }
  }

  void ExpectChoicePutBackDuringRead(bool overTcp) {
    Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
    EmulatedSwitcher& com1 = Unit();
    ASSERT_TRUE(Start());
    EmulatedSwitcher& tcp = OwnSwitcher();
    if (overTcp) {
      ASSERT_TRUE(ConnectTo(tcp));
    } else {
      const ProbingSpeed probing;
      form->SearchForVextral1->trigger();
      ASSERT_TRUE(Comport.SerialConnected);
      TypeAddress(AddressOf(tcp));
    }
    com1.clearRecord();
    tcp.clearRecord();
    const int chosen = form->SerialModeRadioGroup->itemIndex();
    int indexAfterClick = -1;
    bool clicked = false;
    QTimer::singleShot(0, form.get(), [&] {
      clicked = true;
      Choose(1 - chosen);
      indexAfterClick = form->SerialModeRadioGroup->itemIndex();
    });
    form->UpdateStatus->click();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(indexAfterClick, chosen);
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), chosen);
    EXPECT_EQ((overTcp ? tcp : com1).lines(), FullRead());
    EXPECT_EQ((overTcp ? com1 : tcp).lines(), std::vector<QByteArray>{});
    EXPECT_EQ(form->EthernetConnected, overTcp ? 1 : 0);
    EXPECT_EQ(Comport.SerialConnected, !overTcp);
    EXPECT_EQ(form->Busy, 0);
    // Once the read is over the same choice runs, and asks, as a link is up.
    TestResponder::instance().answerNext(Dialogs::Answer::No);
    Choose(1 - chosen);
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
              std::vector<QString>{overTcp ? AskDropEthernet : AskDropSerial});
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), chosen);
  }

  // Runs the message loop until sw has sent all it answers to what it received.
  static void WaitUntilAnswered(EmulatedSwitcher& sw) {
    EXPECT_TRUE(RunUntil([&] { return !sw.answering(); }, 20000));
  }

  // The switcher stays connected and answers nothing from now on: only the
  // program's own waits run, so they run fast.
  void StopAnswering(EmulatedSwitcher& sw) {
    sw.setFaults(SwitcherWindowTest::Silent());
    Clock::SetSpeedFactor(ProgramTimersOnly);
  }
  // It answers again, within the bounds it must beat.
  void AnswerAgain(EmulatedSwitcher& sw) {
    sw.setFaults({});
    Clock::SetSpeedFactor(ConsoleStreamWaitAt2s);
  }

  // The Ethernet link lost, as the window shows it after the switcher closed
  // the connection: closed, no longer flagged, the choice back at RS-232.
  void ExpectEthernetLinkLost() {
    EXPECT_FALSE(form->ClientSocket1->Active());
    EXPECT_EQ(form->EthernetConnected, 0);
    EXPECT_EQ(form->EthernetLinkLost, 1);
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    EXPECT_EQ(form->Busy, 0);
    EXPECT_FALSE(Application::IsHourglassCursor());
  }

  // Ethernet chosen again, to the switcher answering again: it connects and
  // reads the switcher's state with no box; the read's first line may be the
  // "TAKE 0" of a route left pending. False when it did not come up.
  [[nodiscard]] bool Reconnect(EmulatedSwitcher& sw) {
    AnswerAgain(sw);
    sw.clearRecord();
    form->MainPageControl->setActivePage(form->SetupTabSheet);
    Choose(1);
    return Completed([&] {
      EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{});
      std::vector<QByteArray> lines = sw.lines();
      if (lines.size() > 1 && lines[1] == "TAKE 0\r") lines.erase(lines.begin() + 1);
      EXPECT_EQ(lines, ProbeAndFullRead());
      ASSERT_EQ(form->EthernetConnected, 1);
      ASSERT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
      ExpectRecordsOf(sw);
      ExpectSwitcherMatchesWindow(sw);
    });
  }

  // A command given on the window, after what comes before it (answered),
  // and the line the switcher is sent once it has stopped.
  struct StoppedCase {
    const char* name;
    std::function<void()> before;
    std::function<void()> action;
    QByteArray line;
  };
  // Each action, against a switcher that has stopped answering: the one
  // box, the lost link, the window as before, and the way back.
  void ExpectEachLosesTheLinkWithOneBox(const std::vector<StoppedCase>& cases) {
    ASSERT_TRUE(Start());
    EmulatedSwitcher& tcp = OwnSwitcher();
    tcp.with([](emu::SwitcherProtocol& p) {
      p.state.reclockerMask = 0;
      p.state.viState = 0;
    });
    ASSERT_TRUE(ConnectTo(tcp));
    for (const StoppedCase& c : cases) {
      SCOPED_TRACE(c.name);
      form->MainPageControl->setActivePage(form->ControlTabSheet);
      c.before();
      EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{});
      const emu::SwitcherState held = tcp.state();
      const QByteArray routes = Bytes(form->RouteTable);
      const QByteArray committed = Bytes(form->CommittedInput);
      const QByteArray reclockers = Bytes(form->ReclockerOn);
      const QByteArray info = Bytes(form->MatrixInfo);
      const QByteArray grouping = Bytes(form->Grouping);
      tcp.clearRecord();
      StopAnswering(tcp);
      c.action();
      EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
      ASSERT_TRUE(tcp.waitUntilQuiet());  // the line nobody answered has reached it
      EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{c.line});
      ExpectEthernetLinkLost();
      // The window shows what it showed before, which the switcher still holds.
      EXPECT_EQ(Bytes(form->RouteTable), routes);
      EXPECT_EQ(Bytes(form->CommittedInput), committed);
      EXPECT_EQ(Bytes(form->ReclockerOn), reclockers);
      EXPECT_EQ(Bytes(form->MatrixInfo), info);
      EXPECT_EQ(Bytes(form->Grouping), grouping);
      EXPECT_FALSE(form->ReclockerCheckBoxes[1]->isChecked());
      EXPECT_FALSE(form->VIStateCheckBox->isChecked());
      EXPECT_EQ(Bytes(tcp.state().routes), Bytes(held.routes));
      ExpectSwitcherMatchesWindow(tcp);

      ASSERT_TRUE(Reconnect(tcp));
    }
  }

  // Connected to sw, which holds presets 1 and 2 (output 1 from input 9,
  // output 2 from input 10), with the sequence's first two steps enabled:
  // preset 1 for 3 s, preset 2 for 3 s. False when it did not connect.
  [[nodiscard]] bool SequenceOfTwoPresetsOver(EmulatedSwitcher& sw) {
    sw.with([](emu::SwitcherProtocol& p) {
      for (int n = 0; n < 2; ++n) {
        p.state.presets[n] = emu::Preset{};
        p.state.presets[n].used = 1;
        p.state.presets[n].routes[n] = {static_cast<uint8_t>(n + 8), 1};
      }
    });
    if (!ConnectTo(sw)) return false;
    form->MainPageControl->setActivePage(form->SequencingTabSheet);
    form->PresetSeqEnableCheckBoxes[0]->click();
    form->PresetSeqEnableCheckBoxes[1]->click();
    return true;
  }

  // Routes output 1 from input 2 with the window's buttons.
  void RouteOneFromTwo() {
    form->MainPageControl->setActivePage(form->ControlTabSheet);
    form->OutputButtons[0]->click();
    form->InputButtons[1]->click();
  }
};

TEST_F(EthernetWindowTest, AnEthernetConnectDropsTheSerialLinkAndReadsTheWholeStateOverTcp) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);  // the serial search at start
  ASSERT_TRUE(StartConnected());
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  Clock::SetSpeedFactor(ConsoleStreamWaitAt2s);
  EmulatedSwitcher& tcp = OwnSwitcher();
  const std::string typed = Padded(tcp.address());

  TypeAddress(typed);
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  Choose(1);
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, AskDropSerial);
  EXPECT_EQ(boxes[0].caption, "Delvo Quorin - VX Control :Establish Ethernet communication with VX SDI");

  // Saved as typed, with its NUL and no line end; shown normalised (and then
  // as the switcher reports its own address).
  EXPECT_EQ(FileBytes("IPSave.ini"), QByteArray::fromStdString(typed) + '\0');
  EXPECT_EQ(form->ClientSocket1->Address, AddressOf(tcp));
  EXPECT_EQ(form->IPAddrEdit->text(), AddressOf(tcp));

  EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
  EXPECT_EQ(Unit().lines(), std::vector<QByteArray>{});
  ExpectRecordsOf(tcp);
  EXPECT_EQ(form->VideoLabels[0]->text(), "4");
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "3.14");

  EXPECT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(form->EthernetConnecting, 0);
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_FALSE(form->ApdComPort1->Open());
  EXPECT_FALSE(form->SearchForVextral1->isEnabled());
  EXPECT_TRUE(form->ReadfromVextrals1->isEnabled());
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  EXPECT_EQ(form->Busy, 0);
  EXPECT_EQ(form->Updating, 0);
  EXPECT_FALSE(form->Timer1->enabled());
  EXPECT_FALSE(Application::IsHourglassCursor());

  // Every command of the window now goes over TCP, and is answered there.
  tcp.clearRecord();
  RouteOneFromTwo();
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"RTEMP 1 2\r"});
  EXPECT_EQ(tcp.state().routes[0].input, 1);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
}

TEST_F(EthernetWindowTest, EthernetChosenWhileTheSerialLinkIsUpAndNoAnsweredChangesNothing) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  ASSERT_TRUE(StartConnected());
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  EmulatedSwitcher& tcp = OwnSwitcher();
  TypeAddress(AddressOf(tcp));
  TestResponder::instance().answerNext(Dialogs::Answer::No);
  Choose(1);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{AskDropSerial});
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_TRUE(form->ApdComPort1->Open());
  EXPECT_FALSE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_EQ(form->IPAddrEdit->text(), AddressOf(tcp));
  EXPECT_FALSE(QFile::exists("IPSave.ini"));
  EXPECT_EQ(Unit().lines(), std::vector<QByteArray>{});
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{});
}

// The message comes after the choice is back at RS-232; that click does not
// search. The flag it consumed is gone: a later RS-232 click (here the one
// that follows a refused connect) searches as usual.
TEST_F(EthernetWindowTest, AnEmptyAddressIsRefusedWithoutASearchAndALaterRS232ChoiceSearches) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  EmulatedSwitcher& com1 = Unit();
  ASSERT_TRUE(Start());
  com1.clearRecord();
  form->IPAddrEdit->clear();
  int indexDuringMessage = -1;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    indexDuringMessage = form->SerialModeRadioGroup->itemIndex();
  };
  Choose(1);
  TestResponder::instance().whileOpen = nullptr;
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{NoAddress});
  EXPECT_EQ(indexDuringMessage, 0);
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_EQ(com1.lines(), std::vector<QByteArray>{});
  EXPECT_FALSE(Comport.SerialConnected);
  EXPECT_FALSE(QFile::exists("IPSave.ini"));

  // Nothing listens at this address: the connect is refused.
  const RefusingLoopbackAddress nobody;
  ASSERT_TRUE(nobody.ok());
  TypeAddress(nobody.address());
  {
    const ProbingSpeed probing;  // the search after it finds COM1
    Choose(1);
  }
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{ConnectError});
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_FALSE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_EQ(form->EthernetConnecting, 0);
  EXPECT_FALSE(form->Timer1->enabled());
  // The click back to RS-232 found no serial link and searched.
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(com1.lines().size(), 2u + 20);
  EXPECT_FALSE(Application::IsHourglassCursor());
}

// The connect and the address change read an address text alike: what one
// takes the other takes, and a text that is no address (all letters, which
// a lenient reading would make 0.0.0.0, this machine) is refused before any
// connect. The file keeps the text as typed.
TEST_F(EthernetWindowTest, AnAddressTextIsRefusedBeforeAnyConnectAsTheAddressChangeRefusesIt) {
  ASSERT_TRUE(Start());
  const RefusingLoopbackAddress nobody;
  ASSERT_TRUE(nobody.ok());
  for (const AddressCase& c : AddressCases(nobody.address())) {
    SCOPED_TRACE("'" + c.typed + "'");
    form->ClientSocket1->Address = "(not set)";
    TypeAddress(c.typed);
    QString shownAtMessage;
    TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
      if (shownAtMessage.isEmpty()) shownAtMessage = form->IPAddrEdit->text();
    };
    Choose(1);
    TestResponder::instance().whileOpen = nullptr;
    const auto boxes = BoxTexts(TestResponder::instance().takeBoxes());
    if (c.message) {
      EXPECT_EQ(boxes, std::vector<QString>{c.message});
      EXPECT_EQ(form->ClientSocket1->Address, "(not set)");
      EXPECT_EQ(shownAtMessage, QString::fromStdString(c.typed));
    } else {
      // Nothing listens there: the connect is refused, and its RS-232 click searches.
      EXPECT_EQ(boxes, (std::vector<QString>{ConnectError, SearchFailed}));
      EXPECT_EQ(form->ClientSocket1->Address, QString::fromStdString(c.shown));
      EXPECT_EQ(shownAtMessage, QString::fromStdString(c.shown));
    }
    EXPECT_EQ(FileBytes("IPSave.ini"), QByteArray::fromStdString(c.typed) + '\0');
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    EXPECT_FALSE(form->ClientSocket1->Active());
    EXPECT_EQ(form->EthernetConnecting, 0);
  }
}

TEST_F(EthernetWindowTest, TheAddressChangeTakesAndRefusesTheTextsTheConnectDoes) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  ASSERT_TRUE(StartConnected());  // over RS-232: the change sends and does not reconnect
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  const RefusingLoopbackAddress nobody;  // reached by no connect
  ASSERT_TRUE(nobody.ok());
  for (const AddressCase& c : AddressCases(nobody.address())) {
    SCOPED_TRACE("'" + c.typed + "'");
    const QByteArray saved = FileBytes("IPSave.ini");
    TypeAddress(c.typed);
    form->IPAddressButton->click();
    const auto boxes = BoxTexts(TestResponder::instance().takeBoxes());
    const auto lines = Unit().lines();
    Unit().clearRecord();
    if (c.message) {
      EXPECT_EQ(boxes, std::vector<QString>{c.message});
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_TRUE(boxes.empty());
      const QByteArray line = "IPCONFIG " + QByteArray::fromStdString(c.shown).replace('.', ' ') + "\r";
      EXPECT_EQ(lines, std::vector<QByteArray>{line});
    }
    // Kept only once the switcher took it.
    EXPECT_EQ(FileBytes("IPSave.ini"), c.message ? saved : QByteArray::fromStdString(c.typed) + '\0');
  }
}

// The watchdog ends a connect that never completes with its Ethernet text
// (no link is up yet); the attempt is dropped, so it cannot complete later.
TEST_F(EthernetWindowTest, AConnectThatNeverCompletesEndsWithTheWatchdogsEthernetMessage) {
  ASSERT_TRUE(Start());
  FullListener unanswered;
  ASSERT_TRUE(unanswered.ok);
  TypeAddress(unanswered.address());
  Clock::SetSpeedFactor(ProgramTimersOnly);  // only the watchdog ends the connect
  int connectingAtMessage = -1;
  int connectedAtMessage = -1;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) {
    if (connectingAtMessage >= 0) return;
    connectingAtMessage = form->EthernetConnecting;
    connectedAtMessage = form->EthernetConnected;
  };
  Choose(1);
  TestResponder::instance().whileOpen = nullptr;
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            (std::vector<QString>{"Error! Timeout occured. Unable to communicate with Vextral. Please verify that "
                                  "Ethernet is connected to Vextral.",
                                  SearchFailed}));
  EXPECT_EQ(connectingAtMessage, 1);
  EXPECT_EQ(connectedAtMessage, 0);
  EXPECT_EQ(form->EthernetConnecting, 0);
  EXPECT_TRUE(Link.ConnectTimedOut);
  EXPECT_FALSE(form->Timer1->enabled());
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_FALSE(form->ClientSocket1->Active());
  // With room in the queue, a repeated connect request would now be answered.
  unanswered.AcceptOne();
  RunLoop(1500);  // past the first repeat, a second after the request
  EXPECT_FALSE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_FALSE(Application::IsHourglassCursor());
}

TEST_F(EthernetWindowTest, AnIPSaveThatCannotBeWrittenIsReportedAndTheConnectGoesOn) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(QDir().mkdir("IPSave.ini"));
  TypeAddress(AddressOf(tcp));
  Choose(1);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()),
            std::vector<QString>{"Error! Unable to create IPSave.ini file. Check if disk is write-protected"});
  EXPECT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
}

TEST_F(EthernetWindowTest, AnIPSaveOfAnyContentGivesAtMostItsFirstNineteenCharacters) {
  struct Case {
    const char* name;
    QByteArray file;
    QString edit;
  };
  QByteArray binary;
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(255 - b);
  const Case cases[] = {
      {"empty", QByteArray(), QString()},
      {"blanks", QByteArray("  \n\t "), QString()},
      {"binary", binary, QString::fromLatin1(binary.left(19))},
      {"huge", QByteArray(4 << 20, '7'), QString(19, '7')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form = std::make_unique<TMatrixForm>();
    form->IPAddrEdit->setText("before");
    QFile file("IPSave.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.file);
    file.close();
    TestResponder::instance().answerNext(Dialogs::Answer::No);
    form->show();
    EXPECT_EQ(TestResponder::instance().takeBoxes().size(), 2u);  // the question and the note
    EXPECT_EQ(form->IPAddrEdit->text(), c.edit);
  }
}

// The probe goes unanswered: its message, then, with the socket still open,
// the question whether to drop the Ethernet connection. No keeps Ethernet
// chosen without asking again; Yes tries the serial search.
TEST_F(EthernetWindowTest, AnUnansweredProbeAsksWhetherToDropTheEthernetConnection) {
  emu::Faults silent;
  silent.silent = true;
  EmulatedSwitcher& tcp = OwnSwitcher(silent);
  ASSERT_TRUE(Start());
  TypeAddress(AddressOf(tcp));
  // Once the connection is up nothing answers.
  QObject::connect(form->ClientSocket1, &TClientSocket::Connect, form.get(),
                   [] { Clock::SetSpeedFactor(ProgramTimersOnly); });
  TestResponder::instance().answerNext(Dialogs::Answer::No);
  Choose(1);
  auto boxes = TestResponder::instance().takeBoxes();
  EXPECT_EQ(BoxTexts(boxes), (std::vector<QString>{ProbeUnanswered, AskDropEthernet}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Delvo Quorin - VX Control :Establish Serial communication with VX SDI");
  ASSERT_TRUE(tcp.waitUntilQuiet());  // the probe nobody answered has reached it
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"\r"});
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  EXPECT_TRUE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 1);  // as the connect event left it
  EXPECT_FALSE(Comport.SerialConnected);

  // Yes, without a serial switcher: the search fails and Ethernet stays chosen.
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  Choose(0);
  boxes = TestResponder::instance().takeBoxes();
  EXPECT_EQ(BoxTexts(boxes), (std::vector<QString>{AskDropEthernet, SearchFailed}));
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  EXPECT_TRUE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 1);
}

TEST_F(EthernetWindowTest, RS232ChosenWhileEthernetIsUpAndNoAnsweredStaysAtEthernetWithoutAskingAgain) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  TestResponder::instance().answerNext(Dialogs::Answer::No);
  Choose(0);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{AskDropEthernet});
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  EXPECT_TRUE(form->ClientSocket1->Active());
  EXPECT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{});
}

TEST_F(EthernetWindowTest, RS232ChosenWhileEthernetIsUpAndYesAnsweredMovesToTheSerialLink) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);
  EmulatedSwitcher& com1 = Unit();
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  com1.clearRecord();
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  {
    const ProbingSpeed probing;  // the search finds COM1
    Choose(0);
  }
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{AskDropEthernet});
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(com1.lines().size(), 2u + 20);  // the search's probes, its "\r" and the read over RS-232
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{});
  EXPECT_FALSE(form->ClientSocket1->Active());
  EXPECT_TRUE(RunUntil([&] { return form->EthernetConnected == 0; }));
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
}

// A COM item used while Ethernet is up flags both links: commands go over
// RS-232, status queries over TCP.
TEST_F(EthernetWindowTest, WithBothLinksFlaggedCommandsGoOverRS232AndQueriesOverTcp) {
  EmulatedSwitcher& com1 = Unit();
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  // The waits on the serial link from here on, the COM item's probe at ConsoleProbeAt2s.
  const auto pace = AnsweredWaitsAt2s();
  com1.clearRecord();
  form->COM11->trigger();
  QObject::disconnect(pace);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_TRUE(Comport.SerialConnected);
  EXPECT_EQ(form->EthernetConnected, 1);
  // The COM connect's own read went over TCP.
  EXPECT_EQ(tcp.lines(), FullRead());
  EXPECT_EQ(com1.lines().size(), 2u);  // the probe and the connect's "\r"
  tcp.clearRecord();
  com1.clearRecord();

  RouteOneFromTwo();
  EXPECT_EQ(com1.lines(), std::vector<QByteArray>{"RTEMP 1 2\r"});
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{});
  com1.clearRecord();

  // The read cancels the pending route, with a command over RS-232.
  form->UpdateStatus->click();
  EXPECT_EQ(tcp.lines(), FullRead());
  EXPECT_EQ(com1.lines(), std::vector<QByteArray>{"TAKE 0\r"});
}

// ---- The transport's edge cases ----

// A command marked "no wait" is written and not awaited: the next exchange
// drops its late answer, so it cannot pass for that exchange's reply.
TEST_F(EthernetWindowTest, ACommandWithoutWaitIsSentAndItsLateAnswerDoesNoHarm) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  // Long enough that its prompt would end the next status reply.
  emu::Faults late;
  late.rawReplyFor["UPSYS"] = QByteArray(30, 'j') + "\r\n#";
  tcp.setFaults(late);
  SendSystemSave();
  ASSERT_TRUE(tcp.waitForLines(1, 5000));
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"UPSYS\r"});
  WaitUntilAnswered(tcp);  // the late answer has come
  ASSERT_EQ(ReadMainInfo(), 1);
  EXPECT_EQ(Bytes(form->MatrixInfo), tcp.state().mainInfo());
}

TEST_F(EthernetWindowTest, StatusRepliesAreJoinedFromTheirPiecesAndEndOnlyAtARealPrompt) {
  struct Case {
    const char* name;
    std::function<void(emu::SwitcherState&, emu::Faults&)> setUp;
  };
  const Case cases[] = {
      {"pieces of 7 bytes",
       [](emu::SwitcherState&, emu::Faults& f) {
         f.pieceSize = 7;
         f.pieceGapMs = 1;
       }},
      {"one byte at a time", [](emu::SwitcherState&, emu::Faults& f) { f.pieceSize = 1; }},
      // Prompt characters inside the payloads are data.
      {"prompts in the payloads",
       [](emu::SwitcherState& s, emu::Faults&) {
         s.firmware = "#2#07";
         s.routes[0].input = '#';
         s.committed[3] = '#';
         s.grouping.inputs[7][15] = '#';
         s.presets[7].routes[0].taken = '#';
       }},
      {"leading bytes with prompts", [](emu::SwitcherState&, emu::Faults& f) { f.leading = "##\r\n#"; }},
  };
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcp.with([&](emu::SwitcherProtocol& p) {
      Distinct(p.state);
      p.faults = {};
      c.setUp(p.state, p.faults);
    });
    form->UpdateStatus->click();
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(tcp.lines(), FullRead());
    tcp.clearRecord();
    ExpectRecordsOf(tcp);
  }
}

// A unit whose network side forwards a slow serial line sends each byte on
// its own: at 2400 baud the grouping reply (175 bytes, 4 ms apart) comes in
// about as many reads. It is read whole, and the connect's read shows no box.
TEST_F(EthernetWindowTest, AReplyTrickledByteByByteAt2400BaudIsReadWhole) {
  Clock::SetSpeedFactor(ConsolePromptWaitAt2s);  // the reply takes 0.7 s of real time; its bound stays 5 s
  emu::Faults slow;
  slow.baud = 2400;
  slow.slowOnlyFor = {"GINFOVX"};
  EmulatedSwitcher& tcp = OwnSwitcher(slow);
  tcp.with([](emu::SwitcherProtocol& p) {
    for (int g = 0; g < 8; ++g) p.state.grouping.outputGroup[g] = static_cast<uint8_t>(g);
    p.state.grouping.inputs[7][15] = 7;
  });
  ASSERT_TRUE(Start());
  TypeAddress(AddressOf(tcp));
  Choose(1);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
  ExpectRecordsOf(tcp);
}

TEST_F(EthernetWindowTest, BytesAfterThePromptAreCopiedAndDoNoHarm) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  const QByteArray info = tcp.state().mainInfo();
  emu::Faults f;
  f.rawReplyFor["MINFOVX"] = Framed() + info + "\r\n#after the prompt";
  tcp.setFaults(f);
  ASSERT_EQ(ReadMainInfo(), 1);
  EXPECT_EQ(Bytes(form->MatrixInfo), info);
  const auto& reply = Link.ReplyBuffer;
  const QByteArray whole = Framed() + info + "\r\n#after the prompt";
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), whole.size()), whole);
  tcp.setFaults({});
  ASSERT_EQ(ReadOutputStatus(), 1);
  EXPECT_EQ(Bytes(form->RouteTable).left(32), tcp.state().outputStatus());
}

TEST_F(EthernetWindowTest, AQueryWithTheSocketInactiveSendsNothingAndFailsAsTimedOut) {
  ASSERT_TRUE(Start());
  form->EthernetConnected = 1;
  ASSERT_FALSE(form->ClientSocket1->Active());
  form->MainStatusBar->setSimpleText("before");
  EXPECT_EQ(ReadMainInfo(), 0);
  EXPECT_TRUE(Link.ReplyTimedOut);
  EXPECT_EQ(form->MainStatusBar->simpleText(), "before");  // no parse error
  EXPECT_FALSE(TcpSendAwaitReply("\r"));
  SendCommandTcp();
  SendCommandTcpAwait();
}

// Replies that never end, or end only past the reply buffer, stop within the
// chunk store and the reply buffer: the read fails, nothing is stored, and
// the link counts as lost, so choosing Ethernet again connects anew.
TEST_F(EthernetWindowTest, AReplyThatNeverEndsStopsWithinItsLimitsAndFailsTheRead) {
  struct Case {
    const char* name;
    emu::Faults faults;
  };
  emu::Faults endless;
  endless.endlessFor = {"MINFOVX"};
  emu::Faults trickle;  // more small pieces than the chunk store has chunks, and no prompt
  trickle.rawReplyFor["MINFOVX"] = Framed() + QByteArray(3000, 'x');
  trickle.pieceSize = 10;
  trickle.pieceGapMs = 1;
  emu::Faults late;  // the prompt comes only after more than the reply buffer holds
  late.rawReplyFor["MINFOVX"] = Framed() + QByteArray(ReplyBufferSize + 100, 'x') + "\r\n#";
  emu::Faults noPrompt;
  noPrompt.rawReplyFor["MINFOVX"] = Framed() + QByteArray(40, 'x');
  const Case cases[] = {{"endless", endless}, {"trickle", trickle}, {"late prompt", late}, {"no prompt", noPrompt}};
  ASSERT_TRUE(Start());
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    EmulatedSwitcher& tcp = OwnSwitcher();
    ASSERT_TRUE(ConnectTo(tcp));
    // The last byte of the reported address stands where a prompt may end
    // the reply, so an address ending in 35 ("#") would end the endless one:
    // the switcher reports an address of the test's choosing, not the
    // process's own.
    tcp.with([](emu::SwitcherProtocol& p) { p.state.ip = {10, 1, 2, 3}; });
    const QByteArray before = Bytes(form->MatrixInfo);
    tcp.setFaults(c.faults);
    // The read fails whichever bound ends it first, so its waits may run
    // faster than the link's own.
    Clock::SetSpeedFactor(ProgramTimersOnly);
    form->UpdateStatus->click();
    Clock::SetSpeedFactor(ConsoleStreamWaitAt2s);
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{EthernetReadFailed});
    EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"MINFOVX\r"});
    EXPECT_EQ(Bytes(form->MatrixInfo), before);
    const auto& reply = Link.ReplyBuffer;
    EXPECT_PRED_FORMAT2(EqualBytes, Bytes(reply), QByteArray(sizeof reply, '\0'));
    EXPECT_EQ(form->Busy, 0);
    EXPECT_EQ(form->MainStatusBar->simpleText(), QString());
    EXPECT_FALSE(form->ClientSocket1->Active());
    EXPECT_EQ(form->EthernetConnected, 0);
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    // Once the switcher behaves, Ethernet chosen again reads it whole.
    WaitUntilAnswered(tcp);
    tcp.setFaults({});
    tcp.clearRecord();
    Choose(1);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
    form->ClientSocket1->Close();
    EXPECT_TRUE(RunUntil([&] { return form->EthernetConnected == 0; }));
    Choose(0);  // the next case starts from RS-232
    TestResponder::instance().takeBoxes();
  }
}

// ---- The far end going away ----

// Cut off in the middle of a reply, the read stops there with that query's
// box alone (nothing after the cut counts as read), the disconnect event
// clears EthernetConnected and turns the choice back to RS-232 without a
// search, and choosing Ethernet connects again. A read's box names the link
// it was meant for, also when the connection went away during it or before it.
TEST_F(EthernetWindowTest, AFarEndThatClosesMidReplyFailsTheReadAndAllowsAReconnect) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  const auto before = form->Presets;
  emu::Faults gone;
  gone.hangUpOn = "OINFOVX";
  tcp.setFaults(gone);
  tcp.with([](emu::SwitcherProtocol& p) { p.state.presets[0].used = 1; });
  form->UpdateStatus->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{OutputStatusFailed});
  EXPECT_EQ(tcp.lines(), (std::vector<QByteArray>{"MINFOVX\r", "OINFOVX\r"}));
  EXPECT_TRUE(tcp.hungUp());
  EXPECT_EQ(Bytes(form->Presets), Bytes(before));  // nothing after the cut was stored
  EXPECT_TRUE(RunUntil([&] { return form->EthernetConnected == 0; }));
  EXPECT_FALSE(form->ClientSocket1->Active());
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
  EXPECT_EQ(form->Busy, 0);

  // A read now has no link; it was Ethernet that went away.
  form->UpdateStatus->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{EthernetReadFailed});

  // Reconnect: Ethernet chosen again (the read put the unit's own address
  // into the edit).
  tcp.setFaults({});
  tcp.clearRecord();
  TypeAddress(AddressOf(tcp));
  Choose(1);
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
  EXPECT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  ExpectRecordsOf(tcp);

  // Cut off in the main information: the read's own box, naming Ethernet.
  gone.hangUpOn = "MINFOVX";
  tcp.setFaults(gone);
  form->UpdateStatus->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{EthernetReadFailed});
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
}

// A query whose reply never comes to its end, on a connection that stays up:
// the read stops there with that query's box alone, nothing more goes out,
// and the link is lost as if the switcher had closed it: the connection is
// closed and the choice is back at RS-232. Ethernet chosen again, with the
// switcher answering again, connects and reads everything.
TEST_F(EthernetWindowTest, AReadStopsAtAQueryWhoseReplyNeverEnds) {
  struct Case {
    const char* name;
    emu::Faults faults;
  };
  emu::Faults unanswered;
  unanswered.noPromptFor = {"OINFOVX"};
  emu::Faults cut;
  cut.cutOffFor = {"OINFOVX"};
  const Case cases[] = {{"unanswered", unanswered}, {"cut off", cut}};
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tcp.setFaults(c.faults);
    form->UpdateStatus->click();
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{OutputStatusFailed});
    EXPECT_EQ(tcp.lines(), (std::vector<QByteArray>{"MINFOVX\r", "OINFOVX\r"}));
    EXPECT_FALSE(form->ClientSocket1->Active());
    EXPECT_EQ(form->EthernetConnected, 0);
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    EXPECT_EQ(form->Busy, 0);

    WaitUntilAnswered(tcp);
    tcp.setFaults({});
    tcp.clearRecord();
    Choose(1);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    EXPECT_EQ(tcp.lines(), ProbeAndFullRead());
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
    ExpectRecordsOf(tcp);
    tcp.clearRecord();
  }
}

// After the switcher closes the connection, or dies, each command that no
// longer reaches it shows its box, and the window shows only what the
// switcher took: the route it answered stays pending, the route and the
// Take that never went out change nothing.
TEST_F(EthernetWindowTest, ALostConnectionTellsTheOperatorAndTheWindowShowsOnlyWhatTheSwitcherTook) {
  struct Case {
    const char* name;
    bool dies;  // else it closes the connection right after answering the route
  };
  const Case cases[] = {{"closes", false}, {"dies", true}};
  ASSERT_TRUE(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedSwitcher& tcp = OwnSwitcher();
    tcp.with([](emu::SwitcherProtocol& p) {
      p.state.routes[2] = {emu::None, 1};
      p.state.committed[2] = emu::None;
    });
    ASSERT_TRUE(ConnectTo(tcp));
    emu::Faults gone;
    if (!c.dies) gone.hangUpOn = "RTEMP";
    tcp.setFaults(gone);
    form->MainPageControl->setActivePage(form->ControlTabSheet);
    form->OutputButtons[2]->click();
    form->InputButtons[4]->click();
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    if (c.dies) tcp.die();

    // At once, before the window has heard of it.
    form->OutputButtons[2]->click();
    form->InputButtons[5]->click();
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
    EXPECT_EQ(form->VideoLabels[2]->text(), "5");
    EXPECT_EQ(form->VideoLabels[2]->color(), clRed);

    // A moment later: the window knows, and the choice shows no Ethernet link.
    EXPECT_TRUE(RunUntil([&] { return form->EthernetConnected == 0; }));
    EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 0);
    EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
    form->TakeButton->click();
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});

    // A setup switch that did not go out goes back, and is not kept.
    form->MainPageControl->setActivePage(form->SetupTabSheet);
    const uint8_t lock = form->MatrixInfo.FrontPanelLock;
    form->FrontPanelLockCheckBox->click();
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
    EXPECT_EQ(form->FrontPanelLockCheckBox->isChecked(), lock != 0);
    EXPECT_EQ(form->MatrixInfo.FrontPanelLock, lock);

    // A read: its "TAKE 0" for the pending route does not go out, and its box
    // is the read's only one.
    form->UpdateStatus->click();
    EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
    EXPECT_EQ(form->VideoLabels[2]->color(), clRed);

    EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"RTEMP 3 5\r"});
    EXPECT_EQ(tcp.state().routes[2].input, 4);
    EXPECT_EQ(tcp.state().routes[2].taken, 0);
    ExpectSwitcherMatchesWindow(tcp);
    EXPECT_EQ(form->Busy, 0);
    EXPECT_FALSE(Application::IsHourglassCursor());
  }
}

// A preset sequence running over TCP when the switcher dies: the next
// step's recall does not go out, one box tells the operator, the sequence
// stops and the window keeps what the switcher has.
TEST_F(EthernetWindowTest, ASequenceOverALostConnectionStopsAtItsNextStepWithOneBox) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(SequenceOfTwoPresetsOver(tcp));
  // The switcher's end of the connection must be gone before the dwell is:
  // it lasts 2 s of real time.
  Clock::SetSpeedFactor(SpeedKeeping(3000));
  form->PresetSeqStartButton->click();
  ASSERT_TRUE(form->PresetSeqApdStatusLight->lit());
  EXPECT_EQ(tcp.lines().front(), "RPRST 1 0\r");
  tcp.die();

  EXPECT_TRUE(RunUntil([this] { return !form->PresetSeqApdStatusLight->lit(); }, 10000));
  Clock::SetSpeedFactor(ProgramTimersOnly);  // nothing answers from here on
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_TRUE(form->PresetSequenceActiveBox->isEnabled());
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  RunForProgramTime(3 * 3000);  // three dwells: nothing more is tried
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  EXPECT_EQ(form->VideoLabels[0]->text(), "9");
  ExpectSwitcherMatchesWindow(tcp);
}

// ---- A switcher that stays connected and stops answering ----

// A command whose reply does not come within its wait has lost the link, as
// a status query left unanswered has: its one box is the one a command shows
// after the switcher closed the connection, nothing of it is shown as done,
// and the connection is closed as lost. Ethernet chosen again, once the
// switcher answers, connects and reads what the switcher really holds.
TEST_F(EthernetWindowTest, ARoutingCommandAStoppedSwitcherLeavesUnansweredLosesTheLinkWithOneBox) {
  ExpectEachLosesTheLinkWithOneBox({
      {"route", [&] { form->OutputButtons[0]->click(); }, [&] { form->InputButtons[1]->click(); }, "RTEMP 1 2\r"},
      {"Take", [&] { RouteOneFromTwo(); }, [&] { form->TakeButton->click(); }, "TAKE 1\r"},
      {"Cancel", [&] { RouteOneFromTwo(); }, [&] { form->CancelTakeButton->click(); }, "TAKE 0\r"},
      {"Clear All", [] {}, [&] { form->ClearAllRoutingButton->click(); }, "CLEAR\r"},
      {"reclocker", [] {}, [&] { form->ReclockerCheckBoxes[1]->click(); }, "RCLOCK 2 1\r"},
  });
}

TEST_F(EthernetWindowTest, AGroupingCommandAStoppedSwitcherLeavesUnansweredLosesTheLinkWithOneBox) {
  const auto groupingPage = [&] { form->MainPageControl->setActivePage(form->GroupingTabSheet); };
  ExpectEachLosesTheLinkWithOneBox({
      {"group", groupingPage, [&] { form->GroupOutputButtons[2]->click(); }, "GADD 1 3 101\r"},
      {"Remove All", groupingPage, [&] { form->GroupingRemoveAllButton->click(); }, "GCLEAR 201\r"},
  });
}

TEST_F(EthernetWindowTest, ASetupCommandAStoppedSwitcherLeavesUnansweredLosesTheLinkWithOneBox) {
  const auto setupPage = [&] { form->MainPageControl->setActivePage(form->SetupTabSheet); };
  ExpectEachLosesTheLinkWithOneBox({
      {"vertical switching", setupPage, [&] { form->VIStateCheckBox->click(); }, "VISTATE 1\r"},
      {"System Recall", setupPage, [&] { form->SystemRecallButton->click(); }, "RSYS\r"},
  });
}

// A status query left unanswered and a command left unanswered are one
// fault: the same lost link, each with its own single box, and the same
// way back.
TEST_F(EthernetWindowTest, AStatusReadAStoppedSwitcherLeavesUnansweredLosesTheLinkAsACommandDoes) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  const QByteArray info = Bytes(form->MatrixInfo);
  tcp.with([](emu::SwitcherProtocol& p) { p.state.firmware = "9.99"; });
  tcp.clearRecord();
  StopAnswering(tcp);
  form->UpdateStatus->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{EthernetReadFailed});
  ASSERT_TRUE(tcp.waitUntilQuiet());
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"MINFOVX\r"});
  ExpectEthernetLinkLost();
  EXPECT_EQ(Bytes(form->MatrixInfo), info);
  // A command now has no link, and says so at once.
  RouteOneFromTwo();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"MINFOVX\r"});
  ASSERT_TRUE(Reconnect(tcp));
  EXPECT_EQ(form->FirmwareVersionLabel->text(), "9.99");
}

// A running sequence whose switcher stops: the step that meets the silence
// shows one box and the sequence stops there, as Stop does; nothing more is
// tried. Ethernet chosen again shows what the switcher holds.
TEST_F(EthernetWindowTest, ASequenceStopsWithOneBoxAtTheStepAStoppedSwitcherLeavesUnanswered) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(SequenceOfTwoPresetsOver(tcp));
  tcp.clearRecord();
  form->PresetSeqStartButton->click();
  ASSERT_TRUE(form->PresetSeqApdStatusLight->lit());
  ASSERT_FALSE(tcp.lines().empty());
  EXPECT_EQ(tcp.lines().front(), "RPRST 1 0\r");
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{});

  tcp.clearRecord();
  StopAnswering(tcp);
  EXPECT_TRUE(RunUntil([this] { return !form->PresetSeqApdStatusLight->lit(); }));
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  EXPECT_FALSE(form->PresetSeqTimer->enabled());
  EXPECT_TRUE(form->PresetSequenceActiveBox->isEnabled());
  RunForProgramTime(3 * 3000);  // three dwells: nothing more is tried
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{});
  ASSERT_TRUE(tcp.waitUntilQuiet());
  // The recall goes out unawaited; its first reclocker line is left unanswered.
  EXPECT_EQ(tcp.lines(), (std::vector<QByteArray>{"RPRST 2 0\r", "RCLOCK 1 0\r"}));
  ExpectEthernetLinkLost();

  ASSERT_TRUE(Reconnect(tcp));
  EXPECT_EQ(form->VideoLabels[0]->text(), "9");  // preset 1's route: the switcher never took preset 2
  EXPECT_FALSE(form->PresetSeqApdStatusLight->lit());
}

// An address change given up because the link was lost leaves "IPSave.ini"
// as it was and shows its address again, with one box; Ethernet chosen
// again dials that address, not the one the switcher never got.
TEST_F(EthernetWindowTest, AGivenUpAddressChangeShowsTheSavedAddressAndTheNextConnectGoesThere) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  const std::string typed = Padded(tcp.address());  // saved as typed, dialled normalised
  TypeAddress(typed);
  Choose(1);
  ASSERT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{});
  const QByteArray saved = QByteArray::fromStdString(typed) + '\0';
  ASSERT_EQ(FileBytes("IPSave.ini"), saved);

  tcp.clearRecord();
  StopAnswering(tcp);
  RouteOneFromTwo();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  ExpectEthernetLinkLost();

  const RefusingLoopbackAddress nobody;  // where a connect to the typed address would go
  ASSERT_TRUE(nobody.ok());
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  TypeAddress(nobody.address());
  form->IPAddressButton->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  EXPECT_EQ(FileBytes("IPSave.ini"), saved);
  EXPECT_EQ(form->IPAddrEdit->text(), QString::fromStdString(typed));
  ASSERT_TRUE(tcp.waitUntilQuiet());
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{"RTEMP 1 2\r"});

  ASSERT_TRUE(Reconnect(tcp));
  EXPECT_EQ(form->ClientSocket1->Address, AddressOf(tcp));
  EXPECT_EQ(FileBytes("IPSave.ini"), saved);
}

// ---- The mode choice while another operation holds Busy ----

// A choice made while a status read waits for its reply would take the link
// from under it: the choice is put back and nothing else happens.
TEST_F(EthernetWindowTest, AModeChoiceDuringAStatusReadOverTcpIsPutBack) { ExpectChoicePutBackDuringRead(true); }

TEST_F(EthernetWindowTest, AModeChoiceDuringAStatusReadOverRS232IsPutBack) { ExpectChoicePutBackDuringRead(false); }

// The window's close box, answered Yes: the connection is closed and the
// program ends.
TEST_F(EthernetWindowTest, ClosingTheWindowClosesTheTcpConnectionAndEndsTheProgram) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  bool activeAtEnd = true;
  Process::SetEndHandler([&](int code) {
    endRequests.push_back(code);
    activeAtEnd = form->ClientSocket1->Active();
  });
  TestResponder::instance().answerNext(Dialogs::Answer::Yes);
  EXPECT_TRUE(form->close());
  const auto boxes = TestResponder::instance().takeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to exit this application?");
  EXPECT_EQ(endRequests, std::vector<int>{0});
  EXPECT_FALSE(activeAtEnd);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->EthernetConnected, 0);
  EXPECT_EQ(tcp.lines(), std::vector<QByteArray>{});  // nothing more went out
}

// An address change after the switcher closed the connection never reaches
// it: its box, and "IPSave.ini" keeps the address the switcher has.
TEST_F(EthernetWindowTest, AnAddressChangeOverALostConnectionLeavesIPSaveAsItWas) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& tcp = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(tcp));
  const QByteArray saved = FileBytes("IPSave.ini");
  ASSERT_EQ(saved, QByteArray::fromStdString(tcp.address()) + '\0');
  tcp.die();
  form->MainPageControl->setActivePage(form->SetupTabSheet);
  TypeAddress(std::string("192.0.2.20"));
  form->IPAddressButton->click();
  EXPECT_EQ(BoxTexts(TestResponder::instance().takeBoxes()), std::vector<QString>{SendError});
  EXPECT_EQ(FileBytes("IPSave.ini"), saved);
  EXPECT_TRUE(RunUntil([&] { return form->EthernetConnected == 0; }));
  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
}

TEST_F(EthernetWindowTest, AChangedAddressOverEthernetReconnectsToTheNewAddressAndReadsItsState) {
  ASSERT_TRUE(Start());
  EmulatedSwitcher& before = OwnSwitcher();
  EmulatedSwitcher& after = OwnSwitcher();
  ASSERT_TRUE(ConnectTo(before));
  after.clearRecord();

  TypeAddress(AddressOf(after));
  form->IPAddressButton->click();

  EXPECT_TRUE(TestResponder::instance().takeBoxes().empty());
  const QByteArray address = QByteArray::fromStdString(after.address());
  EXPECT_EQ(before.lines(), std::vector<QByteArray>{"IPCONFIG " + QByteArray(address).replace('.', ' ') + "\r"});
  EXPECT_EQ(after.lines(), ProbeAndFullRead());
  EXPECT_EQ(FileBytes("IPSave.ini"), address + '\0');
  EXPECT_EQ(form->ClientSocket1->Address, AddressOf(after));
  EXPECT_EQ(form->EthernetConnected, 1);
  EXPECT_EQ(form->SerialModeRadioGroup->itemIndex(), 1);
  ExpectRecordsOf(after);
}
