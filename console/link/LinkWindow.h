#pragma once
// What the command link shows in the window while it works: the status bar
// text, the pages it locks during a wait, the COM number, the progress
// window. The link's units go through these and touch no widget.
#include <QString>
#include <cstdint>

void ShowLinkStatus(const QString& text);  // the status bar; empty clears it
void EnableWindowPages(bool on);           // the page control
void ShowComNumber(const QString& text);   // "None", or the port's number

void ShowProgressWindow();
void HideProgressWindow();
void SetProgressText(const QString& text);
void SetProgressDots(const char* dots);

// Holds Busy for its lifetime and puts the previous value back at the end,
// so guarded handlers reached meanwhile return at once.
class BusyHold {
 public:
  BusyHold();
  ~BusyHold();
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  int32_t saved;
};
