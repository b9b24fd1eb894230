// Setup commands of the Setup page.
#include <QCheckBox>
#include <array>
#include <optional>

#include "Application.h"
#include "Clock.h"
#include "Displayunit.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "link/Comportunit.h"
#include "link/Readparsestatusunit.h"

namespace {

// The time the switcher is given to take in System Recall or a new IP
// address before the console goes on; the pause pumps no messages.
constexpr int64_t SwitcherSettleMs = 10;

// A setup switch sends its box's state and keeps it in the main status. A
// command that did not reach the switcher leaves both as they were (the box
// goes back while Busy is held, so its handler sends nothing).
void SendSetupSwitch(QCheckBox* box, void (*send)(int32_t), uint8_t& field) {
  RunGuarded([&] {
    if (MatrixForm->Updating != 0 || !IsLinkInUse()) return;
    const uint8_t on = box->isChecked() ? 1 : 0;
    send(on);
    if (Comport.CommandGivenUp)
      box->setChecked(on == 0);
    else
      field = on;
  });
}

void AskAndReset(const char* question, void (*send)()) {
  RunGuarded([&] {
    TMatrixForm* form = MatrixForm;
    form->File1->menuAction()->setEnabled(false);
    form->Search1->menuAction()->setEnabled(false);
    if (form->Updating == 0 && IsLinkInUse() &&
        Dialogs::MessageBox(form, QString::fromLatin1(question), QStringLiteral("VX Control - Reset Verification"),
                            Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
      if (InfoForm) {
        InfoForm->show();
        InfoForm->InfoLabel->setText(QStringLiteral("Vextral reset in progress. Please wait...."));
      }
      Application::ProcessMessages();
      if (InfoForm) InfoForm->repaint();
      Application::ProcessMessages();
      send();
      if (InfoForm) InfoForm->hide();
    }
    form->File1->menuAction()->setEnabled(true);
    form->Search1->menuAction()->setEnabled(true);
  });
}

}  // namespace

// ---- Handlers ----

void TMatrixForm::FrontPanelLockCheckBoxClick() {
  SendSetupSwitch(FrontPanelLockCheckBox, SendFrontPanelLock, MatrixInfo.FrontPanelLock);
}

void TMatrixForm::VIStateCheckBoxClick() { SendSetupSwitch(VIStateCheckBox, SendVIState, MatrixInfo.VIState); }

void TMatrixForm::ResetButtonClick() {
  AskAndReset("Resetting the Vextral will reset settings to saved values. Are you sure you want to reset the Vextral?",
              SendResetToSaved);
}

void TMatrixForm::FactoryResetButtonClick() {
  AskAndReset(
      "Resetting the Vextral will reset settings to factory values. Are you sure you want to factory reset the "
      "Vextral?",
      SendFactoryReset);
}

void TMatrixForm::SystemSaveButtonClick() {
  RunGuarded([this] {
    if (Updating == 0 && IsLinkInUse()) SendSystemSave();
  });
}

void TMatrixForm::SystemRecallButtonClick() {
  RunGuarded([this] {
    if (Updating != 0 || !IsLinkInUse()) return;
    SendSystemRecall();
    if (Comport.CommandGivenUp) return;
    Sleep(SwitcherSettleMs);
    ReadMainInfo();
    ShowSystemInfo();
  });
}

// While another operation holds Busy (a status read waiting for its reply)
// a command sent now would land in the middle of its exchange: the change
// does nothing then, and it holds Busy itself until its command is out. The
// reconnect that follows takes the guard for itself.
void TMatrixForm::IPAddressButtonClick() {
  bool reconnect = false;
  RunGuarded([&] {
    if (!IsLinkInUse()) {
      Dialogs::ShowMessage(QStringLiteral("Must have connection to change IP Address"));
      return;
    }
    const QString text = IPAddrEdit->text();
    // Read as the Ethernet connect reads it, so the reconnect takes it too.
    const std::optional<std::array<int32_t, 4>> parts = AcceptIPAddress(text);
    if (!parts) return;
    SendIpConfig((*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]);
    // The switcher never had the new address: the file keeps the one it
    // has, and the edit shows it again, for the next connect; there is
    // nothing to reconnect to.
    if (Comport.CommandGivenUp) {
      ShowSavedIPAddress();
      return;
    }
    const QByteArray typed = text.toLatin1();
    WriteIPSaveFile(typed.constData(), static_cast<int32_t>(typed.size()) + 1);
    Sleep(SwitcherSettleMs);
    reconnect = EthernetConnected != 0;
  });
  if (reconnect) ConnectEthernet();
}
