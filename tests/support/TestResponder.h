#pragma once
// The dialog responder that every test runs with: it records each box the
// program shows and answers it. Boxes with a choice take the next scripted
// answer; a box that nobody scripted or examined fails the test.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "Dialogs.h"

class TestResponder : public Dialogs::Responder {
 public:
  static TestResponder& instance();

  // Answers for the next boxes with a choice (Yes/No, OK/Cancel), in order.
  void answerNext(Dialogs::Answer answer) { answers.push_back(answer); }
  // File names for the next open/save dialogs; nullopt = the operator cancels.
  void fileNext(std::optional<QString> name) { files.push_back(std::move(name)); }
  void fontNext(std::optional<QFont> font) { fonts.push_back(std::move(font)); }

  // Runs while a box is "open", before it is answered (a test can look at
  // the program's state while the operator still reads the message).
  std::function<void(const Dialogs::Box&)> whileOpen;

  // Takes the boxes recorded so far; the test examines them.
  std::vector<Dialogs::Box> takeBoxes();
  std::vector<Dialogs::AboutContent> takeAbouts();
  std::vector<Dialogs::FileRequest> takeFileRequests();

  // Called between tests: reports what was left unexamined, then forgets it.
  void reset();

  Dialogs::Answer box(const Dialogs::Box& box) override;
  std::optional<QString> file(const Dialogs::FileRequest& request) override;
  std::optional<QFont> font(const QFont& initial) override;
  void about(const Dialogs::AboutContent& content) override;

 private:
  std::deque<Dialogs::Answer> answers;
  std::deque<std::optional<QString>> files;
  std::deque<std::optional<QFont>> fonts;
  std::vector<Dialogs::Box> boxes;
  std::vector<Dialogs::AboutContent> abouts;
  std::vector<Dialogs::FileRequest> fileRequests;
};

// Texts of a list of boxes, for compact assertions.
std::vector<QString> BoxTexts(const std::vector<Dialogs::Box>& boxes);
