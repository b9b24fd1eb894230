#pragma once
// The console's two windows as the program creates them at start.
#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "Info.h"
#include "MatrixMainUnit.h"

class MatrixFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::SetTitle(QStringLiteral("Delvo Quorin Vextral"));
    form = std::make_unique<TMatrixForm>();
    info = std::make_unique<TInfoForm>();
    InfoForm = info.get();
  }
  void TearDown() override {
    InfoForm = nullptr;
    info.reset();
    form.reset();
  }

  std::unique_ptr<TMatrixForm> form;
  std::unique_ptr<TInfoForm> info;
};
