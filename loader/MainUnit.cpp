#include "MainUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "Application.h"
#include "ClientSocketUnit.h"
#include "Dialogs.h"
#include "FindWindow.h"
#include "LoaderDefaults.h"
#include "Process.h"
#include "Progress.h"
#include "SplashUnit.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TClientSocket.h"
#include "TTimer.h"
#include "ui_RomcasterForm.h"

TRomcasterForm* RomcasterForm = nullptr;
MainUnitData MainUnit;

namespace {

// The client area of the window as the form describes it.
constexpr int DesignClientWidth = 527;
constexpr int DesignClientHeight = 425;

}  // namespace

namespace {

// ---- The settings of the defaults file, one handler per line ----

using namespace LoaderDefaults;

// Integer then reads at most the first 19 characters, as in the 20-byte buffer: a digit past the
// 19th is not part of the number.
std::string_view ShortValue(std::string_view value) { return Limit(value, ShortValueLength); }

void SetComPort(TRomcasterForm&, std::string_view value) {
  // ComPort gives 0 when the value has no digit 1 to 9; IniComPort then stays 0 and FormShow skips
  // probing a configured port.
  if (const int port = ComPort(value); port != 0) MainUnit.IniComPort = port;
}

// An unsupported rate only shows the message; the port keeps its rate (38400 from CreateComPort).
// The label shows the rate read back from the port.
void SetBaudRate(TRomcasterForm& form, std::string_view value) {
  if (const auto rate = BaudRate(value)) {
    form.ApdComPort1->setBaud(*rate);
    form.ui->ComBaudLabel->setText(QString::number(form.ApdComPort1->Baud()));
  } else {
    Dialogs::ShowMessage(QStringLiteral("Error! Baud Rate set in INI file is invalid!"));
  }
}

// Values outside 5 to 8 are ignored and the port keeps its earlier setting; "9" or "abc" (0)
// change nothing.
void SetDataBits(TRomcasterForm& form, std::string_view value) {
  if (const int bits = Integer(ShortValue(value)); bits >= 5 && bits <= 8) form.ApdComPort1->setDataBits(bits);
}

void SetParity(TRomcasterForm& form, std::string_view value) {
  // Each value 0 to 4 is cast straight to TParity, so the file's numbers follow that enum's order.
  if (const int parity = Integer(ShortValue(value)); parity >= 0 && parity <= 4)
    form.ApdComPort1->setParity(static_cast<TParity>(parity));
}

void SetStopBits(TRomcasterForm& form, std::string_view value) {
  if (const int bits = Integer(ShortValue(value)); bits == 1 || bits == 2) form.ApdComPort1->setStopBits(bits);
}

// Leading blanks are dropped and the path is cut to 199 characters; an all-blank value leaves an
// empty path.
void SetAutoScriptPath(TRomcasterForm&, std::string_view value) {
  MainUnit.AutoScriptPath = std::string(Limit(RestAfterBlanks(value), ScriptPathLength));
}

// Unlike the script path, this folder is not cut, and an all-blank value sets an empty folder.
void SetScriptFolder(TRomcasterForm& form, std::string_view value) {
  const std::string_view rest = RestAfterBlanks(value);
  form.INIOpenDialogInitialDir = QString::fromLocal8Bit(rest.data(), static_cast<qsizetype>(rest.size()));
}

// Any other value leaves the mode as it is, which is 0 after ResetModuleData.
void SetAutomaticMode(TRomcasterForm&, std::string_view value) {
  if (IsAutomatic(value)) MainUnit.AutomaticMode = 1;
}

// Cut to 17 characters so that, with CR LF, it fits 19: "LOADER" becomes "LOADER\r\n". An
// all-blank value keeps "LOADR\r\n".
void SetLoaderEntryCommand(TRomcasterForm&, std::string_view value) {
  if (const std::string_view rest = RestAfterBlanks(value); !rest.empty())
    MainUnit.LoaderEntryCommand = std::string(Limit(rest, EntryCommandLength)) + "\r\n";
}

// The menu is triggered only when the wanted state differs from its check mark, so its own handler
// runs the change. With 1 and the item unchecked it is triggered once; 2 or -1 are ignored.
void SetTerminalVisible(TRomcasterForm& form, std::string_view value) {
  const int shown = Integer(value);
  if ((shown == 0 || shown == 1) && (shown == 1) != form.ui->VisibleMenu->isChecked()) form.ui->VisibleMenu->trigger();
}

// Each colour value runs the matching entry of the Background Color or Text Color menu.
using MenuClick = void (TRomcasterForm::*)();
// One row per colour number 0 to 5: default, black, red, green, blue, white.
struct ColourItems {
  MenuClick back, text;
};
constexpr ColourItems ColourMenu[] = {{&TRomcasterForm::BackDefaultMenuClick, &TRomcasterForm::TextDefaultMenuClick},
                                      {&TRomcasterForm::BackBlackMenuClick, &TRomcasterForm::TextBlackMenuClick},
                                      {&TRomcasterForm::BackRedMenuClick, &TRomcasterForm::TextRedMenuClick},
                                      {&TRomcasterForm::BackGreenMenuClick, &TRomcasterForm::TextGreenMenuClick},
                                      {&TRomcasterForm::BackBlueMenuClick, &TRomcasterForm::TextBlueMenuClick},
                                      {&TRomcasterForm::BackWhiteMenuClick, &TRomcasterForm::TextWhiteMenuClick}};

void ChooseColour(TRomcasterForm& form, std::string_view value, MenuClick ColourItems::*menu) {
  if (const int c = Integer(value); c >= 0 && c <= 5) (form.*(ColourMenu[c].*menu))();
}

void SetBackgroundColour(TRomcasterForm& form, std::string_view value) {
  ChooseColour(form, value, &ColourItems::back);
}
void SetTextColour(TRomcasterForm& form, std::string_view value) { ChooseColour(form, value, &ColourItems::text); }

void SetLoadCommand(TRomcasterForm&, std::string_view value) {
  if (const std::string_view rest = RestAfterBlanks(value); !rest.empty())
    MainUnit.LoadCommand = std::string(Limit(rest, ShortValueLength));
}

// Only "TRUE" sets it; anything else leaves the COM probe on.
void SetEthernetOnly(TRomcasterForm&, std::string_view value) {
  if (IsEthernetOnly(value)) MainUnit.NoComProbe = 1;
}

void SetIpAddress(TRomcasterForm&, std::string_view value) {
  if (const auto address = IpAddress(value); address && ClientSocketForm) ClientSocketForm->SetAddress(*address);
}

void SetTcpPort(TRomcasterForm&, std::string_view value) {
  if (const auto port = TcpPort(value); port && ClientSocketForm) ClientSocketForm->SetPort(*port);
}

// The lines with a setting of their own, by their number among the
// significant lines; the prompt lines 14 and 15 take effect at the end.
struct DefaultsLine {
  int number;
  void (*apply)(TRomcasterForm&, std::string_view value);
};
// Numbers absent here (9 to 13, 16 to 18, 23, 28, 29) are read but set nothing.
constexpr DefaultsLine DefaultsLines[] = {
    {1, SetComPort},          {2, SetBaudRate},          {3, SetDataBits},
    {4, SetParity},           {5, SetStopBits},          {6, SetAutoScriptPath},
    {7, SetScriptFolder},     {8, SetAutomaticMode},     {19, SetLoaderEntryCommand},
    {20, SetTerminalVisible}, {21, SetBackgroundColour}, {22, SetTextColour},
    {24, SetLoadCommand},     {25, SetEthernetOnly},     {26, SetIpAddress},
    {27, SetTcpPort},
};

}  // namespace

// The form's widgets must exist before fonts, connections and placement use them. ResetModuleData
// comes first so that no component sees stale MainUnit values.
TRomcasterForm::TRomcasterForm(QWidget* owner) : QMainWindow(owner), ui(new Ui::RomcasterForm) {
  ResetModuleData();
  CreateComponents();
  SetUpForm();
  SetFonts();
  ConnectComponents();
  PlaceWindow();
}

// The program creates this window before anything else runs, so every
// unit's module data starts here as at program start.
void TRomcasterForm::ResetModuleData() {
  MainUnit = MainUnitData{};
  ClientSocketUnit = ClientSocketUnitData{};
}

void TRomcasterForm::CreateComponents() {
  CreateComPort();
  ClientSocket1 = new TClientSocket(this);
  JustUploadTimer = new TTimer(this, 1, false);
  CommandTimer = new TTimer(this, 15000, false);
}

void TRomcasterForm::CreateComPort() {
  ApdComPort1 = new TApdComPort(this);
  ApdComPort1->setComNumber(1);
  ApdComPort1->setBaud(38400);
  ApdComPort1->setInSize(8192);
  ApdComPort1->setOutSize(4096);
  // RTS/CTS hardware flow control, with thresholds of 7000 (full) and 400 (resume) against the
  // 8192-byte input buffer.
  ApdComPort1->setHWFlowOptions(hwfUseRTS | hwfRequireCTS);
  ApdComPort1->setBufferFull(7000);
  ApdComPort1->setBufferResume(400);
}

void TRomcasterForm::SetUpForm() {
  // The shortcuts are only valid after setupUi has created the widgets.
  ui->setupUi(this);
  AdTerminal1 = ui->AdTerminal1;
  Ethernet1 = ui->Ethernet1;
  ConfigMenu = ui->ConfigMenu;
  // Its entries are reached only from the defaults file.
  ui->TextColor1->menuAction()->setVisible(false);
}

void TRomcasterForm::SetFonts() {
  QFont title = ui->Label1->font();
  title.setPixelSize(15);
  ui->Label1->setFont(title);
  // The TypeWriter hint asks for a fixed-width substitute when Courier New is absent.
  QFont terminal(QStringLiteral("Courier New"));
  terminal.setStyleHint(QFont::TypeWriter);
  terminal.setPixelSize(12);
  AdTerminal1->setFont(terminal);
  // As many columns as the window is wide.
  AdTerminal1->setColumns(AdTerminal1->columnsThatFit());
}

void TRomcasterForm::ConnectComponents() {
  // The reply collection is connected first, so that the terminal shows only
  // what it leaves in the port.
  connect(ApdComPort1, &TApdComPort::OnTriggerAvail, this, &TRomcasterForm::ApdComPort1TriggerAvail);
  connect(ApdComPort1, &TApdComPort::OnHangUp, this, &TRomcasterForm::ApdComPort1HangUp);
  AdTerminal1->setComPort(ApdComPort1);

  // The four lights follow the CTS, DCD, RXD and TXD lines of ApdComPort1.
  ApdSLController1 = new TApdSLController(this);
  ApdSLController1->setComPort(ApdComPort1);
  ApdSLController1->setCTSLight(ui->ApdStatusLight1);
  ApdSLController1->setDCDLight(ui->ApdStatusLight2);
  ApdSLController1->setRXDLight(ui->ApdStatusLight3);
  ApdSLController1->setTXDLight(ui->ApdStatusLight4);

  connect(ClientSocket1, &TClientSocket::Read, this, &TRomcasterForm::ClientSocket1Read);
  connect(ClientSocket1, &TClientSocket::Connect, this, &TRomcasterForm::ClientSocket1Connect);
  connect(ClientSocket1, &TClientSocket::Error, this, &TRomcasterForm::ClientSocket1Error);
  connect(ClientSocket1, &TClientSocket::Disconnect, this, &TRomcasterForm::ClientSocket1Disconnect);
  connect(JustUploadTimer, &TTimer::OnTimer, this, &TRomcasterForm::JustUploadTimerTimer);
  connect(CommandTimer, &TTimer::OnTimer, this, &TRomcasterForm::CommandTimerTimer);
}

void TRomcasterForm::PlaceWindow() {
  // No maximize button is offered, which matches the fixed size below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The menu bar's height is added so that the area below it stays 527 by 425.
  setFixedSize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
  // Centred on the available area of the primary screen; without a screen the window stays where
  // it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TRomcasterForm::~TRomcasterForm() {
  MessageText.clear();
  delete ui;
}

// Matches PlaceWindow, which added the same menu bar height.
int TRomcasterForm::ClientHeight() const { return height() - menuBar()->sizeHint().height(); }

void TRomcasterForm::SetClientHeight(int h) { setFixedSize(width(), h + menuBar()->sizeHint().height()); }

void TRomcasterForm::disable_btns() {
  ui->UploadButton->setEnabled(false);
  ui->PickButton->setEnabled(false);
}

void TRomcasterForm::enable_btns() {
  ui->UploadButton->setEnabled(true);
  ui->PickButton->setEnabled(true);
  AdTerminal1->setFocus();
}

void TRomcasterForm::SetMonitoring(bool on) { ApdSLController1->setMonitoring(on); }

void TRomcasterForm::showEvent(QShowEvent* event) {
  // Only shows caused by the program run FormShow, so a window system reshow, such as restoring
  // from minimized, does not repeat the start sequence.
  if (!event->spontaneous()) FormShow(this);
  QMainWindow::showEvent(event);
}

void TRomcasterForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  // FormCloseQuery may end the process itself before the event is accepted.
  FormCloseQuery(this, canClose);
  if (canClose)
    event->accept();
  else
    event->ignore();
}

void TRomcasterForm::FormShow(QObject*) {
  ui->VersionLabel->setText(QStringLiteral("Version : 1.11"));
  ReadLoaderDefaults();
  MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;

  if (MainUnit.NoComProbe) {
    disable_btns();
  } else {
    // The configured port is tried first and a search follows only if it fails. In automatic mode
    // a failure is not reported here but by the exit path below.
    bool found = MainUnit.IniComPort != 0 && check_com(MainUnit.IniComPort) > 0;
    if (!found) found = process_com() == 1;
    if (!found && !MainUnit.AutomaticMode)
      ReportComOpenFailure();
    else
      ui->ComCheckBox->setEnabled(false);
    // Status lights run only for an open port whose label is not "None".
    SetMonitoring(ApdComPort1->Open() && ui->ComNumberLabel->text() != QLatin1String("None"));
  }

  if (SplashForm) SplashForm->hide();

  // Both branches arm JustUploadTimer, whose handler ends the process with UnattendedExitCode; the
  // early return keeps focus handling out of automatic runs.
  if (MainUnit.AutomaticMode) {
    // A port whose device failed during the probe is no port to run on.
    if (ApdComPort1->Open() && !ApdComPort1->DeviceLost()) {
      RunUnattendedScript();
    } else {
      UnattendedExitCode = ExitNoComPort;
      Dialogs::ShowMessage(QStringLiteral(
          "Error!! COM port communication failed. Please check RS232 connection/INI settings. Exiting application"));
    }
    JustUploadTimer->setEnabled(true);
    return;
  }
  AdTerminal1->setFocus();
}

// The calling process learns from the exit code whether the run did all its
// work; a run that ends before its end is a failure until it says otherwise.
void TRomcasterForm::RunUnattendedScript() {
  // Only an explicit success below replaces this code.
  UnattendedExitCode = ExitScriptFailed;
  ui->InfoStatusBar->setSimpleText(QStringLiteral("Uploading file(s). Please wait...."));
  // Lets the status text paint before the window is disabled and read_ini blocks.
  Application::ProcessMessages();
  // Disabled so the operator cannot start other actions during the run.
  setEnabled(false);
  ScriptPath = MainUnit.AutoScriptPath.c_str();
  const int32_t result = read_ini();
  // A reported link loss wins over the script's result. Otherwise the run counts as complete only
  // when read_ini returned 1 and nobody pressed Cancel.
  if (LinkLossReported)
    UnattendedExitCode = ExitLinkLost;
  else if (result == 1 && ProgressForm->CancelRequested == 0)
    UnattendedExitCode = ExitScriptComplete;
  setEnabled(true);
  ui->InfoStatusBar->setSimpleText(QStringLiteral(" "));
  Application::ProcessMessages();
}

void TRomcasterForm::FormCloseQuery(QObject*, bool& canClose) {
  // UploadIdle 0 means an upload is running; any answer but Yes keeps the window open.
  if (MainUnit.UploadIdle == 0) {
    const auto answer = Dialogs::MessageBox(
        FindWindowA("TRomcasterForm", nullptr),
        QStringLiteral("File upload in progress.\rAre you sure you want to cancel upload and exit the application?"),
        QStringLiteral("Loader GUI : Confirm Exit"), Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes) {
      canClose = false;
      return;
    }
  }
  canClose = true;
  if (MainUnit.AutomaticMode)
    JustUploadTimer->setEnabled(true);
  else
    hide();
  // The process ends with UnattendedExitCode in automatic mode and with 0 otherwise.
  Process::End(MainUnit.AutomaticMode ? UnattendedExitCode : 0);
}

void TRomcasterForm::ExitMenuClick() { close(); }

void TRomcasterForm::JustUploadTimerTimer() {
  // Disabled first so the timer cannot fire a second time.
  JustUploadTimer->setEnabled(false);
  hide();
  Process::End(UnattendedExitCode);
}

// ---- Defaults file ----

void TRomcasterForm::ReadLoaderDefaults() {
  // With no readable file every setting keeps its start value.
  if (const std::optional<QByteArray> content = LoaderDefaults::ReadFile()) ApplyLoaderDefaults(*content);
}

void TRomcasterForm::ApplyLoaderDefaults(const QByteArray& content) {
  // The prompts are collected locally and stored only after the loop, so every handler runs with
  // the prompts from before the file.
  char appPrompt = MainUnit.AppPromptChar;
  char loaderPrompt = MainUnit.LoaderPromptChar;
  for (const auto& line : LoaderDefaults::SignificantLines(content)) {
    if (!line.hasValue) continue;
    const std::string_view rest = LoaderDefaults::RestAfterBlanks(line.value);
    // An empty prompt line has no character to give: the prompt stays.
    if (line.number == 14 && !rest.empty()) appPrompt = rest.front();
    if (line.number == 15 && !rest.empty()) loaderPrompt = rest.front();
    ApplyDefaultsLine(line.number, line.value);
  }
  MainUnit.AppPromptChar = appPrompt;
  MainUnit.LoaderPromptChar = loaderPrompt;
}

void TRomcasterForm::ApplyDefaultsLine(int number, const std::string& value) {
  // A linear search; a number with no entry is ignored.
  const auto entry = std::find_if(std::begin(DefaultsLines), std::end(DefaultsLines),
                                  [number](const DefaultsLine& d) { return d.number == number; });
  if (entry != std::end(DefaultsLines)) entry->apply(*this, value);
}
