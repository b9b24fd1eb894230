#pragma once
// Romcaster's main window: the start sequence, the close sequence, the
// defaults file, the unit link, the COM port selection, the terminal menu,
// the script interpreter and the upload.
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class TAdTerminal;
class TApdComPort;
class TApdSLController;
class TClientSocket;
class TTimer;

namespace Ui {
class RomcasterForm;
}

class TRomcasterForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TRomcasterForm(QWidget* owner = nullptr);
  ~TRomcasterForm() override;

  // Controls of the form description.
  Ui::RomcasterForm* ui;
  TAdTerminal* AdTerminal1;
  QMenu* Ethernet1;
  QMenu* ConfigMenu;

  // Components that the form owns.
  TApdComPort* ApdComPort1;
  TApdSLController* ApdSLController1;
  TClientSocket* ClientSocket1;
  TTimer* JustUploadTimer;
  TTimer* CommandTimer;
  QString INIOpenDialogInitialDir = QStringLiteral("..");
  static inline const QString INIOpenDialogFilter = QStringLiteral("Script files (*.sld)|*.sld|All files (*.*)|*.*");

  int32_t LastGoodComPort = 0;
  std::array<char, 404> CommandBuffer{};
  // The line end that went out after CommandBuffer's text and is not part of
  // it (a reply exchange adds one); empty when the text went as it stands.
  QByteArray CommandLineEnd;
  int32_t BlockCount = 0;
  std::array<std::array<char, 210>, 300> ScriptLines{};
  QString MessageText;
  const char* ScriptPath = nullptr;
  std::array<char, 300> FileName{};
  std::array<char, 50> LoadAddress{};
  std::array<char, 90> VersionText{};
  int32_t FileChecksum = 0;
  int32_t FileSize = 0;
  // The serial port hung up during the current script run; a run that
  // starts clears it.
  uint8_t SerialLinkLost = 0;
  // The COM port whose unit went away, until a probe finds a unit on a port
  // again or the technician chooses a port, "None" or Ethernet; 0 when none.
  // A script started meanwhile goes back to it first.
  int32_t LostComPort = 0;
  // The TCP link went down during the current script run (the unit closed
  // the connection, or the watchdog's reconnect failed): the run opens no
  // other connection. A run that starts clears it.
  uint8_t EthernetLinkLost = 0;
  // The TCP link was up when the current run started: it has gone when it is
  // down now, whoever closed it.
  uint8_t TcpUpAtRunStart = 0;
  // What the process ends with in unattended mode (UnattendedExit).
  int32_t UnattendedExitCode = 1;

  // Height of the client area: the window less its menu bar.
  int ClientHeight() const;
  void SetClientHeight(int height);

  void disable_btns();
  void enable_btns();
  void ReadLoaderDefaults();
  // Applies the settings of a defaults file's content, line by line.
  void ApplyLoaderDefaults(const QByteArray& content);

  // Script interpreter.
  int32_t read_ini();
  // Runs a script given as its bytes, as read_ini runs the file's.
  int32_t read_ini(std::string_view script);
  int32_t ExecuteScriptLine();
  int32_t get_date();
  void ClearScriptLines(QObject* sender);

  // Upload.
  int32_t get_file_checksum();
  void SendByte(int32_t count, const char* bytes);
  // The upload command line of the current upload parameters, into CommandBuffer.
  void FormatUploadCommand();

  // Unit link.
  void SendString(const QByteArray& text);
  void SendPendingCmd();
  void SendCmdCollectReply();
  bool SendCOMCmd_GetPrompt(const QByteArray& command);
  // Copies text into CommandBuffer, cut to its 403 characters.
  void SetCommandBuffer(const QByteArray& text);
  // A link of the current run has gone: nothing more reaches the unit in it.
  // The one test of a lost link: the run's box "Error! Communications lost."
  // and an unattended run's exit code follow it.
  bool LinkLost() const;

  // COM port selection.
  int32_t check_com(int32_t n);
  int32_t process_com();
  void ReportComOpenFailure();

  // Ethernet link.
  // Closes ClientSocket1 as the loader's own act, not as a lost link.
  void CloseClientSocket();
  // The window as with no connection: status text, Ethernet box, menus,
  // the dialog's fields and the script buttons.
  void ShowEthernetClosed();

 public slots:
  void FormShow(QObject* sender = nullptr);
  void FormCloseQuery(QObject* sender, bool& canClose);
  void ExitMenuClick();
  void JustUploadTimerTimer();

  void ApdComPort1TriggerAvail(int count);
  void ApdComPort1HangUp();
  void ClientSocket1Read();
  void ClientSocket1Connect();
  void ClientSocket1Error(TClientSocket* socket, int errorEvent, int& errorCode);
  void CommandTimerTimer();

  void NoneMenuClick();
  void COM1MenuClick();
  void COM2MenuClick();
  void COM31Click();
  void COM32Click();
  void COM33Click();
  void COM34Click();
  void COM35Click();
  void COM36Click();
  void COM91Click();
  void COM101Click();
  void COM111Click();
  void COM121Click();
  void COM131Click();
  void COM141Click();
  void COM151Click();
  void COM161Click();
  void SearchAllMenuClick();
  void N12001Click();
  void N24001Click();
  void N96001Click();
  void N192001Click();
  void N384001Click();
  void N576001Click();
  void N1152001Click();
  void ComCheckBoxClick();

  void EnetDisconnect1Click();
  void EnetConnect1Click();
  void ClientSocketTryAgain(QObject* sender);
  void ClientSocket1Disconnect();

  void VisibleMenuClick();
  void BackBlackMenuClick();
  void BackRedMenuClick();
  void BackGreenMenuClick();
  void BackBlueMenuClick();
  void BackWhiteMenuClick();
  void BackDefaultMenuClick();
  void TextBlackMenuClick();
  void TextRedMenuClick();
  void TextGreenMenuClick();
  void TextBlueMenuClick();
  void TextWhiteMenuClick();
  void TextDefaultMenuClick();
  void TerminalFonts1Click();
  void Clear1Click();
  void AdTerminal1KeyPress(char& key);

  void PickButtonClick();
  void UploadButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class ScriptReader;
  struct UploadTransfer;

  // The constructor's steps (MainUnit.cpp).
  void ResetModuleData();
  void CreateComponents();
  void CreateComPort();
  void SetUpForm();
  void SetFonts();
  void ConnectComponents();
  void PlaceWindow();

  void ApplyDefaultsLine(int number, const std::string& value);
  // check_com; noteLoss: a device lost during the probe is told in a note of
  // its own, for callers that show no box of their own when nothing answers.
  // noted, when given, tells whether the probe showed a note.
  int32_t ProbeComPort(int32_t n, bool noteLoss, bool* noted = nullptr);
  // A COM item's probe of port n and what the window shows of it. A failure
  // is told in the item's box, or, back on the port whose unit went away, in
  // one note that the port does not respond.
  int32_t SelectComPort(int n, bool returning);
  // Probes LostComPort again as its COM item does; true when the unit answered.
  bool ReturnToLostComPort();
  void StartScriptRun();
  int32_t RunScript(const std::function<int()>& nextChar);
  void RunUnattendedScript();
  // The serial port hung up during this run and has not been opened since.
  bool SerialPortLost() const;
  // The TCP link went down during this run and has not come up since.
  bool TcpLinkLost() const;
  // "Error! Communications lost.", once per run; an unattended run then ends
  // with ExitLinkLost.
  void ReportLinkLost();
  void CheckPromptAfterUpload();
  bool SendBlockSerial(int32_t count, const char* bytes);
  void SetLinkMenusVisible(bool visible);
  void ComItemClick(int n);
  void BaudItemClick(int rate);
  void SetMonitoring(bool on);

  uint8_t LinkLossReported = 0;  // ReportLinkLost has spoken in this run
  bool ClosingSocket = false;    // the loader itself is closing ClientSocket1
};

extern TRomcasterForm* RomcasterForm;

// Exit codes of an unattended run.
enum UnattendedExit : int32_t {
  ExitScriptComplete = 0,  // read to its end or to _FI, every upload succeeded
  ExitNoComPort = 1,       // no COM port open: the script did not run
  ExitScriptFailed = 2,    // the script stopped, an upload failed, or the run was cut short
  ExitLinkLost = 3,        // the serial link was lost during the run
};

// The module data of the main window's unit, in one instance, MainUnit. Its
// parts are used in the unit's files named beside them; the main window's
// constructor puts all of it back to these start values.
struct MainUnitData {
  // Settings of the defaults file (MainUnit.cpp).
  int32_t IniComPort = 0;
  std::string AutoScriptPath;  // at most 199 characters
  uint8_t AutomaticMode = 0;
  uint8_t NoComProbe = 0;
  std::string LoaderEntryCommand = "LOADR\r\n";
  std::string LoadCommand = "LF";

  // The unit link (UnitLink.cpp).
  char AppPromptChar = '#';
  char LoaderPromptChar = '>';
  char ExpectedPrompt = 0;
  int32_t PromptTimeoutTicks = 400;
  int32_t ProbingPort = 0;
  int32_t PromptMinIndex = 0;
  std::array<char, 1000> ReplyBuffer{};
  int32_t ReplyLength = 0;
  uint8_t Receiving = 0;
  uint8_t ReplyTimedOut = 0;
  uint8_t EthernetRetried = 0;

  // The Ethernet link (Ethernet.cpp).
  uint8_t InSocketError = 0;  // 1 while ClientSocket1Error handles a failure

  // The upload (Upload.cpp).
  uint8_t UploadIdle = 1;
  int32_t PostUploadPauseMs = 4000;
  // When the pause after the last block sent over TCP ends (Clock::NowUs);
  // 0 when none is running.
  int64_t BlockPauseEndUs = 0;

  // The script run (ScriptInterpreter.cpp).
  int32_t ScriptLineIndex = 0;
  int32_t ScriptLinePos = 0;
  std::string QueryResponse;  // at most 999 characters
  uint8_t FileReady = 0;
  uint8_t AddressReady = 0;
  uint8_t VersionReady = 0;
  uint8_t QueryAsked = 0;
  uint8_t QueryConfirmed = 0;
  uint8_t ScriptFinishRequested = 0;
  // The script the operator chose last; ScriptPath points at it.
  std::string PickedScriptPath;
};

extern MainUnitData MainUnit;

// Sets EthernetRetried to value and gives it back (Ethernet.cpp).
uint8_t TryEnetAgainFlag(uint8_t value);

// The current folder as a path ("/" at the root); the same buffer back
// (ScriptInterpreter.cpp).
QString& CurrentDirPath(QString& buffer);
