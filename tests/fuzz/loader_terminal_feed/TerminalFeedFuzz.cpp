// The loader's terminal fed with the unit's output as it arrives outside an
// exchange: over the serial port (a pseudo-terminal as COM1, through the
// port's data event) or over TCP (a far unit, FarUnit.h, through the socket's
// read event). The output leaves the screen and cursor that a model of the
// terminal's rules (Model below) draws from it, in one read and split into
// reads where the input says.
//
// Input: a byte whose bit 0 chooses the link (1: TCP) and whose other bits
// give the number of cuts, that many bytes each the length of the next read
// (0: none), then the unit's output; what the cuts leave is the last read.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "Application.h"
#include "Clock.h"
#include "FarUnit.h"
#include "FuzzSupport.h"
#include "MainUnit.h"
#include "Progress.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "ui_RomcasterForm.h"

namespace {

// The kernel passes bytes between the two sides of the pseudo-terminal well
// within this, however loaded the machine.
constexpr int64_t DeliveryBoundMs = 5000;

// The unit's side of COM1. A descriptor of the line is held open for the
// whole run, so that the port's closing is no hang-up.
int Master = -1;
int64_t Written = 0;
int64_t Arrived = 0;

void OpenLine() {
  int slave = -1;
  char name[256] = {};
  FUZZ_CHECK(openpty(&Master, &slave, name, nullptr, nullptr) == 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  setenv("SERIAL_COM1", name, 1);
}

// Writes what the line takes now, and waits until the port has taken it
// in and its data event has run; again until all is written.
void SayOnLine(const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(Master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    FUZZ_CHECK(n > 0 || errno == EAGAIN || errno == EINTR);
    if (n > 0) {
      done += n;
      Written += n;
    }
    FUZZ_CHECK(Application::PumpUntil([] { return Arrived == Written; }, Clock::NowMs() + DeliveryBoundMs));
  }
  FUZZ_CHECK(!RomcasterForm->ApdComPort1->CharReady());
}

void SayOnSocket(const QByteArray& bytes) {
  FUZZ_CHECK(FarUnit::Say(bytes));
  FUZZ_CHECK(Application::PumpUntil([] { return FarUnit::ReadsPending() == 0; }, Clock::NowMs() + DeliveryBoundMs));
  FUZZ_CHECK(RomcasterForm->ClientSocket1->ReceiveLength() == 0);
}

void LinkUp(bool tcp) {
  TRomcasterForm& form = *RomcasterForm;
  if (!tcp) {
    FUZZ_CHECK(form.ApdComPort1->setOpen(true));
    return;
  }
  // The far unit stands in for the socket: nothing is dialled, any address does.
  form.ClientSocket1->Address = QStringLiteral("127.0.0.1");
  form.ClientSocket1->Port = 3000;
  form.ClientSocket1->Open();
  FUZZ_CHECK(
      Application::PumpUntil([&form] { return form.ClientSocket1->Active(); }, Clock::NowMs() + DeliveryBoundMs));
}

void LinkDown(bool tcp) {
  TRomcasterForm& form = *RomcasterForm;
  if (tcp)
    form.ui->EnetDisconnect1->trigger();
  else
    form.ApdComPort1->setOpen(false);
  FUZZ_CHECK(!form.ApdComPort1->Open() && !form.ClientSocket1->Active());
}

struct Screen {
  QStringList lines;
  int row = 0;
  int column = 0;
  bool operator==(const Screen&) const = default;
};

constexpr int Rows = 16;

// The screen drawn from the rules alone: 16 rows of as many columns as the
// terminal has, no scrollback. A carriage return goes to the first column, a
// line feed to the next row (from the last one the top row goes and an empty
// one comes at the bottom), a tab to the next multiple of 8 but no further
// than the last column, a backspace one column back (none from the first)
// without erasing; over TCP the socket's read then writes a blank and a
// backspace, which erases what stood there. A character past the last column
// starts the next row; the other control characters (below 32, and 127) show
// nothing, every other byte is its Latin-1 character.
class Model {
 public:
  Model(int columns, bool tcp) : columns(columns), tcp(tcp), cells(Rows, QByteArray(columns, ' ')) {}

  void Feed(const QByteArray& output) {
    for (const char c : output) {
      Put(c);
      if (tcp && c == '\b') {
        Put(' ');
        Put('\b');
      }
    }
  }

  Screen Drawn() const {
    Screen screen{{}, row, column};
    for (QByteArray line : cells) {
      while (line.endsWith(' ')) line.chop(1);
      screen.lines << QString::fromLatin1(line);
    }
    return screen;
  }

 private:
  void Put(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\r') {
      column = 0;
    } else if (u == '\n') {
      NextRow();
    } else if (u == '\b') {
      column = std::max(0, column - 1);
    } else if (u == '\t') {
      column = std::min(columns - 1, column - column % 8 + 8);
    } else if (u >= 32 && u != 127) {
      if (column == columns) {
        column = 0;
        NextRow();
      }
      cells[static_cast<size_t>(row)][column++] = c;
    }
  }

  void NextRow() {
    if (row + 1 < Rows) {
      ++row;
      return;
    }
    cells.erase(cells.begin());
    cells.emplace_back(columns, ' ');
  }

  const int columns;
  const bool tcp;
  std::vector<QByteArray> cells;
  int row = 0;
  int column = 0;
};

// Stops the target with both screens, row by row where they differ.
void CheckSame(const Screen& got, const Screen& want, const char* what) {
  if (got == want) return;
  std::fprintf(stderr, "%s: cursor at row %d column %d, expected row %d column %d\n", what, got.row, got.column,
               want.row, want.column);
  for (qsizetype r = 0; r < std::max(got.lines.size(), want.lines.size()); ++r) {
    const QString g = got.lines.value(r);
    const QString w = want.lines.value(r);
    if (g != w)
      std::fprintf(stderr, "row %lld:\n  got      \"%s\"\n  expected \"%s\"\n", static_cast<long long>(r),
                   g.toLatin1().constData(), w.toLatin1().constData());
  }
  Fuzz::CheckFailed(what, __FILE__, __LINE__);
}

// The terminal cleared from the menu, then the reads.
Screen Fed(bool tcp, const std::vector<QByteArray>& reads) {
  TAdTerminal& terminal = *RomcasterForm->AdTerminal1;
  RomcasterForm->ui->Clear1->trigger();
  for (const QByteArray& read : reads) tcp ? SayOnSocket(read) : SayOnLine(read);
  const Screen screen{terminal.lines(), terminal.cursorRow(), terminal.cursorColumn()};
  FUZZ_CHECK(screen.row >= 0 && screen.row < terminal.rows());
  FUZZ_CHECK(screen.column >= 0 && screen.column <= terminal.columns());
  return screen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::StartApplication();
  OpenLine();
  static QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  FarUnit::SetAnswer(FarUnit::Answer::Accept);
  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  QObject::connect(RomcasterForm->ApdComPort1, &TApdComPort::OnChunk,
                   [](const QByteArray& chunk) { Arrived += chunk.size(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Input in(data, size);
  const uint8_t head = in.Byte();
  const bool tcp = (head & 1) != 0;
  const auto cuts = in.Take(head >> 1);
  const auto output = in.Rest();
  std::vector<QByteArray> reads;
  size_t at = 0;
  for (const uint8_t length : cuts) {
    const size_t n = std::min<size_t>(length, output.size() - at);
    if (n > 0) reads.emplace_back(reinterpret_cast<const char*>(output.data() + at), static_cast<qsizetype>(n));
    at += n;
  }
  if (at < output.size())
    reads.emplace_back(reinterpret_cast<const char*>(output.data() + at), static_cast<qsizetype>(output.size() - at));
  const QByteArray whole(reinterpret_cast<const char*>(output.data()), static_cast<qsizetype>(output.size()));

  TAdTerminal& terminal = *RomcasterForm->AdTerminal1;
  FUZZ_CHECK(terminal.rows() == Rows);
  Model model(terminal.columns(), tcp);
  model.Feed(whole);
  const Screen drawn = model.Drawn();

  LinkUp(tcp);
  const Screen split = Fed(tcp, reads);
  const Screen once = Fed(tcp, whole.isEmpty() ? std::vector<QByteArray>{} : std::vector<QByteArray>{whole});
  LinkDown(tcp);
  CheckSame(once, drawn, "the screen of the output in one read is the model's");
  CheckSame(split, drawn, "the screen of the output in split reads is the model's");
  return 0;
}
