/*
 * Builds and runs the main window. Construction sets the global MatrixForm, clears every unit's
 * module data, loads the form, gathers its numbered controls into arrays, creates the timers,
 * serial port, socket and about box, and then puts the routing state at its start values. These
 * steps depend on their order: the control arrays need the loaded form, and the start state uses
 * the created components. The window asks before it closes and ends the process once it does, and
 * changing pages shows or hides the presets box.
 */
#include "MatrixMainUnit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QString>

#include "Colors.h"
#include "Displayunit.h"
#include "Groupingunit.h"
#include "Labelunit.h"
#include "Outputunit.h"
#include "Presetunit.h"
#include "Process.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TApdSLController.h"
#include "TClientSocket.h"
#include "TLMDAboutDlg.h"
#include "TTimer.h"
#include "link/Comportunit.h"
#include "link/LinkData.h"
#include "link/Socketunit.h"

TMatrixForm* MatrixForm = nullptr;

namespace {

const char* const GuiVersion = "1.01";

// The window is reachable through MatrixForm before its constructor body
// runs, as every unit expects; this runs first, in the base initialiser.
QWidget* RegisterMainWindow(TMatrixForm* window, QWidget* owner) {
  // Returns the owner unchanged, so the base class still gets the caller's parent; the global
  // assignment is the only side effect.
  MatrixForm = window;
  return owner;
}

// Finds the controls Name1..NameN of a family.
template <typename Control, size_t N>
void CollectFamily(std::array<Control*, N>& family, QObject* form, const char* name) {
  for (size_t k = 0; k < N; ++k) {
    // The name is the family name plus k + 1, e.g. OutputButton with k = 0 gives OutputButton1.
    // Q_ASSERT checks only in debug builds; in other builds a missing control leaves a null slot.
    family[k] = form->findChild<Control*>(QString::fromLatin1(name) + QString::number(k + 1));
    Q_ASSERT(family[k]);
  }
}

}  // namespace

TMatrixForm::TMatrixForm(QWidget* Owner) : QMainWindow(RegisterMainWindow(this, Owner)) {
  // Order matters: the families can only be found after setupUi has created the controls, the name
  // validator needs the collected edits, and the start state uses the about box made in
  // CreateComponents.
  ResetModuleData();
  SetUpForm();
  CollectControlFamilies();
  CreateComponents();
  SetStartState();
}

// The program creates this window before anything else runs, so every
// unit's module data starts here as at program start.
void TMatrixForm::ResetModuleData() {
  Link = LinkData{};
  Comport = ComportData{};
  Socket = SocketData{};
  ResetConnectData();
  ResetSequenceData();
}

void TMatrixForm::SetUpForm() {
  Q_INIT_RESOURCE(MatrixForm);
  setupUi(this);
  // Fixed single border: system menu and minimize box, no maximize.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The width is fixed at 735; the height is the menu bar's hint plus 529, so the area below the
  // menu keeps the same size whatever the menu's height.
  setFixedSize(735, MainMenu1->sizeHint().height() + 529);
  QPalette face = palette();
  face.setColor(QPalette::Window, clBtnFace);
  setPalette(face);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - frameGeometry().center());
  OpenCOM1->setDefaultAction(COM11);
}

void TMatrixForm::CollectControlFamilies() {
  CollectFamily(OutputButtons, this, "OutputButton");
  CollectFamily(VideoLabels, this, "VideoLabel");
  CollectFamily(ReclockerCheckBoxes, this, "ReclockerCheckBox");
  CollectFamily(InputButtons, this, "InputButton");
  CollectFamily(InputLabelEdits, this, "InputLabelEdit");
  CollectFamily(InputLabelCaptions, this, "InputLabelCaption");
  CollectFamily(OutputLabelEdits, this, "OutputLabelEdit");
  CollectFamily(OutputLabelCaptions, this, "OutputLabelCaption");
  CollectFamily(GroupLabelEdits, this, "GroupLabelEdit");
  CollectFamily(PresetLabelEdits, this, "PresetLabelEdit");
  CollectFamily(GroupInputButtons, this, "GroupInputButton");
  CollectFamily(GroupOutputButtons, this, "GroupOutputButton");
  CollectFamily(GroupExistCheckBoxes, this, "GroupExistCheckBox");
  CollectFamily(PresetButtons, this, "PresetButton");
  CollectFamily(PresetSeqLabels, this, "PresetSeqLabel");
  CollectFamily(PresetSeqEdits, this, "PresetSeqEdit");
  CollectFamily(PresetDelayEdits, this, "PresetDelayEdit");
  CollectFamily(PresetSeqEnableCheckBoxes, this, "PresetSeqEnableCheckBox");
  LimitNameEdits();
}

void TMatrixForm::CreateComponents() {
  // The terminal is as tall as its rows, whatever the font.
  AdTerminal1->setFixedHeight(AdTerminal1->sizeHint().height());

  Timer1 = new TTimer(this, 9000, false);
  connect(Timer1, &TTimer::OnTimer, this, &TMatrixForm::Timer1Timer);
  PresetSeqTimer = new TTimer(this, 500, false);
  connect(PresetSeqTimer, &TTimer::OnTimer, this, &TMatrixForm::PresetSeqTimerTimer);
  CreateComPort();
  ClientSocket1 = new TClientSocket(this);
  // A blocking client on TCP port 23, the Telnet port; its events go to the ClientSocket1
  // handlers.
  ClientSocket1->ClientType = ctBlocking;
  ClientSocket1->Port = 23;
  connect(ClientSocket1, &TClientSocket::Lookup, this, &TMatrixForm::ClientSocket1Lookup);
  connect(ClientSocket1, &TClientSocket::Connecting, this, &TMatrixForm::ClientSocket1Connecting);
  connect(ClientSocket1, &TClientSocket::Connect, this, &TMatrixForm::ClientSocket1Connect);
  connect(ClientSocket1, &TClientSocket::Disconnect, this, &TMatrixForm::ClientSocket1Disconnect);
  connect(ClientSocket1, &TClientSocket::Read, this, &TMatrixForm::ClientSocket1Read);
  connect(ClientSocket1, &TClientSocket::Error, this, &TMatrixForm::ClientSocket1Error);
  LMDAboutDlg1 = new TLMDAboutDlg(this);
  LMDAboutDlg1->Title = QStringLiteral("About VX Control SDI");
  LMDAboutDlg1->AppName = {QStringLiteral("Delvo Quorin, LLC"), QStringLiteral("Vextral Control SDI")};
  LMDAboutDlg1->NameSize = 19;
  LMDAboutDlg1->Description = QStringLiteral("Minimum resolution required is 1024x768.");
  OpenConfigDialog.owner = this;
  SaveConfigDialog.owner = this;
}

// The serial port with its events, the terminal on it and the line lights.
void TMatrixForm::CreateComPort() {
  ApdComPort1 = new TApdComPort(this);
  ApdComPort1->setBaud(57600);
  // Hardware flow control: the port uses RTS and requires CTS.
  ApdComPort1->setHWFlowOptions(hwfUseRTS | hwfRequireCTS);
  ApdComPort1->setBufferFull(3686);
  ApdComPort1->setBufferResume(409);
  connect(ApdComPort1, &TApdComPort::OnPortOpen, this, &TMatrixForm::ApdComPort1PortOpen);
  connect(ApdComPort1, &TApdComPort::OnPortClose, this, &TMatrixForm::ApdComPort1PortClose);
  connect(ApdComPort1, &TApdComPort::OnTriggerAvail, this, &TMatrixForm::ApdComPort1TriggerAvail);
  connect(ApdComPort1, &TApdComPort::OnHangUp, this, &TMatrixForm::ApdComPort1HangUp);
  // After the reply assembly: the terminal shows only what that leaves.
  AdTerminal1->setComPort(ApdComPort1);
  ApdSLController1 = new TApdSLController(this);
  ApdSLController1->setComPort(ApdComPort1);
  ApdSLController1->setCTSLight(ApdStatusLight2);
  ApdSLController1->setDCDLight(ApdStatusLight3);
  ApdSLController1->setRXDLight(ApdStatusLight4);
  ApdSLController1->setTXDLight(ApdStatusLight5);
  ApdSLController1->setDSRLight(ApdStatusLight6);
}

void TMatrixForm::SetStartState() {
  // Busy stays 1 while the start state is built and drops to 0 at the end.
  Busy = 1;
  SerialPortOpen = 0;
  EthernetConnecting = 0;
  EthernetConnected = 0;
  EthernetLinkLost = 0;
  LMDAboutDlg1->Version = QStringLiteral("Version ") + GuiVersion;
  Version1Label->setText(GuiVersion);
  MainPageControl->setActivePage(ControlTabSheet);
  PresetRecallPending = 0;
  // The counts start at 16 before any switcher reports its model; the loop below clears every
  // route up to that count.
  NumOutputs = 16;
  NumInputs = 16;
  for (int o = 0; o < NumOutputs; ++o) {
    RouteTable[o] = UnroutedEntry;
    CommittedInput[o] = NoneIndex;
    ReclockerOn[o] = 0;
    SavedReclockerOn[o] = 0;
  }
  CollectLabels();
  SelectedOutput = NoneIndex;
  SelectedPreset = NoneIndex;
  ResetGroups();
  ResetPresets();
  Busy = 0;
}

TMatrixForm::~TMatrixForm() {
  // Clears the global only while it still names this window, so it does not go on pointing at a
  // destroyed window.
  if (MatrixForm == this) MatrixForm = nullptr;
}

void TMatrixForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs on the first show only; later shows, such as after a restore, skip it.
  if (shownBefore) return;
  shownBefore = true;
  FormShow();
}

void TMatrixForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  // A No answer ignores the event, and the window stays open.
  if (!canClose) {
    event->ignore();
    return;
  }
  event->accept();
  // Closing ends the program at once, also from inside a wait of the link
  // (the first status read runs before the message loop does). The serial
  // link ends with it, so nothing takes the closed port for a lost one.
  SetSerialConnected(false);
  ApdComPort1->setOpen(false);
  Process::End(0);
}

void TMatrixForm::FormCloseQuery(bool& CanClose) {
  const auto answer =
      Dialogs::MessageBox(this, QStringLiteral("Are you sure you want to exit this application?"),
                          QStringLiteral("Delvo Quorin - VX Control :Confirm Exit"), Dialogs::Buttons::YesNo);
  CanClose = answer == Dialogs::Answer::Yes;
  // The socket is closed only once the exit is confirmed, and only while it is active.
  if (CanClose && ClientSocket1->Active()) CloseClientSocket();
}

void TMatrixForm::Exit1Click() { close(); }

void TMatrixForm::About1Click() { LMDAboutDlg1->Execute(this); }

void TMatrixForm::MainPageControlChange() {
  QWidget* page = MainPageControl->activePage();
  if (page == ControlTabSheet) {
    PresetsGroupBox->show();
    // Returning to the Control page cancels a preset preview and the pending routes; the
    // Sequencing page keeps the presets box, and every other page hides it.
    CancelPreviewAndRoutes();
  } else if (page == SequencingTabSheet) {
    PresetsGroupBox->show();
  } else {
    PresetsGroupBox->hide();
  }
}

void TMatrixForm::RefreshFromState() {
  // Redraws the pages from the current state in this order: model and rows, label edits, grouping
  // view, then system info.
  ShowModelAndRows();
  EnableLabelEditors();
  RebuildGroupingView();
  ShowSystemInfo();
}
