/*
 * Measures each plain-text label's text with the label's font against its contents rectangle less
 * its margin, and returns a description of each label that does not fit.
 */
#pragma once
// Which labels of a window cut their text: the text as its font lays it out
// (wrapped where the label wraps) does not fit into the label's rectangle.
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

inline std::vector<std::string> ClippedLabels(QWidget* window) {
  std::vector<std::string> clipped;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    const QString text = label->text();
    // Rich text is skipped: plain font metrics do not measure its layout.
    if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label->font());
    QSize needed;
    if (label->wordWrap()) {
      // Wrapped text is measured as laid out within the room's width.
      needed = metrics.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, text).size();
    } else {
      const QStringList lines = text.split('\n');
      for (const QString& line : lines) needed.setWidth(qMax(needed.width(), metrics.horizontalAdvance(line)));
      // Example: 3 lines, font height 16 and line spacing 18 give 16 + 18 * 2 = 52.
      needed.setHeight(metrics.height() + metrics.lineSpacing() * (int(lines.size()) - 1));
    }
    if (needed.width() > room.width() || needed.height() > room.height())
      clipped.push_back(label->objectName().toStdString() + " \"" + text.toStdString() + "\" needs " +
                        std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + ", has " +
                        std::to_string(room.width()) + "x" + std::to_string(room.height()) + " (" +
                        QFontInfo(label->font()).family().toStdString() + ")");
  }
  return clipped;
}
