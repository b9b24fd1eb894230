#pragma once
// A private X server (Xvfb) for the tests that need what a window manager
// sees, and a reader of the top-level windows' titles on it.
#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <cstdint>

class X11Display {
 public:
  // Starts Xvfb on a free display and points DISPLAY at it.
  bool Start();
  void Stop();
  ~X11Display() { Stop(); }

 private:
  pid_t server = -1;
};

// The _NET_WM_NAME of each mapped top-level window of the display, the title
// a window manager shows.
QStringList MappedWindowTitles();

// The _NET_WM_NAME of one window; empty when it has none.
QString WindowManagerTitle(uint32_t window);
