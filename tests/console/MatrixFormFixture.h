#pragma once
// The console's two windows as the program creates them at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "Application.h"
#include "Info.h"
#include "MatrixMainUnit.h"
#include "Process.h"
#include "SetUpSteps.h"
#include "TApdComPort.h"
#include "TestResponder.h"
#include "link/Comportunit.h"

// Types text into a control as keys that carry each character, whatever
// keyboard would produce it.
inline void TypeText(QWidget* control, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(control, &release);
  }
}

class MatrixFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The console keeps IPSave.ini in its working directory.
    ASSERT_TRUE(workDir.isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    Application::SetTitle(QStringLiteral("Delvo Quorin Vextral"));
    // What the platform holds for the whole process, as at program start.
    Application::ArrowCursor();
    ShowPortsInUse = true;
    // The program's end is recorded, not carried out.
    Process::SetEndHandler([this](int code) { endRequests.push_back(code); });
    form = std::make_unique<TMatrixForm>();
    info = std::make_unique<TInfoForm>();
    InfoForm = info.get();
    // The command link's state outlives a window: back to how it starts.
    SetSerialConnected(false);
  }
  void TearDown() override {
    InfoForm = nullptr;
    info.reset();
    form.reset();
    Process::SetEndHandler(nullptr);
    QDir::setCurrent(previousDir);
  }

  // Shows the main window as at start and answers No to the connect
  // question; the boxes of that start are taken. False when it showed
  // other boxes.
  [[nodiscard]] bool ShowWithoutConnecting() {
    TestResponder::instance().answerNext(Dialogs::Answer::No);
    form->show();
    const auto boxes = TestResponder::instance().takeBoxes();
    return Completed([&] {
      ASSERT_EQ(boxes.size(), 3u);
      EXPECT_EQ(boxes[2].text, "Error! Unable to open IPSave.ini file.");
    });
  }

  QTemporaryDir workDir;
  QString previousDir;
  std::vector<int> endRequests;

  std::unique_ptr<TMatrixForm> form;
  std::unique_ptr<TInfoForm> info;
};
