/*
 * Every dialog request is written to standard error as its kind, caption and text, then given a
 * fixed answer without showing anything. A box gets Ok when Ok is its only button, and otherwise
 * the declining choice, Cancel or No; file and font requests get no value. One shared instance
 * lives as a function-local static.
 */
#include "AutoAnswer.h"

#include <cstdio>

namespace {

void Log(const char* kind, const QString& caption, const QString& text) {
  std::fprintf(stderr, "%s: [%s] %s\n", kind, caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
  // Flushed at once so the line is out even if the process ends abruptly afterwards.
  std::fflush(stderr);
}

}  // namespace

AutoAnswerResponder& AutoAnswerResponder::instance() {
  static AutoAnswerResponder responder;
  return responder;
}

Dialogs::Answer AutoAnswerResponder::box(const Dialogs::Box& box) {
  Log("box", box.caption, box.text);
  switch (box.buttons) {
    case Dialogs::Buttons::Ok: return Dialogs::Answer::Ok;
    case Dialogs::Buttons::OkCancel: return Dialogs::Answer::Cancel;
    case Dialogs::Buttons::YesNo: return Dialogs::Answer::No;
  }
  // Reached only when buttons holds a value other than the three handled above.
  return Dialogs::Answer::Ok;
}

std::optional<QString> AutoAnswerResponder::file(const Dialogs::FileRequest& request) {
  Log("file", request.title, request.directory);
  return std::nullopt;
}

std::optional<QFont> AutoAnswerResponder::font(const QFont& initial) {
  Log("font", QString(), initial.family());
  return std::nullopt;
}

void AutoAnswerResponder::about(const Dialogs::AboutContent& content) { Log("about", content.title, content.version); }
