/*
 * Keeps the screen as rowCount byte arrays of columnCount cells each, plus a cursor. WriteChar
 * edits that grid and asks for a repaint. paintEvent draws each row as Latin-1 text inside a
 * 2-pixel margin, with a bar cursor while focused. Port data reaches the grid through the handler
 * setComPort connects. Typed keys pass the KeyPress signal before going to the port.
 */
#include "TAdTerminal.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "TApdComPort.h"

TAdTerminal::TAdTerminal(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Clear();
}

void TAdTerminal::setRows(int n) {
  rowCount = std::max(1, n);
  Clear();
  updateGeometry();
}

void TAdTerminal::setColumns(int n) {
  columnCount = std::max(1, n);
  for (auto& r : screen) r.resize(columnCount, ' ');
  // The cursor may stand one past the last cell; WriteChar wraps only when the next printable byte
  // arrives.
  column = std::min(column, columnCount);
  updateGeometry();
  update();
}

int TAdTerminal::columnsThatFit() const {
  // Text is laid out at the font's fractional advance.
  const qreal cell = std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
  // The 4 is the 2-pixel margin on each side that paintEvent leaves; for example, width 644 with
  // an 8-pixel cell gives 80.
  return std::max(1, static_cast<int>((width() - 4) / cell));
}

void TAdTerminal::Clear() {
  screen.assign(static_cast<size_t>(rowCount), QByteArray(columnCount, ' '));
  row = 0;
  column = 0;
  update();
}

void TAdTerminal::newLine() {
  if (row < rowCount - 1) {
    ++row;
    return;
  }
  // No scrollback: the top row is gone.
  screen.erase(screen.begin());
  screen.emplace_back(columnCount, ' ');
}

void TAdTerminal::WriteChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  switch (u) {
    case '\r': column = 0; break;
    case '\n': newLine(); break;
    case 8:
      if (column > 0) --column;
      break;
    // Goes to the next multiple of 8 but never wraps: column 5 goes to 8, and column 78 of 80
    // stops at 79.
    case '\t': column = std::min(columnCount - 1, (column / 8 + 1) * 8); break;
    default:
      // Any other control byte, and DEL, is dropped without moving the cursor.
      if (u < 32 || u == 127) break;
      // A full line followed by CR LF thus leaves no blank row between.
      if (column >= columnCount) {
        column = 0;
        newLine();
      }
      screen[static_cast<size_t>(row)][column] = c;
      ++column;
      break;
  }
  update();
}

void TAdTerminal::WriteString(const QByteArray& text) {
  for (char c : text) WriteChar(c);
}

void TAdTerminal::setColor(const QColor& c) {
  backColor = c;
  update();
}

void TAdTerminal::setFontColor(const QColor& c) {
  textColor = c;
  update();
}

QStringList TAdTerminal::lines() const {
  QStringList out;
  for (const auto& r : screen) {
    QByteArray t = r;
    while (!t.isEmpty() && t.back() == ' ') t.chop(1);
    out << QString::fromLatin1(t);
  }
  return out;
}

QSize TAdTerminal::sizeHint() const {
  const QFontMetrics m(font());
  return {m.horizontalAdvance('M') * columnCount + 4, m.height() * rowCount + 4};
}

void TAdTerminal::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), backColor);
  p.setFont(font());
  p.setPen(textColor);
  const QFontMetrics m(font());
  const qreal cellWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
  for (int r = 0; r < rowCount; ++r)
    p.drawText(2, 2 + r * m.height() + m.ascent(), QString::fromLatin1(screen[static_cast<size_t>(r)]));
  if (hasFocus())
    p.fillRect(QRectF(2 + column * cellWidth, 2 + row * m.height() + m.ascent(), cellWidth, 2), textColor);
}

void TAdTerminal::keyPressEvent(QKeyEvent* event) {
  QByteArray typed = event->text().toLatin1();
  // Keys without text, such as arrows or modifiers, go to the base class.
  if (typed.isEmpty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  for (char key : typed) {
    // A directly connected slot may change key; a key set to 0 is not sent.
    emit KeyPress(key);
    if (key != 0 && comPort && comPort->Open()) comPort->PutChar(key);
  }
}

void TAdTerminal::setComPort(TApdComPort* port) {
  // The old port's data no longer reaches this view.
  if (comPort) disconnect(comPort, nullptr, this, nullptr);
  comPort = port;
  if (!port) return;
  connect(port, &TApdComPort::OnTriggerAvail, this, [this] {
    char chunk[512];
    // Drains the port's buffer in 512-byte pieces until it is empty or GetBlock yields nothing.
    while (comPort->CharReady()) {
      const int got = comPort->GetBlock(chunk, static_cast<int>(sizeof chunk));
      if (got <= 0) break;
      WriteString(QByteArray(chunk, got));
    }
  });
}
