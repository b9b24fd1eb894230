#pragma once
// The console's main window: its controls (from forms/MatrixForm.ui), its
// components and the whole state of the switcher as the console knows it.
// Every other unit of the console reaches the one instance through
// MatrixForm.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <optional>

#include "ConfigRecords.h"
#include "Dialogs.h"
#include "StateRecords.h"
#include "ui_MatrixForm.h"

class TApdComPort;
class TApdSLController;
class TClientSocket;
class TLMDAboutDlg;
class TTimer;

class TMatrixForm : public QMainWindow, public Ui_MatrixForm {
  Q_OBJECT
 public:
  explicit TMatrixForm(QWidget* Owner = nullptr);
  ~TMatrixForm() override;

  // ---- Components without a window ----
  TTimer* Timer1;          // watchdog of the link's waits
  TTimer* PresetSeqTimer;  // steps the preset sequence
  TLMDAboutDlg* LMDAboutDlg1;
  Dialogs::FileRequest OpenConfigDialog;
  Dialogs::FileRequest SaveConfigDialog;
  TApdComPort* ApdComPort1;            // the serial link to the switcher
  TApdSLController* ApdSLController1;  // the About page's RS-232 lights
  TClientSocket* ClientSocket1;        // the TCP link to the switcher, port 23

  // ---- Control families, index 0 = control number 1 ----
  std::array<TzColorBtn*, MaxOutputs> OutputButtons;
  std::array<TColorLabel*, MaxOutputs> VideoLabels;
  std::array<QCheckBox*, MaxOutputs> ReclockerCheckBoxes;
  std::array<TzColorBtn*, MaxInputs> InputButtons;
  std::array<TEdit*, MaxInputs> InputLabelEdits;
  std::array<QLabel*, MaxInputs> InputLabelCaptions;
  std::array<TEdit*, MaxOutputs> OutputLabelEdits;
  std::array<QLabel*, MaxOutputs> OutputLabelCaptions;
  std::array<TEdit*, MaxGroups> GroupLabelEdits;
  std::array<TEdit*, MaxPresets> PresetLabelEdits;
  std::array<TzColorBtn*, MaxInputs> GroupInputButtons;
  std::array<TzColorBtn*, MaxOutputs> GroupOutputButtons;
  std::array<QCheckBox*, MaxGroups> GroupExistCheckBoxes;
  std::array<TzColorBtn*, MaxPresets> PresetButtons;
  std::array<TColorLabel*, 8> PresetSeqLabels;
  std::array<TEdit*, 8> PresetSeqEdits;
  std::array<TEdit*, 8> PresetDelayEdits;
  std::array<QCheckBox*, 8> PresetSeqEnableCheckBoxes;

  // ---- State (zero until the constructor sets it) ----
  uint8_t SerialPortOpen = 0;      // written by the port's open and close events
  uint8_t SerialLinkLost = 0;      // the port hung up and has not been opened since
  int32_t EthernetConnecting = 0;  // a TCP connect attempt of the mode choice runs
  uint8_t EthernetConnected = 0;   // the TCP connection to the switcher is up
  uint8_t EthernetLinkLost = 0;    // the TCP link was lost (closed, or silent); no link made since
  int16_t NumOutputs = 0;          // 8 or 16, from the model
  int16_t NumInputs = 0;
  MatrixInfoRecord MatrixInfo{};
  RouteTableRecord RouteTable{};
  CommittedInputTable CommittedInput{};
  GroupingRecord Grouping{};
  OutputFlags ReclockerOn{};
  OutputFlags SavedReclockerOn{};  // before a preset preview
  OutputFlags SavedTaken{};        // before a preset preview
  GroupingRecord SavedGrouping{};  // before a preset preview
  // Each output's Input before a preset preview, kept apart from CommittedInput.
  CommittedInputTable SavedInput{};
  std::array<PresetRecord, MaxPresets> Presets{};
  std::array<GroupingRecord, MaxPresets> PresetGrouping{};
  int32_t SelectedOutput = 0;  // output chosen for routing, NoneIndex = none
  int32_t SelectedPreset = 0;  // preset chosen last, NoneIndex = none
  ConfigFileRecord ConfigRecord{};
  int32_t PresetRecallPending = 0;  // 1 while a recalled preset is previewed
  int32_t Busy = 0;                 // re-entrancy guard of the handlers
  uint8_t Updating = 0;             // the program itself is writing controls

  // ---- Operations ----
  void FormCloseQuery(bool& CanClose);
  void RefreshFromState();

  // Names (Labelunit.cpp): the exit step of every edit of a kind, in order.
  void ApplyInputLabels();
  void ApplyOutputLabels();
  void ApplyGroupLabels();
  void ApplyPresetLabels();

  // Configuration file (Configunit.cpp).
  void CollectLabels();
  void SaveGroupingToConfig();
  void SaveRoutesToConfig();
  int32_t WriteConfigFile(const QString& fileName);  // 1 written, 0 not
  int32_t ReadConfigFile(const QString& fileName);   // 1 read, 0 not
  void RestoreLabels();
  void RestoreGroupingFromConfig();
  void RestoreRoutesFromConfig();

  // Connection management (Connectunit.cpp).
  int32_t ConnectOnComPort(int32_t port);
  void CheckComMenuItem(bool checked);
  void ReadIPSaveFile();
  // The address in "IPSave.ini" back in the edit, after a change the
  // switcher never got; empty when none was saved. No box.
  void ShowSavedIPAddress();
  // False when the text is no address; the edit then keeps it as typed.
  bool NormaliseIPAddress();
  // The four numbers of an address text; when it is none, the operator is
  // told why and there are none.
  std::optional<std::array<int32_t, 4>> AcceptIPAddress(const QString& text);
  void WriteIPSaveFile(const char* text, int32_t count);
  // The Ethernet connect of the mode choice, to the address in IPAddrEdit.
  void ConnectEthernet();
  // Closes the TCP connection on the program's own account: not a lost link.
  void CloseClientSocket();
  // The Ethernet link counts as lost: commands from now on tell the operator
  // and show nothing as done, and the choice goes back to RS-232 (no search).
  void TakeEthernetLinkAsLost();
  // A switcher that stays connected but left a reply unanswered: the
  // connection is closed and lost, as if the switcher had closed it.
  void DropSilentEthernetLink();
  // The status read and the redraw after it, run under the Busy guard.
  void ReadAndShowStatus();

 public slots:
  // Main window (MatrixMainUnit.cpp).
  void Exit1Click();
  void About1Click();
  void MainPageControlChange();

  // Routing and reclockers (Outputunit.cpp, Inputunit.cpp).
  // clang-format off
  void OutputButton1Click(); void OutputButton2Click(); void OutputButton3Click(); void OutputButton4Click();
  void OutputButton5Click(); void OutputButton6Click(); void OutputButton7Click(); void OutputButton8Click();
  void OutputButton9Click(); void OutputButton10Click(); void OutputButton11Click(); void OutputButton12Click();
  void OutputButton13Click(); void OutputButton14Click(); void OutputButton15Click(); void OutputButton16Click();
  void InputButton1Click(); void InputButton2Click(); void InputButton3Click(); void InputButton4Click();
  void InputButton5Click(); void InputButton6Click(); void InputButton7Click(); void InputButton8Click();
  void InputButton9Click(); void InputButton10Click(); void InputButton11Click(); void InputButton12Click();
  void InputButton13Click(); void InputButton14Click(); void InputButton15Click(); void InputButton16Click();
  // clang-format on
  void TakeButtonClick();
  void CancelTakeButtonClick();
  void ClearAllRoutingButtonClick();
  // clang-format off
  void ReclockerCheckBox1Click(); void ReclockerCheckBox2Click(); void ReclockerCheckBox3Click(); void ReclockerCheckBox4Click();
  void ReclockerCheckBox5Click(); void ReclockerCheckBox6Click(); void ReclockerCheckBox7Click(); void ReclockerCheckBox8Click();
  void ReclockerCheckBox9Click(); void ReclockerCheckBox10Click(); void ReclockerCheckBox11Click(); void ReclockerCheckBox12Click();
  void ReclockerCheckBox13Click(); void ReclockerCheckBox14Click(); void ReclockerCheckBox15Click(); void ReclockerCheckBox16Click();
  // clang-format on

  // Connection management and the watchdog (Connectunit.cpp).
  void FormShow();
  void ReadfromVextrals1Click();
  void SearchAllClick();
  void DisconnectSerialCommunication1Click();
  // clang-format off
  void COM11Click(); void COM21Click(); void COM31Click(); void COM41Click();
  void N192001Click(); void N384001Click(); void N576001Click();
  // clang-format on
  void SerialModeRadioGroupClick();
  void ApdComPort1PortOpen();
  void ApdComPort1PortClose();
  void ApdComPort1HangUp();
  void ClientSocket1Lookup();
  void ClientSocket1Connecting();
  void ClientSocket1Connect();
  void ClientSocket1Disconnect();
  void ClientSocket1Read();
  void ClientSocket1Error(TClientSocket* Socket, int ErrorEvent, int& ErrorCode);
  void Timer1Timer();
  // Hands the waiting bytes to the serial reply assembly.
  void ApdComPort1TriggerAvail(int Count);

  // Names (Labelunit.cpp).
  // clang-format off
  void InputLabelEdit1Exit(); void InputLabelEdit2Exit(); void InputLabelEdit3Exit(); void InputLabelEdit4Exit();
  void InputLabelEdit5Exit(); void InputLabelEdit6Exit(); void InputLabelEdit7Exit(); void InputLabelEdit8Exit();
  void InputLabelEdit9Exit(); void InputLabelEdit10Exit(); void InputLabelEdit11Exit(); void InputLabelEdit12Exit();
  void InputLabelEdit13Exit(); void InputLabelEdit14Exit(); void InputLabelEdit15Exit(); void InputLabelEdit16Exit();
  void InputLabelEdit1KeyPress(char Key); void InputLabelEdit2KeyPress(char Key); void InputLabelEdit3KeyPress(char Key);
  void InputLabelEdit4KeyPress(char Key); void InputLabelEdit5KeyPress(char Key); void InputLabelEdit6KeyPress(char Key);
  void InputLabelEdit7KeyPress(char Key); void InputLabelEdit8KeyPress(char Key); void InputLabelEdit9KeyPress(char Key);
  void InputLabelEdit10KeyPress(char Key); void InputLabelEdit11KeyPress(char Key); void InputLabelEdit12KeyPress(char Key);
  void InputLabelEdit13KeyPress(char Key); void InputLabelEdit14KeyPress(char Key); void InputLabelEdit15KeyPress(char Key);
  // clang-format on
  void InputLabelEdit16KeyPress(char Key);
  // clang-format off
  void OutputLabelEdit1Exit(); void OutputLabelEdit2Exit(); void OutputLabelEdit3Exit(); void OutputLabelEdit4Exit();
  void OutputLabelEdit5Exit(); void OutputLabelEdit6Exit(); void OutputLabelEdit7Exit(); void OutputLabelEdit8Exit();
  void OutputLabelEdit9Exit(); void OutputLabelEdit10Exit(); void OutputLabelEdit11Exit(); void OutputLabelEdit12Exit();
  void OutputLabelEdit13Exit(); void OutputLabelEdit14Exit(); void OutputLabelEdit15Exit(); void OutputLabelEdit16Exit();
  void OutputLabelEdit1KeyPress(char Key); void OutputLabelEdit2KeyPress(char Key); void OutputLabelEdit3KeyPress(char Key);
  void OutputLabelEdit4KeyPress(char Key); void OutputLabelEdit5KeyPress(char Key); void OutputLabelEdit6KeyPress(char Key);
  void OutputLabelEdit7KeyPress(char Key); void OutputLabelEdit8KeyPress(char Key); void OutputLabelEdit9KeyPress(char Key);
  void OutputLabelEdit10KeyPress(char Key); void OutputLabelEdit11KeyPress(char Key); void OutputLabelEdit12KeyPress(char Key);
  void OutputLabelEdit13KeyPress(char Key); void OutputLabelEdit14KeyPress(char Key); void OutputLabelEdit15KeyPress(char Key);
  // clang-format on
  void OutputLabelEdit16KeyPress(char Key);
  // clang-format off
  void GroupLabelEdit1Exit(); void GroupLabelEdit2Exit(); void GroupLabelEdit3Exit(); void GroupLabelEdit4Exit();
  void GroupLabelEdit5Exit(); void GroupLabelEdit6Exit(); void GroupLabelEdit7Exit(); void GroupLabelEdit8Exit();
  void GroupLabelEdit1KeyPress(char Key); void GroupLabelEdit2KeyPress(char Key); void GroupLabelEdit3KeyPress(char Key);
  void GroupLabelEdit4KeyPress(char Key); void GroupLabelEdit5KeyPress(char Key); void GroupLabelEdit6KeyPress(char Key);
  void GroupLabelEdit7KeyPress(char Key); void GroupLabelEdit8KeyPress(char Key);
  void PresetLabelEdit1Exit(); void PresetLabelEdit2Exit(); void PresetLabelEdit3Exit(); void PresetLabelEdit4Exit();
  void PresetLabelEdit5Exit(); void PresetLabelEdit6Exit(); void PresetLabelEdit7Exit(); void PresetLabelEdit8Exit();
  void PresetLabelEdit1KeyPress(char Key); void PresetLabelEdit2KeyPress(char Key); void PresetLabelEdit3KeyPress(char Key);
  void PresetLabelEdit4KeyPress(char Key); void PresetLabelEdit5KeyPress(char Key); void PresetLabelEdit6KeyPress(char Key);
  void PresetLabelEdit7KeyPress(char Key); void PresetLabelEdit8KeyPress(char Key);
  // clang-format on
  void ResetInputLabelsButtonClick();
  void ResetOutputLabelsButtonClick();
  void ResetGroupLabelsButtonClick();
  void ResetPresetLabelsButtonClick();

  // Grouping (Groupingunit.cpp).
  // clang-format off
  void GroupInputButton1Click(); void GroupInputButton2Click(); void GroupInputButton3Click(); void GroupInputButton4Click();
  void GroupInputButton5Click(); void GroupInputButton6Click(); void GroupInputButton7Click(); void GroupInputButton8Click();
  void GroupInputButton9Click(); void GroupInputButton10Click(); void GroupInputButton11Click(); void GroupInputButton12Click();
  void GroupInputButton13Click(); void GroupInputButton14Click(); void GroupInputButton15Click(); void GroupInputButton16Click();
  void GroupOutputButton1Click(); void GroupOutputButton2Click(); void GroupOutputButton3Click(); void GroupOutputButton4Click();
  void GroupOutputButton5Click(); void GroupOutputButton6Click(); void GroupOutputButton7Click(); void GroupOutputButton8Click();
  void GroupOutputButton9Click(); void GroupOutputButton10Click(); void GroupOutputButton11Click(); void GroupOutputButton12Click();
  void GroupOutputButton13Click(); void GroupOutputButton14Click(); void GroupOutputButton15Click(); void GroupOutputButton16Click();
  // clang-format on
  void GroupingRemoveButtonClick();
  void GroupingRemoveAllButtonClick();
  void GroupingRadioGroupClick();

  // Presets and the preset sequence (Presetunit.cpp).
  void PresetsSaveButtonClick();
  void PresetSaveCancelButtonClick();
  void PresetsRecallButtonClick();
  void PresetRecallCancelButtonClick();
  void PresetRecallConfirmButtonClick();
  // clang-format off
  void PresetButton1Click(); void PresetButton2Click(); void PresetButton3Click(); void PresetButton4Click();
  void PresetButton5Click(); void PresetButton6Click(); void PresetButton7Click(); void PresetButton8Click();
  void PresetSeqEnableCheckBox1Click(); void PresetSeqEnableCheckBox2Click(); void PresetSeqEnableCheckBox3Click();
  void PresetSeqEnableCheckBox4Click(); void PresetSeqEnableCheckBox5Click(); void PresetSeqEnableCheckBox6Click();
  void PresetSeqEnableCheckBox7Click(); void PresetSeqEnableCheckBox8Click();
  void PresetSeqEdit1Exit(); void PresetSeqEdit2Exit(); void PresetSeqEdit3Exit(); void PresetSeqEdit4Exit();
  void PresetSeqEdit5Exit(); void PresetSeqEdit6Exit(); void PresetSeqEdit7Exit(); void PresetSeqEdit8Exit();
  void PresetDelayEdit1Exit(); void PresetDelayEdit2Exit(); void PresetDelayEdit3Exit(); void PresetDelayEdit4Exit();
  void PresetDelayEdit5Exit(); void PresetDelayEdit6Exit(); void PresetDelayEdit7Exit(); void PresetDelayEdit8Exit();
  // clang-format on
  void PresetSeqStartButtonClick();
  void PresetSeqStopButtonClick();
  void PresetSeqTimerTimer();

  // Setup commands (Setupunit.cpp).
  void FrontPanelLockCheckBoxClick();
  void VIStateCheckBoxClick();
  void ResetButtonClick();
  void FactoryResetButtonClick();
  void SystemSaveButtonClick();
  void SystemRecallButtonClick();
  void IPAddressButtonClick();

  // Configuration file (Configunit.cpp).
  void OpenConfigurationFile1Click();
  void SaveConfigurationtoFile1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The constructor's steps (MatrixMainUnit.cpp).
  void ResetModuleData();
  void SetUpForm();
  void CollectControlFamilies();
  void CreateComponents();
  void CreateComPort();
  void SetStartState();

  // The module data of the window's units back to its start values
  // (Connectunit.cpp, Sequenceunit.cpp).
  void ResetConnectData();
  void ResetSequenceData();

  // Connection management (Connectunit.cpp).
  void ComItemClick(QAction* item, int32_t port);
  void ChooseSerialLink();
  void SetModeChoice(int index);
  bool MayLeaveSerialLink();
  bool TakeEthernetAddress();
  bool OpenEthernetConnection();
  void StartEthernetLink();

  bool shownBefore = false;
};

// The one main window, from before its constructor body runs to the end.
extern TMatrixForm* MatrixForm;

// The Busy convention of the guarded handlers: nothing happens while Busy is
// held; otherwise Busy is held for the action.
template <typename Action>
void RunGuarded(Action action) {
  if (MatrixForm->Busy != 0) return;
  MatrixForm->Busy = 1;
  action();
  MatrixForm->Busy = 0;
}
