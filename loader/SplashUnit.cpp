#include "SplashUnit.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "Application.h"
#include "Clock.h"
#include "LoaderDefaults.h"
#include "MainUnit.h"
#include "Progress.h"
#include "ui_SplashForm.h"

TSplashForm* SplashForm = nullptr;
// The constructor reads this path, so it takes effect only if it is changed before the splash is
// built.
QString TSplashForm::ZLBPictureFile = TSplashForm::DefaultZLBPicture;

namespace {

// The number of the defaults-file line whose value selects the brand.
constexpr int BrandLine = 23;
constexpr int MakerBrand = 0;
constexpr int SecondBrand = 100;
// How long ShowBrand holds the UI thread with the splash on screen.
constexpr int ShowingMs = 640;
// A picture larger than this is no picture of ours.
constexpr qint64 MaxPictureBytes = 8 << 20;

// Each window is retitled only when its pointer is set, so the brand switch can run before either
// window exists.
void SetCaptions(const QString& main, const QString& progress) {
  if (RomcasterForm) RomcasterForm->setWindowTitle(main);
  if (ProgressForm) ProgressForm->setWindowTitle(progress);
}

}  // namespace

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner), ui(new Ui::SplashForm) {
  Q_INIT_RESOURCE(SplashForm);
  ui->setupUi(this);
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The header is read now, the pixels when the picture is shown.
  QFile picture(ZLBPictureFile);
  // A file that cannot be opened leaves ZLBPicture empty, and showEvent then sets no pixmap.
  if (picture.open(QIODevice::ReadOnly)) ZLBPicture.LoadFromData(picture.read(MaxPictureBytes));
  BrandSwitch();
}

TSplashForm::~TSplashForm() { delete ui; }

void TSplashForm::QNTImageClick() { hide(); }

void TSplashForm::BrandSwitch() {
  const std::optional<QByteArray> content = LoaderDefaults::ReadFile();
  // Without a readable defaults file, the captions stay as they are and the splash is never shown.
  if (!content) return;
  for (const auto& line : LoaderDefaults::SignificantLines(*content)) {
    // Each qualifying line is acted on in turn, so the last one decides the captions.
    if (line.number != BrandLine || !line.hasValue) continue;
    switch (LoaderDefaults::Integer(line.value)) {
      case MakerBrand:
        SetCaptions(QStringLiteral("Quorin Research Inc :- Romcaster"),
                    QStringLiteral("Quorin Research Inc :- File Upload Progress"));
        ui->ZLBImage->hide();
        ShowBrand(600, 400);
        break;
      case SecondBrand:
        SetCaptions(QStringLiteral("ZLB :- Romcaster"), QStringLiteral("ZLB :- File Upload Progress"));
        ui->QNTImage->hide();
        ShowBrand(800, 700);
        break;
      // Any other value only sets plain captions; the splash is not shown.
      default: SetCaptions(QStringLiteral("Romcaster"), QStringLiteral("Romcaster")); break;
    }
  }
}

void TSplashForm::ShowBrand(int width, int height) {
  setFixedSize(width, height);
  // Both pictures fill the whole window; the other brand's picture is hidden.
  ui->QNTImage->setGeometry(rect());
  ui->ZLBImage->setGeometry(rect());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  // Events are processed before the sleep so the window can paint, and again after it to catch up
  // on events queued during the sleep.
  Application::ProcessMessages();
  Sleep(ShowingMs);
  Application::ProcessMessages();
}

void TSplashForm::showEvent(QShowEvent* event) {
  // A picture that does not decode stays empty; the loader starts as usual.
  if (!ui->ZLBImage->isHidden() && ui->ZLBImage->pixmap().isNull() && !ZLBPicture.Empty())
    ui->ZLBImage->setPixmap(QPixmap::fromImage(ZLBPicture.Decode()));
  QWidget::showEvent(event);
}
