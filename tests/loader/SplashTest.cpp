// The splash window's brand switch and its two pictures.
#include <QSet>
#include <QTest>
#include <optional>

#include "LoaderFixture.h"
#include "TImage.h"
#include "TJPEGImage.h"
#include "ui_SplashForm.h"

namespace {

const QString DesignCaption = QStringLiteral("Quorin Research Inc. :- Romcaster");
const QString DesignProgressCaption = QStringLiteral("Quorin Research Inc. :- File Upload Progress");

// A defaults file of 22 plain lines and then the given line 23 (none: no line 23).
QByteArray withBrandLine(std::optional<QByteArray> line23) {
  QByteArray content = "[Loader]\r\n";
  // Each pass adds a CR LF line; only n == 2 gets a value, so n = 2 yields "Key2=38400" and n = 3
  // yields "Key3=". The "[Loader]" header is written before these lines.
  for (int n = 1; n <= 22; ++n) content += "Key" + QByteArray::number(n) + "=" + (n == 2 ? "38400" : "") + "\r\n";
  // With std::nullopt nothing is appended, so the file ends after "Key22=".
  if (line23) content += *line23 + "\r\n";
  return content;
}

QByteArray secondPicture() {
  // Reads the second brand's picture from its default path, not from ZLBPictureFile. A failed open
  // is recorded by the expectation without stopping the test, and whatever readAll then yields is
  // returned.
  QFile f(TSplashForm::DefaultZLBPicture);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// How many colours an image holds, counted up to a few.
int ColoursIn(const QImage& image) {
  // Both loops stop once four distinct colours are seen, so the result is 0 to 4 and 1 means a
  // single plain colour. An 800x700 field of one grey scans all 560000 pixels and gives 1, while a
  // drawing stops at its fourth colour.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 4; ++y)
    for (int x = 0; x < image.width() && colours.size() < 4; ++x) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// line23 is the line after Key22 (std::nullopt adds none), and file false writes no defaults file
// at all. shownWidth chooses which picture checks run: 600 for the maker's picture, 800 for the
// second one.
struct BrandCase {
  const char* name;
  std::optional<QByteArray> line23;
  bool file;
  const char* mainCaption;
  const char* progressCaption;
  int shownWidth;  // 0: the splash is not shown
  int shownHeight;
};

// Lets GoogleTest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const BrandCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class Splash : public LoaderFixture {
 protected:
  // No unit answers here: the pictures' time on screen passes fast.
  void SetUp() override {
    LoaderFixture::SetUp();
    Clock::SetSpeedFactor(ProgramTimersOnly);
  }
  void TearDown() override {
    // ZLBPictureFile is static and the broken-picture test points it at broken.jpg, so it is reset
    // here for later tests.
    TSplashForm::ZLBPictureFile = TSplashForm::DefaultZLBPicture;
    LoaderFixture::TearDown();
  }
  // Gives access to the widgets of the splash form's designer UI.
  Ui::SplashForm& splash() { return *SplashForm->ui; }
};

class Brand : public Splash, public ::testing::WithParamInterface<BrandCase> {};

TEST_P(Brand, SetsTheCaptionsAndShowsItsPicture) {
  const BrandCase& c = GetParam();
  // Without a defaults file the form keeps its designed captions, as the NoFile case expects.
  if (c.file) {
    ASSERT_TRUE(writeDefaults(withBrandLine(c.line23)));
  }
  create();
  EXPECT_EQ(RomcasterForm->windowTitle(), c.mainCaption);
  EXPECT_EQ(ProgressForm->windowTitle(), c.progressCaption);
  // The splash is visible exactly when the case gives a nonzero width.
  EXPECT_EQ(SplashForm->isVisible(), c.shownWidth != 0);
  // Each brand shows only its own picture, filling the whole window with an unscaled pixmap of the
  // same size.
  if (c.shownWidth == 600) {
    EXPECT_EQ(SplashForm->size(), QSize(600, 400));
    EXPECT_TRUE(splash().ZLBImage->isHidden());
    EXPECT_FALSE(splash().QNTImage->isHidden());
    EXPECT_EQ(splash().QNTImage->geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(splash().QNTImage->pixmap().size(), QSize(600, 400));
  } else if (c.shownWidth == 800) {
    EXPECT_EQ(SplashForm->size(), QSize(800, 700));
    EXPECT_TRUE(splash().QNTImage->isHidden());
    EXPECT_FALSE(splash().ZLBImage->isHidden());
    EXPECT_EQ(splash().ZLBImage->geometry(), QRect(0, 0, 800, 700));
    EXPECT_EQ(splash().ZLBImage->pixmap().size(), QSize(800, 700));
  }
  // These flags hold for every case, including brands whose splash stays hidden.
  const Qt::WindowFlags flags = SplashForm->windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  // No case may raise a message box, not even the unreadable brand values.
  EXPECT_TRUE(takeBoxTexts().empty());
}

// "Brand= 100" shows that a space after '=' is accepted, and "abc" and "100x" show that the value
// is read as its leading digits (none gives 0). A value of 5 leaves only "Romcaster", while no
// line or no '=' keeps the designed captions and shows no splash.
INSTANTIATE_TEST_SUITE_P(
    Cases, Brand,
    ::testing::Values(BrandCase{"Maker", QByteArray("Brand=0"), true, "Quorin Research Inc :- Romcaster",
                                "Quorin Research Inc :- File Upload Progress", 600, 400},
                      BrandCase{"Second", QByteArray("Brand= 100"), true, "ZLB :- Romcaster",
                                "ZLB :- File Upload Progress", 800, 700},
                      BrandCase{"Other", QByteArray("Brand=5"), true, "Romcaster", "Romcaster", 0, 0},
                      BrandCase{"LettersReadAsZero", QByteArray("Brand=abc"), true, "Quorin Research Inc :- Romcaster",
                                "Quorin Research Inc :- File Upload Progress", 600, 400},
                      BrandCase{"DigitsThenLetters", QByteArray("Brand=100x"), true, "ZLB :- Romcaster",
                                "ZLB :- File Upload Progress", 800, 700},
                      BrandCase{"NoLine23", std::nullopt, true, "Quorin Research Inc. :- Romcaster",
                                "Quorin Research Inc. :- File Upload Progress", 0, 0},
                      BrandCase{"Line23WithoutEquals", QByteArray("Brand 100"), true,
                                "Quorin Research Inc. :- Romcaster", "Quorin Research Inc. :- File Upload Progress", 0,
                                0},
                      BrandCase{"NoFile", std::nullopt, false, "Quorin Research Inc. :- Romcaster",
                                "Quorin Research Inc. :- File Upload Progress", 0, 0}),
    [](const ::testing::TestParamInfo<BrandCase>& info) { return std::string(info.param.name); });

TEST_F(Splash, TheMakersPictureStaysUpDuringTheComProbeAndAClickHidesIt) {
  // Replaces the fixture's timer-only speed so that the emulated unit on COM 1 can answer the
  // start's probe.
  Clock::SetSpeedFactor(LoaderReplyWaitAt2s);  // the unit answers the probe
  auto unit = EmulatedLoaderUnit::OnCom(1);
  ASSERT_TRUE(unit->ok());
  ASSERT_TRUE(writeDefaults(withBrandLine(QByteArray("Brand=0"))));
  TRomcasterForm& form = create();
  std::vector<bool> shownDuringProbe;
  // Records the splash's visibility each time the port begins waiting for a reply, that is, during
  // the probe.
  QObject::connect(form.ApdComPort1, &TApdComPort::OnWaitStart,
                   [&] { shownDuringProbe.push_back(SplashForm->isVisible()); });
  form.show();
  EXPECT_FALSE(shownDuringProbe.empty());
  EXPECT_EQ(std::count(shownDuringProbe.begin(), shownDuringProbe.end(), false), 0);
  EXPECT_TRUE(SplashForm->isHidden());
  destroyForms();

  // Fresh forms built without show() leave the maker's splash up until the click.
  create();
  ASSERT_TRUE(SplashForm->isVisible());
  QTest::mouseClick(splash().QNTImage, Qt::LeftButton);
  EXPECT_TRUE(SplashForm->isHidden());
}

TEST_F(Splash, AClickOnTheSecondBrandsPictureDoesNothing) {
  ASSERT_TRUE(writeDefaults(withBrandLine(QByteArray("Brand=100"))));
  create();
  QTest::mouseClick(splash().ZLBImage, Qt::LeftButton);
  EXPECT_TRUE(SplashForm->isVisible());
}

TEST_F(Splash, EachBrandsPictureIsDrawnAndSaved) {
  ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
  // The bitmap is drawn as it is stored.
  ASSERT_TRUE(writeDefaults(withBrandLine(QByteArray("Brand=0"))));
  create();
  const QImage maker = SplashForm->grab().toImage();
  const QImage bitmap(QStringLiteral(":/forms/QNTImage.bmp"));
  ASSERT_EQ(bitmap.size(), QSize(600, 400));
  EXPECT_EQ(bitmap.depth(), 32);  // read from 24 bits per pixel
  for (const QPoint p : {QPoint(1, 1), QPoint(300, 150), QPoint(100, 200)})
    EXPECT_EQ(maker.pixelColor(p), bitmap.pixelColor(p)) << p.x() << "," << p.y();
  EXPECT_TRUE(SplashForm->grab().save(QStringLiteral(SCREENSHOT_DIR "/SplashForm-maker.png")));
  destroyForms();

  // The JPEG as the library decodes it.
  ASSERT_TRUE(writeDefaults(withBrandLine(QByteArray("Brand=100"))));
  create();
  TJPEGImage jpeg;
  // Decodes the same file independently, so the window's pixels can be compared with the library's
  // own decoding.
  ASSERT_TRUE(jpeg.LoadFromData(secondPicture()));
  const QImage decoded = jpeg.Decode();
  ASSERT_EQ(decoded.size(), QSize(800, 700));
  const QImage second = SplashForm->grab().toImage();
  for (const QPoint p : {QPoint(2, 2), QPoint(400, 300), QPoint(80, 620)})
    EXPECT_EQ(second.pixelColor(p), decoded.pixelColor(p)) << p.x() << "," << p.y();
  EXPECT_NE(second.pixelColor(400, 300), second.pixelColor(2, 2));  // a drawing, not a plain field
  EXPECT_TRUE(SplashForm->grab().save(QStringLiteral(SCREENSHOT_DIR "/SplashForm-second.png")));
}

TEST_F(Splash, TheSecondPictureIsABaselineJpegThatDecodesWithoutWarnings) {
  const QByteArray bytes = secondPicture();
  ASSERT_GE(bytes.size(), 4);
  // Every JPEG stream begins with the start-of-image marker.
  EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
  EXPECT_TRUE(bytes.contains("\xFF\xC0"));   // baseline frame
  EXPECT_FALSE(bytes.contains("\xFF\xC2"));  // no progressive frame
  TJPEGImage jpeg;
  ASSERT_TRUE(jpeg.LoadFromData(bytes));
  EXPECT_EQ(jpeg.Width(), 800);
  EXPECT_EQ(jpeg.Height(), 700);
  EXPECT_FALSE(jpeg.Decode().isNull());
}

TEST_F(Splash, ABrokenSecondPictureShowsNothingAndTheLoaderStartsAsUsual) {
  const QByteArray good = secondPicture();
  QByteArray corrupt = good;
  // Overwrites 400 bytes starting a third of the way in with 0xFF XOR (i & 0x7F), so every byte
  // lies from 0x80 to 0xFF. For example, i & 0x7F = 5 gives 0xFA.
  for (qsizetype i = good.size() / 3; i < good.size() / 3 + 400; ++i) corrupt[i] = static_cast<char>(0xFF ^ (i & 0x7F));
  QByteArray hugeHeader = good;
  const qsizetype sof = good.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  // In the baseline frame header, the two marker bytes, two length bytes and one precision byte
  // come first, so sof+5 and sof+7 are the high bytes of height and width.
  hugeHeader[sof + 5] = hugeHeader[sof + 7] = '\xFF';  // 65280 x 65280 and more
  const std::vector<std::pair<const char*, QByteArray>> pictures = {
      {"cut short", good.left(good.size() / 2)}, {"corrupt", corrupt},
      {"header only", good.left(600)},           {"huge header", hugeHeader},
      {"no JPEG", QByteArray(5000, 'j')},        {"empty", QByteArray()}};
  for (const auto& [name, bytes] : pictures) {
    // Each case rewrites broken.jpg and points the picture path at it before the forms are
    // created.
    QFile f(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TSplashForm::ZLBPictureFile = QStringLiteral("broken.jpg");
    ASSERT_TRUE(writeDefaults(withBrandLine(QByteArray("Brand=100"))));
    TRomcasterForm& form = create();
    // What shows is the second brand's empty window: no part of a picture,
    // not the maker's picture in its place.
    EXPECT_TRUE(SplashForm->isVisible()) << name;
    EXPECT_EQ(SplashForm->size(), QSize(800, 700)) << name;
    EXPECT_TRUE(splash().QNTImage->isHidden()) << name;
    EXPECT_TRUE(splash().ZLBImage->pixmap().isNull()) << name;
    // A single colour across the grab means nothing of any picture was drawn.
    EXPECT_EQ(ColoursIn(SplashForm->grab().toImage()), 1) << name;
    EXPECT_EQ(form.windowTitle(), "ZLB :- Romcaster") << name;
    form.show();
    // The start still completes, which the version text shows, and it hides the splash without
    // raising a box.
    EXPECT_EQ(ui().VersionLabel->text(), "Version : 1.11") << name;
    EXPECT_TRUE(SplashForm->isHidden()) << name;
    EXPECT_TRUE(takeBoxTexts().empty()) << name;
    // The forms are torn down so that the next case's create() reads its picture again.
    destroyForms();
  }
}
