// Vextral, the switcher console.
#include <QStyleFactory>
#include <exception>
#include <memory>

#include "Application.h"
#include "Info.h"
#include "MatrixMainUnit.h"

// An exception from building either window or from the event loop is shown in a box, and the
// program then returns 0 as it does after a normal close.
int main(int argc, char** argv) {
  TApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));  // shows the buttons' colours
  Application::SetTitle(QStringLiteral("Delvo Quorin Vextral"));
  try {
    auto mainForm = std::make_unique<TMatrixForm>();
    auto infoForm = std::make_unique<TInfoForm>();
    // The global InfoForm points at the info window only while the event loop runs; it is cleared
    // before the two windows are destroyed at the end of the try block.
    InfoForm = infoForm.get();
    mainForm->show();
    Application::Run();
    InfoForm = nullptr;
  } catch (const std::exception& e) {
    Application::ShowException(QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
