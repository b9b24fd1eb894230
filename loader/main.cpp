// Romcaster: the firmware loader.
#include "Application.h"
#include "ClientSocketUnit.h"
#include "MainUnit.h"
#include "Progress.h"
#include "SplashUnit.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  Application::SetTitle(QStringLiteral("Romcaster"));
  RomcasterForm = new TRomcasterForm;
  ProgressForm = new TProgressForm;
  SplashForm = new TSplashForm;
  ClientSocketForm = new TClientSocketForm;
  RomcasterForm->show();
  Application::Run();
  // An escaped exception has been shown by the application object.
  return 0;
}
