// The upload: file checksum, the command line that announces a file, the
// block transfer with its progress window and the prompt check afterwards.
#include <QMenu>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "Progress.h"
#include "ReadFile.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "TTimer.h"

namespace {

constexpr int32_t BlockSize = 2000;
// Bounds (program clock) of the waits for the port's output to drain and for CTS.
constexpr int64_t DrainWaitMs = 15000;
constexpr int64_t CtsWaitMs = 5000;
constexpr int TcpBlockPauseMs = 61;
constexpr int UploadCommandInterval = 14000;

QString NameOf(const std::array<char, 300>& fileName) { return QString::fromLocal8Bit(fileName.data()); }

// Waits out what is left of the pause after the last block sent over TCP,
// then lets the messages that came meanwhile run. Returns when that pause
// ended on the program clock: the moment it was due, or now when it was over
// before (or none ran), so the next pause counts from there.
int64_t EndBlockPause() {
  const int64_t now = Clock::NowUs();
  const int64_t due = std::exchange(MainUnit.BlockPauseEndUs, 0);
  if (due == 0) return now;
  SleepUntil(due);
  Application::ProcessMessages();
  return std::max(now, due);
}

}  // namespace

int32_t TRomcasterForm::get_file_checksum() {
  const ReadFile::Handle file = ReadFile::Open(FileName.data());
  if (!file) {
    Dialogs::ShowMessage(QStringLiteral("Error opening file ") + NameOf(FileName) +
                         QStringLiteral(". Unable to get file checksum"));
    return 0;
  }
  uint32_t sum = 0;
  int64_t count = 0;
  std::array<unsigned char, 65536> chunk{};
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) {
    for (size_t i = 0; i < n; ++i) sum += chunk[i];
    count += static_cast<int64_t>(n);
  }
  FileChecksum = static_cast<int32_t>(sum % 65536);
  // The size is announced as a 32-bit count.
  FileSize = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
  return 1;
}

void TRomcasterForm::FormatUploadCommand() {
  std::array<char, 404> line{};
  std::snprintf(line.data(), line.size(), "%s %s %d %x %s\r", MainUnit.LoadCommand.c_str(), LoadAddress.data(),
                FileSize, static_cast<unsigned>(FileChecksum), VersionText.data());
  SetCommandBuffer(QByteArray(line.data()));
}

void TRomcasterForm::SetLinkMenusVisible(bool visible) {
  ConfigMenu->menuAction()->setVisible(visible);
  Ethernet1->menuAction()->setVisible(visible);
}

// One upload of FileName: the open file, the link it goes over and its blocks.
struct TRomcasterForm::UploadTransfer {
  TRomcasterForm& form;
  ReadFile::Handle file;
  int32_t remainder = 0;  // the bytes after the last whole block
  // The file goes over one TCP connection: one that is lost or replaced
  // during the transfer cannot have carried it whole. 0 over serial.
  int connection = 0;
  std::array<char, BlockSize> buffer{};  // the bytes of the block being sent

  // False, and said so, when the file cannot be opened.
  bool Open() {
    if (!ReadFile::Open(form.FileName.data())) return CannotOpen();
    form.BlockCount = form.FileSize / BlockSize;
    remainder = form.FileSize - BlockSize * form.BlockCount;
    file = ReadFile::Open(form.FileName.data());
    return file ? true : CannotOpen();
  }

  // The unit may have been told to expect the file: the run must not go on
  // and feed it the next commands as data.
  bool CannotOpen() const {
    MainUnit.UploadIdle = 1;
    ProgressForm->CancelRequested = 1;
    Dialogs::ShowMessage(QStringLiteral("Error opening ") + NameOf(form.FileName) + QStringLiteral(".\r"));
    return false;
  }

  void Start() {
    form.SetLinkMenusVisible(false);
    if (form.ApdComPort1->Open()) {
      form.ApdComPort1->FlushInBuffer();
      form.ApdComPort1->FlushOutBuffer();
      form.ApdComPort1->ProcessCommunications();
    }
    ProgressForm->ShowProgressForm(form.BlockCount, &form);
    Sleep(100);
    const TClientSocket& socket = *form.ClientSocket1;
    connection = !form.ApdComPort1->Open() && socket.Active() ? socket.ConnectionCount() : 0;
  }

  // The run's link has gone, also before the transfer began.
  bool LinkLost() const {
    const TClientSocket& socket = *form.ClientSocket1;
    return form.LinkLost() || (connection != 0 && (!socket.Active() || socket.ConnectionCount() != connection));
  }

  void SendBlocks() {
    if (form.BlockCount == 0) return SendFromFile(remainder);
    for (int32_t block = 0; block < form.BlockCount && ProgressForm->CancelRequested != 1; ++block) {
      SendFromFile(BlockSize);
      if (form.ApdComPort1->Open()) form.ApdComPort1->ProcessCommunications();
      Application::ProcessMessages();
    }
    if (ProgressForm->CancelRequested != 1 && remainder > 0) {
      SendFromFile(remainder);
      Application::ProcessMessages();
    }
  }

  // A file that has become shorter since its checksum cannot fill the
  // announced size: what was read goes out, and the upload counts as cancelled.
  void SendFromFile(int32_t count) {
    const auto got = static_cast<int32_t>(std::fread(buffer.data(), 1, static_cast<size_t>(count), file.get()));
    Application::ProcessMessages();
    form.SendByte(got, buffer.data());
    ProgressForm->StepIt();
    if (got < count || LinkLost()) ProgressForm->CancelRequested = 1;
  }

  void Finish() const {
    ProgressForm->HideProgressForm(&form);
    form.SetLinkMenusVisible(true);
    MainUnit.UploadIdle = 1;
    if (ProgressForm->CancelRequested == 1) {
      Sleep(500);
      Application::ProcessMessages();
      Dialogs::ShowMessage(QStringLiteral("Upload cancelled/incomplete!!! Upload for ") + NameOf(form.FileName) +
                           QStringLiteral(" section was incomplete."));
    } else {
      Sleep(MainUnit.PostUploadPauseMs);
    }
    Application::ProcessMessages();
    if (ProgressForm->CancelRequested == 1 && form.LinkLost()) {
      // Cut off by the loss, and said so: no prompt can come.
      form.ReportLinkLost();
    } else if (form.ApdComPort1->Open() || form.ClientSocket1->Active() || LinkLost()) {
      // A link lost after the data gets the check too, which then fails and says why.
      form.CheckPromptAfterUpload();
    }
    Application::ProcessMessages();
    Application::ProcessMessages();
    if (form.ClientSocket1->Active()) MainUnit.EthernetRetried = 0;
  }
};

void TRomcasterForm::UploadButtonClick() {
  MainUnit.UploadIdle = 0;
  UploadTransfer transfer{*this, nullptr};
  if (!transfer.Open()) return;
  transfer.Start();
  transfer.SendBlocks();
  EndBlockPause();
  transfer.Finish();
}

void TRomcasterForm::CheckPromptAfterUpload() {
  MainUnit.ExpectedPrompt = MainUnit.LoaderPromptChar;
  MainUnit.PromptTimeoutTicks = 125;
  const auto overTcp = [this] { return !ApdComPort1->Open() && ClientSocket1->Active(); };
  if (overTcp()) {
    CommandTimer->setInterval(UploadCommandInterval);
    Sleep(1000);
    Application::ProcessMessages();
  }
  // No further probe once the link has gone or the watchdog has reported.
  const bool cancelledBefore = ProgressForm->CancelRequested == 1;
  const auto givenUp = [&] { return LinkLost() || (!cancelledBefore && ProgressForm->CancelRequested == 1); };
  bool seen = SendCOMCmd_GetPrompt("\r");
  if (!seen && !givenUp()) {
    Sleep(overTcp() ? 500 + 2000 : 500);
    Application::ProcessMessages();
    seen = SendCOMCmd_GetPrompt("\r");
  }
  if (!seen && !givenUp()) {
    if (overTcp()) Sleep(2000);
    MainUnit.PromptTimeoutTicks = 400;
    seen = SendCOMCmd_GetPrompt("\r");
  }
  if (!seen) {
    Dialogs::ShowMessage(
        QStringLiteral("Error! Unable to receive prompt after upload. Upload unsuccessful. Exiting script."));
    if (LinkLost() || (!ApdComPort1->Open() && !ClientSocket1->Active())) ReportLinkLost();
    ProgressForm->CancelRequested = 1;
  }
  MainUnit.PromptTimeoutTicks = 400;
  CommandTimer->setInterval(UploadCommandInterval);
}

void TRomcasterForm::SendByte(int32_t count, const char* bytes) {
  if (ApdComPort1->Open()) {
    SendBlockSerial(count, bytes);
  } else if (ClientSocket1->Active()) {
    // Each pause counts from its start, and the work done meanwhile takes
    // none of its time: the pause after a block runs from the send, while the
    // messages run, the bar steps and the next block is read; the next block,
    // or the end of the transfer, waits out the rest.
    SleepUntil(EndBlockPause() + 1000 * TcpBlockPauseMs);
    Application::ProcessMessages();
    // The socket keeps what it cannot send at once and sends it on.
    ClientSocket1->SendBuf(bytes, count);
    MainUnit.BlockPauseEndUs = Clock::NowUs() + 1000 * TcpBlockPauseMs;
    Application::ProcessMessages();
  }
}

bool TRomcasterForm::SendBlockSerial(int32_t count, const char* bytes) {
  const auto fail = [](const char* text) {
    Dialogs::ShowMessage(QString::fromLatin1(text));
    ProgressForm->CancelRequested = 1;
    return false;
  };
  if (ApdComPort1->OutBuffFree() < count)
    return fail("Error! Communications Port Output Buffer Overflow. Cancel upload.");
  CommandTimer->setEnabled(true);
  ApdComPort1->PutBlock(bytes, count);
  CommandTimer->setEnabled(false);
  if (!ApdComPort1->WaitOutBuffEmpty(Clock::NowMs() + DrainWaitMs))
    return fail("Error! Output Buffer never empties. Check RS232 connection. Cancel upload.");
  // A line whose CTS cannot be read counts as set.
  if (!ApdComPort1->WaitForCTS(Clock::NowMs() + CtsWaitMs))
    return fail("Error! CTS line not set. Check RS232 connection. Cancel upload.");
  ApdComPort1->FlushOutBuffer();
  return true;
}
