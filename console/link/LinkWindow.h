#pragma once
// What the command link uses of the window: the components it talks
// through, the link state that the window's events keep, the records a
// status read fills, and what it shows while it works (the status bar text,
// the pages it locks during a wait, the COM number, the progress window).
// The link's units go through these and touch no widget. The window
// implements them (console/LinkWindowSide.cpp).
#include <QString>
#include <array>
#include <cstdint>

#include "StateRecords.h"

class QWidget;
class TApdComPort;
class TClientSocket;
class TTimer;

// ---- Components ----
QWidget* LinkBoxOwner();       // the main window, owner of the link's boxes
TApdComPort* LinkComPort();    // the serial link to the switcher
TClientSocket* LinkSocket();   // the TCP link to the switcher, port 23
TTimer* LinkWatchdog();        // bounds every wait of the link
void ShowLineLights(bool on);  // the About page's RS-232 lights follow the port

// ---- Link state kept by the window's events ----
bool IsPortOpenReported();  // the port's last open or close event was an open
bool IsEthernetConnected();
bool IsEthernetLinkLost();  // the TCP link was lost (closed, or silent); no link made since
// The switcher left a reply unanswered on a connection that is still up: the
// connection is closed and counts as lost, as when the switcher closes it.
void DropSilentEthernetLink();

// ---- The records a status read fills ----
struct StatusRecords {
  MatrixInfoRecord& MatrixInfo;
  int16_t& NumInputs;
  int16_t& NumOutputs;
  OutputFlags& ReclockerOn;
  RouteTableRecord& RouteTable;
  CommittedInputTable& CommittedInput;
  GroupingRecord& Grouping;
  std::array<PresetRecord, MaxPresets>& Presets;
  std::array<GroupingRecord, MaxPresets>& PresetGrouping;
};
StatusRecords WindowStatusRecords();

// ---- What the link shows ----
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
