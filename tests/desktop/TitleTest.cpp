// Titles as a window manager shows them (_NET_WM_NAME), of the programs'
// windows and of a plain box.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "Application.h"
#include "Dialogs.h"
#include "Waits.h"
#include "X11Display.h"

namespace {

// Starts the program's test build in a folder of its own and gives the
// titles of its windows once its main window is mapped.
QStringList TitlesOfProgram(const char* program) {
  QTemporaryDir dir;
  QProcess process;
  process.setWorkingDirectory(dir.path());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QString::fromLocal8Bit(program), {});
  EXPECT_TRUE(process.waitForStarted(10000));
  QStringList titles;
  EXPECT_TRUE(RunUntil(
      [&] {
        titles = MappedWindowTitles();
        return !titles.isEmpty() || process.state() == QProcess::NotRunning;
      },
      20000));
  EXPECT_EQ(process.state(), QProcess::Running);
  process.kill();
  process.waitForFinished(10000);
  return titles;
}

// A real box, shown through the dialog seam, and the title it gets.
QString TitleOfBox(const std::function<void()>& show) {
  Dialogs::SetResponder(nullptr);
  QString title;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    const auto window = static_cast<uint32_t>(box->winId());
    EXPECT_TRUE(RunUntil(
        [&] {
          title = WindowManagerTitle(window);
          return !title.isEmpty();
        },
        20000));
    box->reject();
  });
  show();
  return title;
}

}  // namespace

TEST(WindowTitle, TheConsolesMainWindowIsTitledWithItsCaptionAlone) {
  EXPECT_EQ(TitlesOfProgram(VEXTRAL_PROGRAM).join('|').toStdString(), "Delvo Quorin, LLC :- VX Control SDI (8 x 8)");
}

TEST(WindowTitle, TheLoadersMainWindowIsTitledWithItsCaptionAlone) {
  EXPECT_EQ(TitlesOfProgram(ROMCASTER_PROGRAM).join('|').toStdString(), "Quorin Research Inc. :- Romcaster");
}

TEST(WindowTitle, BoxesAreTitledWithTheirCaptionAlone) {
  Application::SetTitle(QStringLiteral("Romcaster"));
  EXPECT_EQ(TitleOfBox([] { Dialogs::ShowMessage(QStringLiteral("Note: a plain box")); }).toStdString(),
            "Romcaster");  // the plain box: the application title
  EXPECT_EQ(TitleOfBox([] {
              Dialogs::MessageBox(nullptr, QStringLiteral("Continue?"), QStringLiteral("Romcaster - Query"),
                                  Dialogs::Buttons::OkCancel);
            }).toStdString(),
            "Romcaster - Query");
  Application::SetTitle(QStringLiteral("Delvo Quorin Vextral"));
  EXPECT_EQ(TitleOfBox([] {
              Dialogs::MessageBox(nullptr, QStringLiteral("Are you sure you want to exit this application?"),
                                  QStringLiteral("Delvo Quorin - VX Control :Confirm Exit"), Dialogs::Buttons::YesNo);
            }).toStdString(),
            "Delvo Quorin - VX Control :Confirm Exit");
}
