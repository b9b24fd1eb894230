#pragma once
// The progress window: asks the operator to wait while a search, a status
// read or a reset runs. Its users set InfoLabel and InfoProgressLabel and
// show and hide it.
#include <QWidget>

#include "ui_InfoForm.h"

class TInfoForm : public QWidget, public Ui_InfoForm {
  Q_OBJECT
 public:
  explicit TInfoForm(QWidget* Owner = nullptr);

 public slots:
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TInfoForm* InfoForm;
