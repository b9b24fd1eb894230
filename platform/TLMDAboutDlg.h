#pragma once
// The About dialog: title, a multi-line program name, a description and a
// version text, shown modally over its owner through the dialog seam.
#include <QObject>
#include <QStringList>

class QWidget;

class TLMDAboutDlg : public QObject {
  Q_OBJECT
 public:
  explicit TLMDAboutDlg(QObject* parent = nullptr) : QObject(parent) {}

  QString Title;
  QStringList AppName;
  int NameSize = 0;
  QString Description;
  QString Version;

  void Execute(QWidget* owner) const;
};
