/*
 * Implements the shared test responder: each dialog call from the program is recorded and answered
 * from first-in, first-out queues that a test fills beforehand. A box with only an OK button
 * answers itself. Other boxes, file dialogs and font dialogs each take their next scripted entry,
 * and fail the test when none is queued. Tests drain the records with the take methods. reset then
 * fails the test on any box, answer or file name still left over, and empties every queue and the
 * whileOpen hook.
 */
#include "TestResponder.h"

#include <gtest/gtest.h>

TestResponder& TestResponder::instance() {
  static TestResponder responder;
  return responder;
}

// std::exchange hands the records over and leaves the vector empty, so reset will not report boxes
// a test has already taken.
std::vector<Dialogs::Box> TestResponder::takeBoxes() { return std::exchange(boxes, {}); }
std::vector<Dialogs::AboutContent> TestResponder::takeAbouts() { return std::exchange(abouts, {}); }
std::vector<Dialogs::FileRequest> TestResponder::takeFileRequests() { return std::exchange(fileRequests, {}); }

// Only leftover boxes, answers and file names fail the test; leftover fonts, about contents and
// file requests are dropped without a report.
void TestResponder::reset() {
  for (const auto& b : boxes)
    ADD_FAILURE() << "box left unexamined: [" << b.caption.toStdString() << "] " << b.text.toStdString();
  if (!answers.empty()) ADD_FAILURE() << answers.size() << " scripted answer(s) left unused";
  if (!files.empty()) ADD_FAILURE() << files.size() << " scripted file name(s) left unused";
  answers.clear();
  files.clear();
  fonts.clear();
  boxes.clear();
  abouts.clear();
  fileRequests.clear();
  // Clearing the hook keeps one test's whileOpen from running on the next test's boxes.
  whileOpen = nullptr;
}

Dialogs::Answer TestResponder::box(const Dialogs::Box& b) {
  boxes.push_back(b);
  // The box is already recorded when the hook runs, but not yet answered.
  if (whileOpen) whileOpen(b);
  // An OK-only box offers no choice, so it takes no scripted answer, even when some are queued.
  if (b.buttons == Dialogs::Buttons::Ok) return Dialogs::Answer::Ok;
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: [" << b.caption.toStdString() << "] " << b.text.toStdString();
    // An unscripted question gets the declining answer: No for a Yes/No box, Cancel for any other.
    return b.buttons == Dialogs::Buttons::YesNo ? Dialogs::Answer::No : Dialogs::Answer::Cancel;
  }
  const Dialogs::Answer a = answers.front();
  answers.pop_front();
  return a;
}

std::optional<QString> TestResponder::file(const Dialogs::FileRequest& request) {
  // The request is recorded even when no file name is scripted.
  fileRequests.push_back(request);
  if (files.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
    return std::nullopt;
  }
  // A scripted nullopt comes back as nullopt, which is how a cancelled dialog is scripted.
  auto name = files.front();
  files.pop_front();
  return name;
}

// The initial font is ignored; the answer comes only from the queue.
std::optional<QFont> TestResponder::font(const QFont&) {
  if (fonts.empty()) {
    ADD_FAILURE() << "unexpected font dialog";
    return std::nullopt;
  }
  auto f = fonts.front();
  fonts.pop_front();
  return f;
}

void TestResponder::about(const Dialogs::AboutContent& content) { abouts.push_back(content); }

std::vector<QString> BoxTexts(const std::vector<Dialogs::Box>& boxes) {
  std::vector<QString> texts;
  for (const auto& b : boxes) texts.push_back(b.text);
  return texts;
}
