#pragma once
// Every dialog of both programs goes through this seam, so that tests can
// replace the real boxes with a responder that records and answers them.
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace Dialogs {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };
enum class Icon { None, Information, Warning, Error, Question };

struct Box {
  QString caption;
  QString text;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  QWidget* owner = nullptr;
};

enum class FileKind { Open, Save };

struct FileRequest {
  FileKind kind = FileKind::Open;
  QString title;
  QString filter;     // empty: all files
  QString directory;  // empty: the current directory
  QWidget* owner = nullptr;
};

struct AboutContent {
  QString title;
  QStringList appName;  // one entry per line
  int nameSize = 0;
  QString description;
  QString version;
  QWidget* owner = nullptr;
};

class Responder {
 public:
  virtual ~Responder() = default;
  virtual Answer box(const Box& box) = 0;
  virtual std::optional<QString> file(const FileRequest& request) = 0;
  virtual std::optional<QFont> font(const QFont& initial) = 0;
  virtual void about(const AboutContent& content) = 0;
};

// nullptr puts the real dialogs back.
void SetResponder(Responder* responder);

// The plain box: the text, one OK button, the application title as caption.
void ShowMessage(const QString& text);

// A box with caption, owner and buttons; returns the button pressed
// (closing the box counts as No or Cancel).
Answer MessageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon = Icon::None);

std::optional<QString> OpenFile(const FileRequest& request);
std::optional<QString> SaveFile(const FileRequest& request);
std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial);
void About(const AboutContent& content);

}  // namespace Dialogs
