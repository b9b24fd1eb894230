// The Terminal menu and the terminal's key handling.
#include <QAction>

#include "Colors.h"
#include "Dialogs.h"
#include "MainUnit.h"
#include "TAdTerminal.h"
#include "TApdComPort.h"
#include "TClientSocket.h"
#include "ui_RomcasterForm.h"

namespace {

// Client heights with the terminal shown and with it hidden.
constexpr int VisibleClientHeight = 420;
constexpr int HiddenClientHeight = 139;

}  // namespace

// The checkable item has toggled its own mark before this runs.
void TRomcasterForm::VisibleMenuClick() {
  // A checked item gives the 420-pixel client with the terminal; an unchecked one gives 139.
  SetClientHeight(ui->VisibleMenu->isChecked() ? VisibleClientHeight : HiddenClientHeight);
}

void TRomcasterForm::BackBlackMenuClick() { AdTerminal1->setColor(clBlack); }
void TRomcasterForm::BackRedMenuClick() { AdTerminal1->setColor(clRed); }
void TRomcasterForm::BackGreenMenuClick() { AdTerminal1->setColor(clGreen); }
void TRomcasterForm::BackBlueMenuClick() { AdTerminal1->setColor(clBlue); }
void TRomcasterForm::BackWhiteMenuClick() { AdTerminal1->setColor(clWhite); }
// The default background is the same as black.
void TRomcasterForm::BackDefaultMenuClick() { AdTerminal1->setColor(clBlack); }
void TRomcasterForm::TextBlackMenuClick() { AdTerminal1->setFontColor(clBlack); }
void TRomcasterForm::TextRedMenuClick() { AdTerminal1->setFontColor(clRed); }
void TRomcasterForm::TextGreenMenuClick() { AdTerminal1->setFontColor(clGreen); }
void TRomcasterForm::TextBlueMenuClick() { AdTerminal1->setFontColor(clBlue); }
void TRomcasterForm::TextWhiteMenuClick() { AdTerminal1->setFontColor(clWhite); }
// The default text colour is silver, not white.
void TRomcasterForm::TextDefaultMenuClick() { AdTerminal1->setFontColor(clSilver); }

void TRomcasterForm::TerminalFonts1Click() {
  // A cancelled font dialog yields nothing and leaves the font as it was.
  if (const auto font = Dialogs::ChooseFont(this, AdTerminal1->font())) {
    AdTerminal1->setFont(*font);
    // The columns are recomputed for the new character width.
    AdTerminal1->setColumns(AdTerminal1->columnsThatFit());
  }
}

void TRomcasterForm::Clear1Click() { AdTerminal1->Clear(); }

void TRomcasterForm::AdTerminal1KeyPress(char& key) {
  // With the serial port open, backspace is replaced by 0 for the caller, and the port receives
  // backspace, blank, backspace. Any other key sends nothing over serial from here.
  if (key == 8 && ApdComPort1->Open()) {
    key = 0;
    ApdComPort1->PutString(QByteArray("\b \b"));
  } else if (ClientSocket1->Active()) {
    ClientSocket1->SendBuf(&key, 1);
    // The key is written to the terminal locally after sending.
    AdTerminal1->WriteChar(key);
  }
}
