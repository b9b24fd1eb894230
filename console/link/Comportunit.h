#pragma once
// The switcher's command set and the serial side of the command link: one
// encoder per command, the COM probe and search, the guarded write, the
// send with its prompt wait and retries, the link recovery, the serial
// status query, and the serial link's state, which the rest of the console
// reads. Indices passed to the encoders are 0-based.
#include <cstdint>

// The command and reply buffers, the prompt and the time-out flags that the
// operations below use.
#include "link/LinkData.h"

// ---- Command encoders: they report nothing, whatever the link does ----
void SendIpConfig(int32_t a, int32_t b, int32_t c, int32_t d);
void SendRouteTemp(int32_t output, int32_t input);  // input -1 disconnects
void SendTake();
void SendCancelTake();
void SendReclock(int32_t output, int32_t on);
void SendVIState(int32_t on);
void SendFrontPanelLock(int32_t on);
void SendSystemSave();
void SendSystemRecall();
void SendResetToSaved();
void SendFactoryReset();
void SendClearAll();
void SendRecallPreset(int32_t preset, int32_t mode);
void SendSavePreset(int32_t preset);
void SendGroupClear(int32_t group);                                  // 200 = all groups
void SendGroupAdd(int32_t group, int32_t output, int32_t input);     // 100 = none
void SendGroupDelete(int32_t group, int32_t output, int32_t input);  // 100 = none

// ---- Serial operations ----
int32_t FindSerialDevice(int32_t port);     // 1 found, -1 not; port 0 searches COM1..COM4
int32_t OpenAndProbeComPort(int32_t port);  // 0 answered; -1..-4 as below
inline constexpr int32_t ProbeNotAvailable = -1;
inline constexpr int32_t ProbeCannotOpen = -2;
inline constexpr int32_t ProbeError = -3;
inline constexpr int32_t ProbeNoPrompt = -4;
void WriteSerial(const char* text);
bool SendAndAwaitPrompt(const char* text);
void SendCommandSerial();
void RecoverSerialLink();
void QuerySerial();

// ---- Link state: the module data of this unit ----
// Time-outs of the serial prompt wait, in ticks of the port (55 ms each).
inline constexpr int32_t NormalPromptTicks = 80;
inline constexpr int32_t ProbePromptTicks = 10;   // while a port is searched or re-probed
inline constexpr int32_t ResetPromptTicks = 810;  // for "RESETVX R" and "RESETVX F"

struct ComportData {
  int32_t PromptTimeoutTicks = NormalPromptTicks;  // the serial prompt wait in force
  // The serial link is in use: commands go over RS-232. Changed only
  // through SetSerialConnected.
  bool SerialConnected = false;
  // The last probe's result (0, or one of the Probe codes above) or the
  // last serial send's (1 answered, 0 not).
  int32_t LastSerialResult = 0;
  // The last command did not reach the switcher: given up on the serial link
  // (Cancel in the recovery box), or lost with the TCP connection (closed, or
  // its reply left unanswered). The window must not show it as done. False
  // after a command that went out, and when no link is in use at all
  // (nothing was tried).
  bool CommandGivenUp = false;
};

extern ComportData Comport;

// Serial while in use, else TCP while up or since the switcher closed it.
bool IsLinkInUse();
// Sets SerialConnected, and the RS-232 lights follow the port only while it
// is on.
void SetSerialConnected(bool on);

// ---- Shared with the link's other units ----
// Formats a command or query text into the command buffer (cut to fit).
void FormatCommand(const char* format, ...) __attribute__((format(printf, 1, 2)));
