#pragma once
// The terminal view: a text screen of 16 rows (or as many as set) without
// scrollback. Bytes are
// shown as plain characters (CR to column 0, LF to the next row, a backspace
// moves back without erasing). Each typed character passes the KeyPress hook,
// which may swallow it by setting it to 0, and then goes to the serial port
// the view is bound to.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <vector>

class TApdComPort;

class TAdTerminal : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor)
  Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
  Q_PROPERTY(int rows READ rows WRITE setRows)
  Q_PROPERTY(int columns READ columns WRITE setColumns)
 public:
  static constexpr int DefaultRows = 16;
  static constexpr int DefaultColumns = 80;

  explicit TAdTerminal(QWidget* parent = nullptr);

  int rows() const { return rowCount; }
  // A new number of rows (at least 1) starts an empty screen.
  void setRows(int n);
  int columns() const { return columnCount; }
  // A new number of columns (at least 1) keeps the text that still fits.
  void setColumns(int n);
  // How many character cells of the font fit across the view's width.
  int columnsThatFit() const;

  void Clear();
  void WriteChar(char c);
  void WriteString(const QByteArray& text);

  // Background colour of the screen; the font's colour is the text colour.
  QColor color() const { return backColor; }
  void setColor(const QColor& c);
  QColor fontColor() const { return textColor; }
  void setFontColor(const QColor& c);

  // Binds the view to a port: it shows what the port's data-available
  // handlers connected before it leave in the input buffer, and typed
  // characters go to the port while it is open.
  void setComPort(TApdComPort* port);

  // The screen as text, one string per row, trailing blanks removed.
  QStringList lines() const;
  int cursorRow() const { return row; }
  int cursorColumn() const { return column; }

  QSize sizeHint() const override;

 signals:
  void KeyPress(char& key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void newLine();

  int rowCount = DefaultRows;
  int columnCount = DefaultColumns;
  std::vector<QByteArray> screen;
  int row = 0;
  int column = 0;
  QColor backColor{0, 0, 0};
  QColor textColor{192, 192, 192};
  TApdComPort* comPort = nullptr;
};
