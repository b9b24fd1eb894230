// The Ethernet dialog, the menu, the socket's events and the one automatic
// reconnect, against the emulated unit on loopback TCP.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "LinkedFixture.h"
#include "TAdTerminal.h"
#include "ui_ClientSocketForm.h"

namespace {

const QString CannotConnect = QStringLiteral("Error! Cannot connect to server");
const QString BadPort = QStringLiteral("Error! Port # must be greater than 1023");
const QString Connected = QStringLiteral("Connect via Ethernet successful");
const QString Closed = QStringLiteral("Ethernet connection closed");
const QString Attempting = QStringLiteral("Attempting Ethernet connection. Please wait....");
const QString Success = QStringLiteral("SUCCESS. Reading script file complete");
// The boxes of an upload that the unit's going away cut off.
const std::vector<QString> CutUpload = {
    QStringLiteral("Upload cancelled/incomplete!!! Upload for fw.bin section was incomplete."),
    QStringLiteral("Error! Communications lost.")};

uint16_t sum16(const QByteArray& bytes) {
  uint32_t sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<uint16_t>(sum);
}

QByteArray firmware(int size) {
  QByteArray bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

}  // namespace

class Ethernet : public LinkedFixture {
 protected:
  // What these tests rely on of the loader's module data, as at program start
  // (earlier tests in the same process may have changed it).
  void SetUp() override {
    LinkedFixture::SetUp();
    if (HasFatalFailure()) return;
    // A unit on this process's own address at a port the defaults file can
    // name (0 to 9999).
    for (int port = 3000; port < 3100 && !(unit && unit->ok()); ++port)
      unit = EmulatedLoaderUnit::OnTcp(ownAddress.address(), port);
    ASSERT_TRUE(unit->ok()) << "no port from 3000 to 3099 free at " << ownAddress.address();
    MainUnit.IniComPort = 0;
    MainUnit.AutomaticMode = 0;
    MainUnit.NoComProbe = 0;
    MainUnit.LoaderEntryCommand = "LOADR\r\n";
    MainUnit.LoadCommand = "LF";
    MainUnit.AppPromptChar = '#';
    MainUnit.LoaderPromptChar = '>';
    MainUnit.PromptTimeoutTicks = 400;
    MainUnit.ProbingPort = 0;
    MainUnit.PromptMinIndex = 0;
    MainUnit.Receiving = 0;
    MainUnit.ReplyTimedOut = 0;
    MainUnit.EthernetRetried = 0;
    MainUnit.UploadIdle = 1;
    MainUnit.PostUploadPauseMs = 4000;
    MainUnit.FileReady = MainUnit.AddressReady = MainUnit.VersionReady = 0;
  }

  void TearDown() override {
    MainUnit.EthernetRetried = 0;
    MainUnit.NoComProbe = 0;
    LinkedFixture::TearDown();
  }

  // Starts the loader for Ethernet only, its dialog set to the unit by the
  // defaults file (lines 25 to 27); the terminal shows a line.
  TRomcasterForm& startEthernetOnly() {
    const std::string& address = ownAddress.address();
    QByteArray defaults = "[Serial]\nport=\nbaud=38400\n";
    for (int n = 3; n <= 19; ++n) defaults += "key" + QByteArray::number(n) + "=\n";
    defaults += "terminal=1\nback=0\ntext=0\nno brand line\nload=LF\n";
    defaults += "ethernet only=TRUE\naddress=" + QByteArray::fromStdString(address) +
                "\nport=" + QByteArray::number(unit->port()) + "\n";
    EXPECT_TRUE(writeDefaults(defaults));
    TRomcasterForm& form = start();
    form.AdTerminal1->WriteString("before the connect");
    recordStatus();
    return form;
  }

  void recordStatus() {
    QObject::connect(ui().InfoStatusBar, &TStatusBar::simpleTextChanged, [this](const QString& t) { statuses << t; });
  }

  Ui::ClientSocketForm& dialog() { return *ClientSocketForm->ui; }
  TClientSocket& socket() { return *RomcasterForm->ClientSocket1; }

  // "Communication" > "Ethernet" > "Connect", then the dialog's Connect button.
  void connectThroughTheDialog() {
    ui().EnetConnect1->trigger();
    QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);
  }

  void setPortField(const QString& text) {
    dialog().PortNumberTxEdit->clear();
    QTest::keyClicks(dialog().PortNumberTxEdit, text);
  }

  // The unit's count of accepted connections once it has reached at least n
  // (the loader's connect completes before the unit's thread accepts).
  int connectionsReaching(int n) {
    RunUntil([&] { return unit->connections() >= n; });
    return unit->connections();
  }

  // Runs a script file as the technician does, through the Open-script button.
  void pickScript(const char* name) {
    TestResponder::instance().fileNext(QDir::current().filePath(QString::fromLatin1(name)));
    ui().PickButton->click();
    TestResponder::instance().takeFileRequests();
  }

  // Kills the unit once an upload has brought it this many bytes: its
  // connection closes and nothing listens any more.
  std::thread killMidUpload(long long bytes) {
    return std::thread([this, bytes] {
      const auto reached = [bytes](const emu::LoaderUnitProtocol& p) {
        return !p.uploads.empty() && p.uploads.back().received >= bytes;
      };
      if (unit->waitFor(reached, 20000)) {
        unit->setRefusing(true);
        unit->hangUp();
      }
    });
  }

  // The script ran to its end without a box and the unit holds the whole file.
  void ExpectTheScriptUploadedTheWholeFile(TRomcasterForm& form, const QByteArray& content) {
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{});
    EXPECT_EQ(status(), Success);
    const auto uploads = unit->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].complete());
    EXPECT_EQ(uploads[0].checksum, sum16(content));
    EXPECT_TRUE(form.ConfigMenu->menuAction()->isVisible());
  }

  // The killed unit back at its port, as new, in its loader mode.
  [[nodiscard]] bool unitBack() {
    const int port = unit->port();
    unit.reset();
    unit = EmulatedLoaderUnit::OnTcp(ownAddress.address(), port);
    if (!unit->ok()) return false;
    unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
    return true;
  }

  // From now on the program's own connects (the dialog's, the watchdog's
  // reconnect) run at LoaderReplyWaitAt2s, which their 7.5 s wait for the kernel
  // needs, and the rest of the test at `between`: from the connect or the
  // failure that ends each connect on.
  void ConnectsKeepTheirBound(double between) {
    speedBetweenConnects = between;
    Clock::SetSpeedFactor(between);
    if (std::exchange(pacingConnects, true)) return;
    QObject::connect(&socket(), &TClientSocket::Connecting, [] { Clock::SetSpeedFactor(LoaderReplyWaitAt2s); });
    const auto resume = [this] { Clock::SetSpeedFactor(speedBetweenConnects); };
    QObject::connect(&socket(), &TClientSocket::Connect, resume);
    QObject::connect(&socket(), &TClientSocket::Error, resume);
  }

  // Counts the socket's error events.
  void countErrors() {
    QObject::connect(&socket(), &TClientSocket::Error, [this](TClientSocket*, int, int&) { ++errors; });
  }

  QStringList statuses;
  int errors = 0;
  double speedBetweenConnects = LoaderReplyWaitAt2s;
  bool pacingConnects = false;
};

TEST_F(Ethernet, TheDialogStartsAsDesigned) {
  create();
  TClientSocketForm& d = *ClientSocketForm;
  EXPECT_EQ(d.windowTitle(), "Quorin Research Inc. :- Romcaster - Ethernet");
  EXPECT_EQ(d.size(), QSize(398, 84));
  EXPECT_TRUE(d.windowFlags() & Qt::Tool);
  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(d.isHidden());
  QStringList fields;
  for (QLineEdit* e : {dialog().IPEdit1, dialog().IPEdit2, dialog().IPEdit3, dialog().IPEdit4}) {
    fields << e->text();
    EXPECT_EQ(e->maxLength(), 3);
  }
  EXPECT_EQ(fields.join('.'), "127.0.0.1");  // harmless before the defaults file names the unit
  EXPECT_EQ(dialog().PortNumberTxEdit->text(), "3000");
  EXPECT_EQ(dialog().PortNumberTxEdit->maxLength(), 5);
  EXPECT_EQ(dialog().DisconnectButton->text(), "Disconnect ");
  EXPECT_TRUE(dialog().DisconnectButton->isHidden());
  EXPECT_EQ(dialog().DisconnectButton->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(dialog().ConnectButton->text(), "Connect ");
  EXPECT_EQ(socket().Port, 0);
  EXPECT_FALSE(socket().Active());

  // Tab order: the four address parts, the port, Connect.
  QStringList order;
  QWidget* w = dialog().IPEdit1;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden() && w->window() == &d)
      order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != dialog().IPEdit1);
  EXPECT_EQ(order.join(' '), "IPEdit1 IPEdit2 IPEdit3 IPEdit4 PortNumberTxEdit ConnectButton");

  // The menu shows it, not modal, with the focus on the first address part.
  ui().EnetConnect1->trigger();
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.isModal());
  EXPECT_EQ(d.focusWidget(), dialog().IPEdit1);
  EXPECT_TRUE(d.close());  // nothing attempted: it closes
}

TEST(EthernetPortField, IsAWholeNumberFromOneTo65535) {
  EXPECT_EQ(PortNumber("3000"), 3000);
  EXPECT_EQ(PortNumber("1"), 1);
  EXPECT_EQ(PortNumber("23"), 23);  // no lower bound at 1024
  EXPECT_EQ(PortNumber("65535"), 65535);
  EXPECT_EQ(PortNumber("+4001"), 4001);
  EXPECT_EQ(PortNumber("00080"), 80);
  for (const char* bad : {"", " ", "abc", "30a0", " 3000", "3000 ", "0", "65536", "99999", "-1", "-0", "+", "-", "+-3",
                          "1e3", "99999999999999999999"})
    EXPECT_EQ(PortNumber(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(EthernetAddressField, IsADecimalPartFrom0To255) {
  EXPECT_EQ(AddressPart("0"), 0);
  EXPECT_EQ(AddressPart("255"), 255);
  EXPECT_EQ(AddressPart("010"), 10);  // no octal
  EXPECT_EQ(AddressPart("008"), 8);
  EXPECT_EQ(AddressPart("000"), 0);
  for (const char* bad : {"", " ", "256", "999", "::1", "::", "1:", "0x1", "x1", "-1", "+1", " 1", "1 ", "1.", "1e2"})
    EXPECT_EQ(AddressPart(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST_F(Ethernet, APortFieldThatIsNoPortStartsNothing) {
  startEthernetOnly();
  ui().EnetConnect1->trigger();
  for (const char* text : {"", "abc", " ", "0", "65536", "99999", "-3000", "+"}) {
    setPortField(QString::fromLatin1(text));
    QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{BadPort}) << text;
    EXPECT_EQ(socket().Tag, 0);
    EXPECT_FALSE(socket().Active());
    EXPECT_EQ(ClientSocketForm->focusWidget(), dialog().PortNumberTxEdit);
    EXPECT_TRUE(dialog().ConnectButton->isEnabled());
    EXPECT_TRUE(dialog().IPEdit1->isEnabled());
    EXPECT_FALSE(Application::IsHourglassCursor());
    EXPECT_EQ(ClientSocketUnit.Connecting, 0);
  }
  EXPECT_FALSE(statuses.contains(Attempting));
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->connections(), 0);
  EXPECT_TRUE(ClientSocketForm->close());
  EXPECT_TRUE(ClientSocketForm->isHidden());
}

// The dialog dials the address it shows: each field a decimal part, leading
// zeros no octal. Fields that make no IPv4 address dial nothing at all, not
// IPv6 either, and fail as an address that cannot be reached.
TEST_F(Ethernet, TheAddressIsDialledAsItsFieldsShowItInDecimal) {
  startEthernetOnly();
  // The fields that make no address fail through the message loop, and the
  // dialog's wait then runs out on the program's clock alone.
  ConnectsKeepTheirBound(ProgramTimersOnly);
  int connects = 0;
  QObject::connect(&socket(), &TClientSocket::Connecting, [&connects] { ++connects; });
  ui().EnetConnect1->trigger();
  const auto typeAddress = [this](const QStringList& parts) {
    QLineEdit* const fields[] = {dialog().IPEdit1, dialog().IPEdit2, dialog().IPEdit3, dialog().IPEdit4};
    for (int i = 0; i < 4; ++i) {
      fields[i]->clear();
      QTest::keyClicks(fields[i], parts[i]);
    }
    QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);
  };
  // "::0.0.0.1" would be IPv6's loopback, "127.0.0.0x1" no address.
  for (const QStringList& parts :
       {QStringList{"::0", "0", "0", "1"}, QStringList{"127", "0", "0", "256"}, QStringList{"127", "0", "0", "0x1"},
        QStringList{"127", "0", " 0", "1"}, QStringList{"127", "+0", "0", "1"}, QStringList{"127", "", "0", "1"}}) {
    SCOPED_TRACE(parts.join('|').toStdString());
    typeAddress(parts);
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{CannotConnect});
    EXPECT_EQ(connects, 0);
    EXPECT_FALSE(socket().Active());
    EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
    EXPECT_TRUE(dialog().ConnectButton->isEnabled());
    EXPECT_EQ(MainUnit.EthernetRetried, 0);
  }
  EXPECT_EQ(unit->connections(), 0);

  // The unit's own address with every part in three digits.
  QStringList padded;
  for (const uint8_t part : AddressParts(ownAddress.address()))
    padded << QStringLiteral("%1").arg(part, 3, 10, QLatin1Char('0'));
  typeAddress(padded);
  EXPECT_TRUE(socket().Active());
  EXPECT_EQ(statuses.back(), Connected);
  EXPECT_EQ(connectionsReaching(1), 1);
  EXPECT_TRUE(ClientSocketForm->isHidden());
  EXPECT_TRUE(takeBoxTexts().empty());
}

// A field that cannot be a part of an address dials nothing, so there is
// nothing to wait for: its one box comes at once, on the program's clock as
// a technician's (the connect wait lasting its 7.5 s), and the dialog stays
// ready for the next connect, which reaches the unit.
TEST_F(Ethernet, AFieldThatIsNoAddressIsToldAtOnce) {
  startEthernetOnly();
  Clock::SetSpeedFactor(RealTime);
  countErrors();
  int connects = 0;
  QObject::connect(&socket(), &TClientSocket::Connecting, [&connects] { ++connects; });
  using Steady = std::chrono::steady_clock;
  Steady::time_point clicked;
  std::optional<Steady::duration> told;
  TestResponder::instance().whileOpen = [&](const Dialogs::Box&) { told = Steady::now() - clicked; };
  ui().EnetConnect1->trigger();
  const QString lastPart = QString::fromStdString(ownAddress.address()).section('.', 3);
  for (const char* text : {"0x1", "+1", "256", "", " 1", "::1"}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    dialog().IPEdit4->clear();
    QTest::keyClicks(dialog().IPEdit4, QString::fromLatin1(text));
    told.reset();
    clicked = Steady::now();
    QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{CannotConnect});
    ASSERT_TRUE(told.has_value());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*told).count(), 1000);
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(socket().Active());
    EXPECT_EQ(socket().Tag, 0);
    EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
    EXPECT_TRUE(dialog().ConnectButton->isEnabled());
    EXPECT_TRUE(dialog().IPEdit4->isEnabled());
    EXPECT_TRUE(dialog().PortNumberTxEdit->isEnabled());
    EXPECT_TRUE(ClientSocketForm->isVisible());
    EXPECT_EQ(MainUnit.EthernetRetried, 0);
    EXPECT_EQ(ClientSocketUnit.Connecting, 0);
    EXPECT_FALSE(Application::IsHourglassCursor());
  }
  TestResponder::instance().whileOpen = nullptr;
  EXPECT_FALSE(statuses.contains(Attempting));

  dialog().IPEdit4->clear();
  QTest::keyClicks(dialog().IPEdit4, lastPart);
  QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);
  EXPECT_TRUE(socket().Active());
  EXPECT_EQ(statuses.back(), Connected);
  EXPECT_EQ(connectionsReaching(1), 1);
  EXPECT_TRUE(ClientSocketForm->isHidden());
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(Ethernet, AUnitThatAcceptsIsConnectedAndDisconnectedThroughTheMenus) {
  TRomcasterForm& form = startEthernetOnly();
  EXPECT_FALSE(ui().PickButton->isEnabled());
  connectThroughTheDialog();
  EXPECT_TRUE(socket().Active());
  EXPECT_EQ(statuses, (QStringList{Attempting, Connected}));
  EXPECT_EQ(form.AdTerminal1->lines().join("").trimmed(), "");
  EXPECT_EQ(form.focusWidget(), form.AdTerminal1);
  EXPECT_TRUE(form.AdTerminal1->isEnabled());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_TRUE(ui().UploadButton->isEnabled());
  EXPECT_TRUE(ClientSocketForm->isHidden());
  EXPECT_FALSE(form.ConfigMenu->menuAction()->isEnabled());
  EXPECT_FALSE(ui().EnetConnect1->isEnabled());
  EXPECT_TRUE(ui().EthernetCheckBox->isChecked());
  EXPECT_EQ(socket().Tag, 0);
  EXPECT_FALSE(dialog().ConnectButton->isEnabled());
  EXPECT_FALSE(dialog().PortNumberTxEdit->isEnabled());
  EXPECT_FALSE(Application::IsHourglassCursor());
  EXPECT_EQ(connectionsReaching(1), 1);
  EXPECT_TRUE(takeBoxTexts().empty());

  // A connect while connected changes nothing. No technician can ask for one
  // (the dialog is hidden, its button and the menu item disabled); the
  // program's own reconnect calls the handler, so it is called directly.
  ClientSocketForm->ConnectButtonClick();
  EXPECT_EQ(statuses.size(), 2);
  EXPECT_EQ(ClientSocketUnit.Connecting, 0);

  ui().EnetDisconnect1->trigger();
  EXPECT_FALSE(socket().Active());
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses.back(), Closed);
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(ui().UploadButton->isEnabled());
  EXPECT_TRUE(form.ConfigMenu->menuAction()->isEnabled());
  EXPECT_TRUE(ui().EnetConnect1->isEnabled());
  EXPECT_TRUE(dialog().ConnectButton->isEnabled());
  for (QLineEdit* e :
       {dialog().IPEdit1, dialog().IPEdit2, dialog().IPEdit3, dialog().IPEdit4, dialog().PortNumberTxEdit})
    EXPECT_TRUE(e->isEnabled());
  EXPECT_FALSE(ui().EthernetCheckBox->isChecked());

  // "Disconnect" with nothing up changes nothing.
  form.AdTerminal1->WriteString("after");
  ui().InfoStatusBar->setSimpleText("unchanged");
  ui().EnetDisconnect1->trigger();
  EXPECT_EQ(status(), "unchanged");
  EXPECT_EQ(form.AdTerminal1->lines().front(), "after");
  EXPECT_TRUE(ui().EnetConnect1->isEnabled());
  EXPECT_TRUE(takeBoxTexts().empty());
}

TEST_F(Ethernet, ARefusedConnectGivesUpAfterTheWaitAndTheDialogCannotCloseMeanwhile) {
  TRomcasterForm& form = startEthernetOnly();
  countErrors();
  unit->setRefusing(true);
  // Once the refusal has come, the connect wait runs out on the program's clock alone.
  ConnectsKeepTheirBound(ProgramTimersOnly);
  struct {
    bool closed = true, fieldsEnabled = true, hourglass = false, promptSeen = true;
    int tag = 0, connectingAfterNested = 0;
  } during;
  // Looked at inside the connect wait, once the refusal has been handled.
  bool looked = false;
  QObject::connect(&socket(), &TClientSocket::Error, [&](TClientSocket*, int, int&) {
    if (std::exchange(looked, true)) return;
    during.tag = socket().Tag;
    during.closed = ClientSocketForm->close();
    during.fieldsEnabled = dialog().ConnectButton->isEnabled() || dialog().IPEdit1->isEnabled();
    during.hourglass = Application::IsHourglassCursor();
    // The unit link's connect inside the wait returns at once.
    during.promptSeen = form.SendCOMCmd_GetPrompt("\r");
    during.connectingAfterNested = ClientSocketUnit.Connecting;
  });
  connectThroughTheDialog();
  ASSERT_TRUE(looked);
  EXPECT_EQ(during.tag, 1);
  EXPECT_FALSE(during.closed);
  EXPECT_FALSE(during.fieldsEnabled);
  EXPECT_TRUE(during.hourglass);
  EXPECT_FALSE(during.promptSeen);
  EXPECT_EQ(during.connectingAfterNested, 1);

  // The one error used the reconnect, whose connect returned at once; the wait then gave up.
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{CannotConnect});
  EXPECT_EQ(MainUnit.EthernetRetried, 0);
  EXPECT_EQ(MainUnit.InSocketError, 0);
  EXPECT_EQ(socket().Tag, 0);
  EXPECT_FALSE(socket().Active());
  EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
  EXPECT_TRUE(dialog().ConnectButton->isEnabled());
  EXPECT_TRUE(dialog().PortNumberTxEdit->isEnabled());
  EXPECT_FALSE(Application::IsHourglassCursor());
  EXPECT_EQ(ClientSocketUnit.Connecting, 0);
  EXPECT_EQ(unit->connections(), 0);
  EXPECT_TRUE(ClientSocketForm->isVisible());
  EXPECT_TRUE(ClientSocketForm->close());
}

TEST_F(Ethernet, AFailureWithTheReconnectUsedUpEndsTheAttemptAtOnce) {
  startEthernetOnly();
  countErrors();
  unit->setRefusing(true);
  const QStringList refusing = QString::fromStdString(ownAddress.address()).split('.');
  // Address parts that are no address dial nothing: they end with the same
  // box, without an error event, and leave the reconnect free as well.
  for (const QStringList& parts : {refusing, QStringList{"127", "0", "0", "300"}, QStringList{"127", "a", "0", "1"},
                                   QStringList{"127", "0", "", "1"}}) {
    const bool dialled = parts == refusing;
    dialog().IPEdit1->setText(parts[0]);
    dialog().IPEdit2->setText(parts[1]);
    dialog().IPEdit3->setText(parts[2]);
    dialog().IPEdit4->setText(parts[3]);
    MainUnit.EthernetRetried = 1;
    MainUnit.ReplyTimedOut = 0;
    const int before = errors;
    connectThroughTheDialog();
    SCOPED_TRACE(parts.join('.').toStdString());
    EXPECT_EQ(errors, before + (dialled ? 1 : 0));
    EXPECT_EQ(takeBoxTexts(), std::vector<QString>{CannotConnect});
    // The final failure, not the give-up of the wait, ended a dialled one.
    EXPECT_EQ(MainUnit.ReplyTimedOut, dialled ? 1 : 0);
    EXPECT_EQ(MainUnit.EthernetRetried, 0);
    EXPECT_EQ(socket().Tag, 0);
    EXPECT_TRUE(dialog().ConnectButton->isEnabled());
    EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
  }
  EXPECT_EQ(unit->connections(), 0);
}

TEST_F(Ethernet, TheWatchdogReconnectsOnceAndSendsTheCommandAgain) {
  TRomcasterForm& form = startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  form.AdTerminal1->WriteString("kept");
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });  // accepts and never answers
  ConnectsKeepTheirBound(ProgramTimersOnly);
  statuses.clear();
  bool buttonsAfterReconnect = true;
  QObject::connect(ui().InfoStatusBar, &TStatusBar::simpleTextChanged, [&](const QString& t) {
    if (t == Connected) buttonsAfterReconnect = ui().PickButton->isEnabled() || ui().UploadButton->isEnabled();
  });
  ASSERT_TRUE(writeFile("watch.sld", "_QC \"VER?\"\n_QC \"V2?\"\n"));
  TestResponder::instance().fileNext(QDir::current().filePath("watch.sld"));
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();

  // The first expiry reconnects with the dialog's fields and sends the query
  // again with the line end it went with the first time, a line of its own
  // before the next query; the second expiry reports.
  EXPECT_EQ(connectionsReaching(2), 2);
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->lines(), (std::vector<std::string>{"VER?", "VER?", "V2?"}));
  EXPECT_EQ(unit->received(), "VER?\r\nVER?\r\nV2?\r\n");
  EXPECT_EQ(statuses.mid(1, 3), (QStringList{Closed, Attempting, Connected}));
  EXPECT_FALSE(buttonsAfterReconnect);
  EXPECT_EQ(form.AdTerminal1->lines().front(), "kept");
  const QString noResponse = QStringLiteral("Error! No response detected with _QC command");
  EXPECT_EQ(takeBoxTexts(), (std::vector<QString>{noResponse,
                                                  "Timeout error! Connection failure! Please check RS232/Ethernet "
                                                  "connection. Exiting script.",
                                                  noResponse}));
  EXPECT_EQ(MainUnit.EthernetRetried, 1);
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_TRUE(socket().Active());
}

// Against a unit that accepts and never answers, _TC meets the watchdog as a
// technician does: the first probe's watchdog reconnects and sends the probe
// again, the second one reports, and the line tries nothing further.
TEST_F(Ethernet, TcAgainstASilentUnitEndsWithTheWatchdogsReportOnly) {
  startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  unit->with([](emu::LoaderUnitProtocol& p) { p.silent = true; });
  ConnectsKeepTheirBound(ProgramTimersOnly);
  ASSERT_TRUE(writeFile("tc.sld", "_TC \"^M\"\n_SC \"NEXT\"\n"));
  TestResponder::instance().fileNext(QDir::current().filePath("tc.sld"));
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Timeout error! Connection failure! Please check RS232/Ethernet "
                                                 "connection. Exiting script."});
  EXPECT_EQ(status(), "Script file reading terminated by user/error(s).");
  EXPECT_EQ(connectionsReaching(2), 2);
  // The probe with its line end, twice; the entry command and the next probe.
  EXPECT_EQ(receivedAfter(16), "\r\r\n\r\r\nLOADR\r\n\r\r\n");
  EXPECT_TRUE(socket().Active());
  EXPECT_TRUE(ui().PickButton->isEnabled());
}

namespace {

// The unit goes away at a chosen point: in the pause of 200 ms that follows
// the loader's sending of closeAfter, the unit takes that text and closes its
// end. The loader learns of the close when it next processes messages, as it
// would from a unit that goes away at that moment.
EmulatedLoaderUnit* closingUnit = nullptr;
const char* closeAfter = nullptr;

void PauseWhileTheUnitCloses(int64_t nominalMs) {
  if (closingUnit && nominalMs == 200 && std::strcmp(RomcasterForm->CommandBuffer.data(), closeAfter) == 0 &&
      closingUnit->waitFor([](const emu::LoaderUnitProtocol& p) { return p.received.endsWith(closeAfter); })) {
    closingUnit->hangUp();
    closingUnit->waitFor([](const emu::LoaderUnitProtocol&) { return !closingUnit->connectionOpen(); });
    closingUnit = nullptr;
  }
  QThread::msleep(static_cast<unsigned long>(Clock::RealMs(nominalMs)));
}

struct CloseCase {
  const char* name;
  bool silent;
  const char* closeAfter;  // what the unit takes last
  std::vector<QString> boxes;
  const char* received;  // everything the unit took
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class UnitCloses : public Ethernet, public ::testing::WithParamInterface<CloseCase> {
 protected:
  void TearDown() override {
    Clock::SetSleepHook(nullptr);
    closingUnit = nullptr;
    Ethernet::TearDown();
  }
};

// The unit closes its connection during a script, before or after the
// loader's next send. Either way that send reaches nothing, no reconnect is
// tried, the line fails with its own text, the lost link is reported once and
// the window shows no connection.
TEST_P(UnitCloses, TheScriptFailsAndTheWindowShowsTheLinkDown) {
  const CloseCase& c = GetParam();
  TRomcasterForm& form = startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  unit->with([&](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.silent = c.silent;
  });
  ASSERT_TRUE(writeFile("fw.bin", firmware(3000)));
  ASSERT_TRUE(writeFile("flash.sld", "_TC \"^M\"\n_SC \"NEXT\"\n_LF fw.bin\n_LA 0x8000\n_LV v2.1\n_LD\n"));
  closingUnit = unit.get();
  closeAfter = c.closeAfter;
  Clock::SetSleepHook(PauseWhileTheUnitCloses);
  TestResponder::instance().fileNext(QDir::current().filePath("flash.sld"));
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();

  EXPECT_EQ(closingUnit, nullptr);  // the unit went away where the case says
  EXPECT_EQ(takeBoxTexts(), c.boxes);
  EXPECT_EQ(status(), Closed);
  EXPECT_FALSE(socket().Active());
  EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(ui().UploadButton->isEnabled());
  EXPECT_TRUE(ui().EnetConnect1->isEnabled());
  EXPECT_TRUE(form.ConfigMenu->menuAction()->isEnabled());
  EXPECT_TRUE(dialog().ConnectButton->isEnabled());
  EXPECT_EQ(unit->connections(), 1);
  EXPECT_EQ(unit->received(), c.received);
  EXPECT_TRUE(unit->uploads().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, UnitCloses,
    ::testing::Values(
        // Right after the first line of _TC, unanswered: its line end goes
        // out after the close, and its further probes not at all.
        CloseCase{"BeforeTheNextSend",
                  true,
                  "\r",
                  {"Error! Unable to get response from unit(_TC)! Exiting script", "Error! Communications lost."},
                  "\r"},
        // Right after a line has come: the run stops before its next one.
        CloseCase{
            "AfterTheNextSend", false, "NEXT\r", {"Exiting script", "Error! Communications lost."}, "\r\r\nNEXT\r"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(Ethernet, AUnitThatClosesWhileIdleShowsTheLinkDownAtOnce) {
  TRomcasterForm& form = startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  // Hung up once it holds the connection: before its accept there is none to close.
  ASSERT_EQ(connectionsReaching(1), 1);
  unit->hangUp();
  ASSERT_TRUE(RunUntil([&] { return !ui().EthernetCheckBox->isChecked(); }));
  EXPECT_EQ(status(), Closed);
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_TRUE(ui().EnetConnect1->isEnabled());
  EXPECT_TRUE(form.ConfigMenu->menuAction()->isEnabled());
  EXPECT_TRUE(takeBoxTexts().empty());  // no command was lost
}

TEST_F(Ethernet, AnInteractiveRunUploadsOverTcpThroughTheDialog) {
  startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  ConnectsKeepTheirBound(LoaderUploadWatchdogAt2s);
  const QByteArray content = firmware(9001);
  ASSERT_TRUE(writeFile("fw.bin", content));
  ASSERT_TRUE(writeFile("flash.sld", "_SC \"LOADR\"\n_TC \"^M\"\n_LP 1\n_LF fw.bin\n_LA 0x8000\n_LV v2.1\n_LD\n"));
  TestResponder::instance().fileNext(QDir::current().filePath("flash.sld"));
  ui().PickButton->click();
  TestResponder::instance().takeFileRequests();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{});
  EXPECT_EQ(status(), Success);
  const auto uploads = unit->uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].commandLine, "LF 0x8000 9001 " + QByteArray::number(sum16(content), 16).toStdString() + " V2.1");
  EXPECT_EQ(uploads[0].received, 9001);
  EXPECT_EQ(uploads[0].checksum, sum16(content));
  EXPECT_EQ(connectionsReaching(1), 1);
  EXPECT_EQ(MainUnit.EthernetRetried, 0);
  EXPECT_TRUE(ui().PickButton->isEnabled());
}

// The unit dies during an upload: the run fails and says the link is lost;
// the window then shows no connection, so that the script cannot run again
// until the unit answers a connect.
TEST_F(Ethernet, AUnitKilledMidUploadLeavesTheLinkDownUntilItIsBack) {
  TRomcasterForm& form = startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  unit->with([](emu::LoaderUnitProtocol& p) { p.loaderMode = true; });
  const QByteArray content = firmware(200000);
  ASSERT_TRUE(writeFile("fw.bin", content));
  ASSERT_TRUE(writeFile("flash.sld", "_LF fw.bin\n_LA 0x8000\n_LV v2.1\n_LD\n_SC \"AFTER\"\n"));
  // Killed two blocks in: the 98 blocks after it take 6 s on the program's
  // clock, 2 s of real time, in which the loss must reach the loader.
  std::thread kill = killMidUpload(4000);
  pickScript("flash.sld");
  kill.join();
  EXPECT_EQ(takeBoxTexts(), CutUpload);
  EXPECT_EQ(ProgressForm->CancelRequested, 1);
  EXPECT_EQ(status(), Closed);
  EXPECT_FALSE(ui().EthernetCheckBox->isChecked());
  EXPECT_FALSE(ui().PickButton->isEnabled());
  // No block was sent after the loss.
  EXPECT_LT(unit->received().size(), 100000);
  ASSERT_EQ(unit->uploads().size(), 1u);
  EXPECT_FALSE(unit->uploads()[0].complete());
  EXPECT_EQ(unit->received().indexOf("AFTER"), -1);

  // The script cannot be run again over the dead link.
  ui().PickButton->click();
  EXPECT_TRUE(TestResponder::instance().takeFileRequests().empty());
  // A connect while the unit is down fails and leaves it so.
  ConnectsKeepTheirBound(LoaderUploadWatchdogAt2s);
  connectThroughTheDialog();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{CannotConnect});
  EXPECT_FALSE(ui().PickButton->isEnabled());
  EXPECT_FALSE(ui().EthernetCheckBox->isChecked());

  // The unit is back, as new: connected again, the script uploads the file.
  ASSERT_TRUE(unitBack());
  QTest::mouseClick(dialog().ConnectButton, Qt::LeftButton);  // the dialog is still open
  ASSERT_TRUE(socket().Active());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  pickScript("flash.sld");
  ExpectTheScriptUploadedTheWholeFile(form, content);
}

// The unit goes away in the middle of an upload over the connection that
// the watchdog's reconnect made. Once the unit is back, the technician's
// connect starts afresh: the script button comes on, and the script runs
// again to its end.
TEST_F(Ethernet, AfterACutUploadTheTechniciansConnectStartsAfresh) {
  TRomcasterForm& form = startEthernetOnly();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  // Silent to _LD's first probe, until its watchdog reconnects; the wait for
  // the watchdog runs fast.
  unit->with([](emu::LoaderUnitProtocol& p) {
    p.loaderMode = true;
    p.silent = true;
  });
  Clock::SetSpeedFactor(ProgramTimersOnly);
  bool reconnecting = false;
  QObject::connect(ui().InfoStatusBar, &TStatusBar::simpleTextChanged, [&](const QString& t) {
    if (t != Closed || std::exchange(reconnecting, true)) return;
    Clock::SetSpeedFactor(LoaderReplyWaitAt2s);
    unit->with([](emu::LoaderUnitProtocol& p) { p.silent = false; });
  });
  const QByteArray content = firmware(200000);
  ASSERT_TRUE(writeFile("fw.bin", content));
  ASSERT_TRUE(writeFile("flash.sld", "_LP 1\n_LF fw.bin\n_LA 0x8000\n_LV v2.1\n_LD\n"));
  // Killed one block in: the 99 blocks after it take 6 s on the program's
  // clock, 2 s of real time, in which the loss must reach the loader.
  std::thread kill = killMidUpload(2000);
  pickScript("flash.sld");
  kill.join();
  ASSERT_TRUE(reconnecting);
  EXPECT_EQ(takeBoxTexts(), CutUpload);
  EXPECT_EQ(MainUnit.EthernetRetried, 1);  // the reconnect was used in this run
  EXPECT_FALSE(ui().PickButton->isEnabled());
  ASSERT_EQ(unit->uploads().size(), 1u);
  EXPECT_FALSE(unit->uploads()[0].complete());

  // The unit is back; "Communication" > "Ethernet" > "Connect".
  ASSERT_TRUE(unitBack());
  statuses.clear();
  connectThroughTheDialog();
  ASSERT_TRUE(socket().Active());
  EXPECT_EQ(statuses.back(), Connected);
  EXPECT_TRUE(ui().EthernetCheckBox->isChecked());
  EXPECT_TRUE(ui().PickButton->isEnabled());
  EXPECT_EQ(MainUnit.EthernetRetried, 0);
  Clock::SetSpeedFactor(LoaderUploadWatchdogAt2s);
  pickScript("flash.sld");
  ExpectTheScriptUploadedTheWholeFile(form, content);
}

TEST_F(Ethernet, UnattendedModeStaysOnTheSerialLink) {
  QByteArray defaults = "port=\nbaud=38400\nc=\nd=\ne=\nscript=auto.sld\ng=\nmode=AUTOMATIC\n";
  for (int n = 9; n <= 19; ++n) defaults += "key" + QByteArray::number(n) + "=\n";
  defaults += "terminal=1\nback=0\ntext=0\nno brand line\nload=LF\nethernet only=TRUE\naddress=" +
              QByteArray::fromStdString(ownAddress.address()) + "\nport=" + QByteArray::number(unit->port()) + "\n";
  ASSERT_TRUE(writeDefaults(defaults));
  ASSERT_TRUE(writeFile("auto.sld", "_SC \"HELLO\"\n"));
  start();
  EXPECT_EQ(takeBoxTexts(), std::vector<QString>{"Error!! COM port communication failed. Please check RS232 "
                                                 "connection/INI settings. Exiting application"});
  ASSERT_TRUE(RunUntil([&] { return !endRequests.empty(); }));
  EXPECT_EQ(endRequests, std::vector<int>{ExitNoComPort});
  ASSERT_TRUE(unitQuiet(*unit));
  EXPECT_EQ(unit->connections(), 0);
  MainUnit.AutomaticMode = 0;
}
