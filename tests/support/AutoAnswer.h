#pragma once
// A responder for runs without an operator (the programs' test builds and
// the benchmarks): each box is written to standard error and answered with
// OK, No or Cancel; file and font dialogs are cancelled.
#include "Dialogs.h"

class AutoAnswerResponder : public Dialogs::Responder {
 public:
  static AutoAnswerResponder& instance();

  Dialogs::Answer box(const Dialogs::Box& box) override;
  std::optional<QString> file(const Dialogs::FileRequest& request) override;
  std::optional<QFont> font(const QFont& initial) override;
  void about(const Dialogs::AboutContent& content) override;
};
