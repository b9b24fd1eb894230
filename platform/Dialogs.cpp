/*
 * Routes each message box, file dialog, font choice and about box either to a responder set with
 * SetResponder or to a real Qt dialog. Each public entry point builds its request and holds an
 * ArrowWhileOpen while it is answered. It then asks the responder first when one is set, and
 * otherwise calls the show* helper that holds the Qt code. The responder pointer is the one piece
 * of state these functions share.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "Application.h"

namespace Dialogs {
namespace {

// Non-null, it answers every dialog in place of the user; nullptr brings back the real dialogs. It
// is only stored here, never deleted.
Responder* currentResponder = nullptr;

// A box shows the arrow over a program that has set the hourglass, as the
// system's own box does; the hourglass comes back when the box closes.
class ArrowWhileOpen {
 public:
  // Whether the hourglass was up is recorded once, so the destructor pops only the override that
  // the constructor pushed.
  ArrowWhileOpen() : hourglass(Application::IsHourglassCursor()) {
    if (hourglass) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileOpen() {
    if (hourglass) QApplication::restoreOverrideCursor();
  }
  ArrowWhileOpen(const ArrowWhileOpen&) = delete;
  ArrowWhileOpen& operator=(const ArrowWhileOpen&) = delete;

 private:
  const bool hourglass;
};

// Icon::None, and any value not listed, gives a box without an icon.
QMessageBox::Icon toQtIcon(Icon icon) {
  switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

Answer showRealBox(const Box& box) {
  // The box starts with no buttons; the switch below sets them from box.buttons.
  QMessageBox dialog(toQtIcon(box.icon), box.caption, box.text, QMessageBox::NoButton, box.owner);
  // Qt wraps a text wider than about 500 pixels; the box is as wide as its
  // longest line instead, up to what the screen holds.
  if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setWordWrap(false);
    const QScreen* screen = box.owner ? box.owner->screen() : QGuiApplication::primaryScreen();
    // On a screen 1920 pixels wide the room is 1440; without any screen it is 800.
    const int room = screen ? screen->availableGeometry().width() * 3 / 4 : 800;
    // A label whose natural width is 2000 gets 1440 on that screen; one of 300 keeps 300.
    label->setMinimumWidth(std::min(label->sizeHint().width(), room));
  }
  switch (box.buttons) {
    case Buttons::Ok: dialog.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: dialog.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  switch (dialog.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
  }
  // Any other result of exec counts as dismissal: No for Yes/No, Ok for an Ok box, Cancel for
  // Ok/Cancel.
  return box.buttons == Buttons::YesNo ? Answer::No : box.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> showRealFileDialog(const FileRequest& request) {
  const QString name =
      request.kind == FileKind::Open
          ? QFileDialog::getOpenFileName(request.owner, request.title, request.directory, request.filter)
          : QFileDialog::getSaveFileName(request.owner, request.title, request.directory, request.filter);
  // QFileDialog returns an empty name when the user cancels, which becomes nullopt.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

void showRealAbout(const AboutContent& content) {
  QDialog dialog(content.owner);
  dialog.setWindowTitle(content.title);
  // The layout and labels have the dialog as parent, so they are deleted with it when it leaves
  // scope.
  auto* layout = new QVBoxLayout(&dialog);
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  layout->addWidget(icon);
  // Each entry of appName goes on its own line.
  auto* name = new QLabel(content.appName.join('\n'), &dialog);
  QFont nameFont = name->font();
  // A nameSize of zero or less keeps the label's default point size.
  if (content.nameSize > 0) nameFont.setPointSize(content.nameSize);
  nameFont.setBold(true);
  name->setFont(nameFont);
  layout->addWidget(name);
  layout->addWidget(new QLabel(content.description, &dialog));
  layout->addWidget(new QLabel(content.version, &dialog));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace

void SetResponder(Responder* responder) { currentResponder = responder; }

void ShowMessage(const QString& text) { MessageBox(nullptr, text, Application::Title(), Buttons::Ok); }

Answer MessageBox(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon) {
  const Box box{caption, text, buttons, icon, owner};
  const ArrowWhileOpen arrow;
  // The responder's answer is returned as it is, and the arrow stays up until it returns.
  if (currentResponder) return currentResponder->box(box);
  return showRealBox(box);
}

std::optional<QString> OpenFile(const FileRequest& request) {
  // The request is copied so that kind is always Open here, whatever the caller set.
  FileRequest r = request;
  r.kind = FileKind::Open;
  const ArrowWhileOpen arrow;
  if (currentResponder) return currentResponder->file(r);
  return showRealFileDialog(r);
}

std::optional<QString> SaveFile(const FileRequest& request) {
  FileRequest r = request;
  r.kind = FileKind::Save;
  const ArrowWhileOpen arrow;
  if (currentResponder) return currentResponder->file(r);
  return showRealFileDialog(r);
}

std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) {
  const ArrowWhileOpen arrow;
  if (currentResponder) return currentResponder->font(initial);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, owner);
  // ok stays false when the user cancels the font dialog.
  if (!ok) return std::nullopt;
  return chosen;
}

void About(const AboutContent& content) {
  const ArrowWhileOpen arrow;
  if (currentResponder) {
    currentResponder->about(content);
    return;
  }
  showRealAbout(content);
}

}  // namespace Dialogs
