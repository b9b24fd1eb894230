#pragma once
// What the loader's benchmarks share: a headless start with the four forms,
// boxes printed instead of waited for, and a firmware file in a temporary
// working directory, prepared for upload.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Application.h"
#include "AutoAnswer.h"
#include "ClientSocketUnit.h"
#include "Dialogs.h"
#include "EmulatedLoaderUnit.h"
#include "LoopbackAddress.h"
#include "MainUnit.h"
#include "Progress.h"
#include "PseudoTerminal.h"
#include "RuntimeFolder.h"
#include "SplashUnit.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "ui_ClientSocketForm.h"

// Before the application object: no display unless one is asked for, and a
// runtime folder and pseudo-terminals of the process's own.
inline void PrepareHeadlessLoader() {
  UseOwnPseudoTerminals();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UseOwnRuntimeFolder();
}

// The forms, and fw.bin of fileBytes bytes in a temporary working directory
// chosen for upload with its checksum; false when that failed.
inline bool PrepareLoaderForms(int fileBytes) {
  static QTemporaryDir dir;
  Dialogs::SetResponder(&AutoAnswerResponder::instance());  // a failure box is printed, not waited for
  Application::SetTitle(QStringLiteral("Romcaster"));
  if (!dir.isValid()) return false;
  QDir::setCurrent(dir.path());
  QByteArray content;
  content.reserve(fileBytes);
  for (int i = 0; i < fileBytes; ++i) content += static_cast<char>((i * 131 + i / 7) & 0xFF);
  QFile file(QStringLiteral("fw.bin"));
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
  file.close();

  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  SplashForm = new TSplashForm;
  ClientSocketForm = new TClientSocketForm;
  TRomcasterForm& form = *RomcasterForm;
  std::snprintf(form.FileName.data(), form.FileName.size(), "fw.bin");
  std::snprintf(form.LoadAddress.data(), form.LoadAddress.size(), "8000");
  std::snprintf(form.VersionText.data(), form.VersionText.size(), "BENCH");
  if (form.get_file_checksum() != 1) return false;
  MainUnit.PostUploadPauseMs = 0;
  MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
  return true;
}

// The main window's port opened on COM n at 115200 baud.
inline bool OpenSerial(int comNumber) {
  TApdComPort& port = *RomcasterForm->ApdComPort1;
  port.setComNumber(comNumber);
  port.setBaud(115200);
  return port.setOpen(true);
}

// A loopback address of this process's own, so a run beside another meets
// none of its units.
inline const std::string& OwnAddress() {
  static const RefusingLoopbackAddress own;
  return own.address();
}

// A unit listening on the own address at any free port.
inline std::unique_ptr<EmulatedLoaderUnit> UnitOnOwnAddress() { return EmulatedLoaderUnit::OnTcp(OwnAddress()); }

// Connected as the technician does: the Ethernet dialog's fields and its Connect button.
inline bool ConnectThroughDialog(const EmulatedLoaderUnit& unit) {
  const auto parts = AddressParts(OwnAddress());
  ClientSocketForm->SetAddress({parts[0], parts[1], parts[2], parts[3]});
  ClientSocketForm->SetPort(unit.port());
  ClientSocketForm->ui->ConnectButton->click();
  return RomcasterForm->ClientSocket1->Active();
}

// Announces the prepared file to the unit; true once the unit expects it.
inline bool AnnounceUpload(EmulatedLoaderUnit& unit) {
  RomcasterForm->FormatUploadCommand();
  RomcasterForm->SendPendingCmd();
  return unit.waitFor([](const emu::LoaderUnitProtocol& p) { return !p.uploads.empty(); }, 5000);
}
