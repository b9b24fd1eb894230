/*
 * Returns the first top-level widget whose class name matches exactly and whose title equals the
 * local-8-bit-decoded name; a null criterion matches anything.
 */
#include "FindWindow.h"

#include <QApplication>
#include <QWidget>
#include <cstring>

QWidget* FindWindowA(const char* className, const char* windowName) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (className && std::strcmp(w->metaObject()->className(), className) != 0) continue;
    if (windowName && w->windowTitle() != QString::fromLocal8Bit(windowName)) continue;
    return w;
  }
  return nullptr;
}
