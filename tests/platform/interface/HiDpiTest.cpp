// Drawing on a screen of twice the density: the backing images are made at
// the device pixel ratio, so labels and lines are as sharp as the screen,
// while geometry and pixel reads stay in points.
//
// The program runs at a scale factor of 2. For the 1x reference it runs
// itself once more at a scale factor of 1 (the DISABLED_ test below, which
// only that run enables). CTest runs it a second time on two screens of
// ratios 1 and 2, for a window that moves from one to the other.

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/app/Looper.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/VyButA.h"

namespace {
// Qt reads the scale factor when the application is made, at the first view.
const char* const kReferenceEnv = "DRAVO_HIDPI_REFERENCE";
const bool kScaleSet = [] {
    const char* reference = getenv(kReferenceEnv);
    const char* screens = getenv("DRAVO_HIDPI_SCREENS");
    if (screens != nullptr && *screens) // each screen's own ratio
        return unsetenv("QT_SCALE_FACTOR") == 0;
    return setenv("QT_SCALE_FACTOR", reference != nullptr && *reference ? "1" : "2", 1) == 0;
}();

const rgb_color kInk = {10, 10, 10, 255}; // the button's label colour

// A view's backing image as it is, in device pixels.
QImage DeviceImage(const BView* view)
{
    std::string path = testenv::MakeTempDir("image") + "/view.png";
    EXPECT_TRUE(view->WriteImage(path.c_str(), false));
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

bool Black(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

// The styled button the comparison uses, drawn in a shown window, as its
// backing image (device pixels).
QImage RenderButton(const std::string& path)
{
    controltest::WindowHolder w(BRect(100, 100, 300, 200));
    auto* button = new VyButA(BRect(10, 10, 129, 41), "b", "Suchen", false, 0);
    button->SetStyle(5, true, false);
    w->AddChild(button);
    testinput::Settle(w.window);
    if (!button->WriteImage(path.c_str(), false))
        return QImage();
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// How far a pixel lies from the face colour towards the label's ink, per
// channel, the farthest channel counting: 0 is the face, 1 the ink.
double InkLevel(QRgb pixel, QRgb face)
{
    const int ink[3] = {kInk.red, kInk.green, kInk.blue};
    const int faceC[3] = {qRed(face), qGreen(face), qBlue(face)};
    const int got[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    double level = 0;
    for (int c = 0; c < 3; c++)
        level = std::max(level, double(faceC[c] - got[c]) / double(faceC[c] - ink[c]));
    return level;
}

struct Sharpness
{
    int purePoints = 0; // label points that are face or ink at 1x
    int greyed = 0;     // of their device pixels, those drawn intermediate
};

// "Intermediate" is a pixel more than a tenth of the way from the face
// colour towards the ink and not within a tenth of the ink (levels between
// 0.1 and 0.9). A point of the 1x render that is pure face (level <= 0.02)
// or pure ink (>= 0.98) lies wholly outside or inside the glyphs; drawn
// sharply at 2x its four device pixels are then pure as well, while an
// enlarged 1x image smears its neighbours' grey into them. Glyphs sit on
// quarter points at both ratios, but Qt rounds some of them to the next
// quarter at one ratio and not the other, so a point counts only when its
// left and right neighbours are as pure as it is. Only the label's box (the
// face round the ink) is looked at.
Sharpness Compare(const QImage& one, const QImage& two)
{
    Sharpness s;
    QRgb face = one.pixel(3, one.height() / 2);
    // The ink inside the frame (the frame lines lie 3 points round the face).
    int left = one.width(), right = -1, top = one.height(), bottom = -1;
    for (int y = 5; y < one.height() - 5; y++)
        for (int x = 5; x < one.width() - 5; x++)
            if (InkLevel(one.pixel(x, y), face) > 0.5) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    for (int y = top - 2; y <= bottom + 2; y++) {
        for (int x = left - 2; x <= right + 2; x++) {
            double level = InkLevel(one.pixel(x, y), face);
            auto pure = [&](int px) {
                double l = InkLevel(one.pixel(px, y), face);
                return level <= 0.02 ? l <= 0.02 : l >= 0.98;
            };
            if ((level > 0.02 && level < 0.98) || !pure(x - 1) || !pure(x + 1))
                continue;
            s.purePoints++;
            for (int dy = 0; dy < 2; dy++)
                for (int dx = 0; dx < 2; dx++) {
                    double l2 = InkLevel(two.pixel(2 * x + dx, 2 * y + dy), face);
                    if (l2 > 0.1 && l2 < 0.9)
                        s.greyed++;
                }
        }
    }
    return s;
}

std::string ReferencePath()
{
    return testenv::Root() + "/button-1x.png";
}
} // namespace

// Run only by the scaled run, in a process of its own at 1x.
TEST(DISABLED_OneXReference, WritesTheButton)
{
    ASSERT_FALSE(RenderButton(getenv(kReferenceEnv)).isNull());
    ASSERT_EQ(qGuiApp->devicePixelRatio(), 1.0);
}

TEST(HiDpi, ButtonLabelIsSharp)
{
    ASSERT_TRUE(kScaleSet);
    std::string twoPath = testenv::Root() + "/button-2x.png";
    QImage two = RenderButton(twoPath);
    ASSERT_EQ(qGuiApp->devicePixelRatio(), 2.0);
    ASSERT_EQ(two.size(), QSize(240, 64)) << "the image is made at the ratio";

    QProcess reference;
    QStringList env = QProcess::systemEnvironment();
    env << QString("%1=%2").arg(kReferenceEnv, QString::fromStdString(ReferencePath()))
        << QString("DRAVO_TEST_ROOT=%1/onex").arg(QString::fromStdString(testenv::Root()));
    reference.setEnvironment(env);
    reference.setProcessChannelMode(QProcess::MergedChannels);
    reference.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DISABLED_OneXReference.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(reference.waitForFinished(60000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAll().toStdString();
    QImage one =
        QImage(QString::fromStdString(ReferencePath())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(one.size(), QSize(120, 32));

    Sharpness sharp = Compare(one, two);
    QImage blurred = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Sharpness smeared = Compare(one, blurred);
    blurred.save(QString::fromStdString(testenv::Root() + "/button-blurred.png"));
    EXPECT_GT(sharp.purePoints, 200);
    EXPECT_EQ(sharp.greyed, 0);
    EXPECT_GT(smeared.greyed, 20) << "the check tells a blurred picture";
}

namespace {
// A white view in a shown window; what it draws is read back as device
// pixels from its backing image.
struct Sheet : public ::testing::Test
{
    controltest::WindowHolder w{BRect(100, 100, 300, 200)};
    BView* view = new BView(BRect(10, 10, 49, 29), "sheet", B_FOLLOW_NONE, B_WILL_DRAW);
    void SetUp() override
    {
        w->AddChild(view);
        testinput::Settle(w.window);
        view->SetHighColor(255, 255, 255);
        view->FillRect(view->Bounds());
        view->SetHighColor(0, 0, 0);
    }
    QImage Device() const { return DeviceImage(view); }
};
} // namespace

TEST_F(Sheet, OnePointDrawsCoverTwoDevicePixels)
{
    struct Case
    {
        const char* name;
        void (*draw)(BView*);
        QRect outer; // device pixels: all black inside, nothing black outside
        QRect hole;  // but white here (a ring)
    };
    const Case cases[] = {
        {"level line", [](BView* v) { v->StrokeLine(BPoint(3, 4), BPoint(12, 4)); },
         QRect(QPoint(6, 8), QPoint(25, 9)), QRect()},
        {"upright line", [](BView* v) { v->StrokeLine(BPoint(5, 2), BPoint(5, 9)); },
         QRect(QPoint(10, 4), QPoint(11, 19)), QRect()},
        {"single point", [](BView* v) { v->StrokeLine(BPoint(7, 7), BPoint(7, 7)); },
         QRect(QPoint(14, 14), QPoint(15, 15)), QRect()},
        {"rect ring", [](BView* v) { v->StrokeRect(BRect(2, 2, 9, 9)); },
         QRect(QPoint(4, 4), QPoint(19, 19)), QRect(QPoint(6, 6), QPoint(17, 17))},
        {"filled rect", [](BView* v) { v->FillRect(BRect(1, 1, 3, 2)); },
         QRect(QPoint(2, 2), QPoint(7, 5)), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.draw(view);
        QImage image = Device();
        ASSERT_EQ(image.size(), QSize(80, 40));
        int wrong = 0;
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++) {
                bool inside = c.outer.contains(x, y) && !c.hole.contains(x, y);
                wrong += Black(image, x, y) != inside;
            }
        EXPECT_EQ(wrong, 0);
    }

    // A slanted line: every point of its steps wholly, two device pixels
    // thick, nothing else.
    SetUp();
    view->StrokeLine(BPoint(0, 0), BPoint(6, 6));
    QImage image = Device();
    int black = 0;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            black += Black(image, x, y);
    EXPECT_EQ(black, 14 + 13 + 13);
    for (int i = 0; i <= 6; i++)
        for (int d = 0; d < 4; d++)
            EXPECT_TRUE(Black(image, 2 * i + d % 2, 2 * i + d / 2)) << i;
}

TEST_F(Sheet, BitmapPixelsCoverWholeDevicePixels)
{
    // Two pixels, red and blue: drawn on points they stay two colours, each
    // on its 2 x 2 device pixels, with no blend between them.
    BBitmap bitmap(BRect(0, 0, 1, 0), B_RGB32);
    const uint8 bits[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    bitmap.SetBits(bits, 8, 0, B_RGB32);
    view->DrawBitmap(&bitmap, BPoint(1, 1));
    QImage drawn = Device();
    for (int d = 0; d < 4; d++) {
        EXPECT_EQ(drawn.pixel(2 + d % 2, 2 + d / 2), qRgb(255, 0, 0)) << d;
        EXPECT_EQ(drawn.pixel(4 + d % 2, 2 + d / 2), qRgb(0, 0, 255)) << d;
    }
    EXPECT_EQ(drawn.pixel(6, 2), qRgb(255, 255, 255));

    // Tiled under the drawing as well.
    view->SetViewBitmap(&bitmap);
    testinput::Settle(w.window);
    QImage tiled = Device();
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(tiled.pixel(x, 1), x / 2 % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x;
}

TEST_F(Sheet, GeometryAndReadsStayInPoints)
{
    EXPECT_EQ(view->Bounds(), BRect(0, 0, 39, 19));
    EXPECT_EQ(view->Frame(), BRect(10, 10, 49, 29));
    // A point reads as the device pixel at its top-left.
    view->FillRect(BRect(1, 1, 3, 2));
    EXPECT_EQ(view->PixelAt(1, 1), make_color(0, 0, 0));
    EXPECT_EQ(view->PixelAt(3, 2), make_color(0, 0, 0));
    EXPECT_EQ(view->PixelAt(4, 2), make_color(255, 255, 255));
    EXPECT_EQ(view->PixelAt(0, 0), make_color(255, 255, 255));
    EXPECT_EQ(view->PixelAt(40, 0).alpha, 0) << "outside the bounds";
}

namespace {
class Clicked : public BView
{
  public:
    Clicked() : BView(BRect(20, 30, 99, 69), "clicked", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void MouseDown(BPoint where) override { at = where; }
    BPoint at{-1, -1};
};
} // namespace

TEST(HiDpi, MouseArrivesInPoints)
{
    controltest::WindowHolder w(BRect(100, 100, 300, 200));
    auto* view = new Clicked;
    w->AddChild(view);
    testinput::Settle(w.window);
    view->ScrollTo(BPoint(5, 0));
    testinput::Click(view, BPoint(17, 9));
    testinput::Settle(w.window);
    EXPECT_EQ(view->at, BPoint(17, 9));
    EXPECT_EQ(view->ConvertToScreen(BPoint(5, 0)), BPoint(120, 130));
}

namespace {
// A view that draws a level line of one point in its Draw.
class Lined : public BView
{
  public:
    Lined() : BView(BRect(10, 10, 49, 29), "lined", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void Draw(BRect) override
    {
        SetHighColor(0, 0, 0);
        StrokeLine(BPoint(3, 4), BPoint(12, 4));
    }
};

// Device rows the line covers at x, top to bottom.
std::vector<int> LineRows(const QImage& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); y++)
        if (Black(image, x, y))
            rows.push_back(y);
    return rows;
}
} // namespace

// Run on the screens "one" (ratio 1, x 0..799) and "two" (ratio 2, x 800..).
TEST(DISABLED_Screens, AWindowMovedToADenserScreenIsDrawnForIt)
{
    controltest::WindowHolder w(BRect(100, 100, 300, 200));
    auto* view = new Lined;
    w->AddChild(view);
    testinput::Settle(w.window);
    QImage one = DeviceImage(view);
    ASSERT_EQ(one.size(), QSize(40, 20));
    EXPECT_EQ(LineRows(one, 5), std::vector<int>{4});

    w->MoveTo(BPoint(900, 100));
    testinput::Settle(w.window);
    QImage two = DeviceImage(view);
    ASSERT_EQ(two.size(), QSize(80, 40));
    EXPECT_EQ(LineRows(two, 10), (std::vector<int>{8, 9})) << "drawn anew, not enlarged";
    EXPECT_EQ(view->Bounds(), BRect(0, 0, 39, 19));
    EXPECT_EQ(view->PixelAt(3, 4), make_color(0, 0, 0));

    w->MoveTo(BPoint(200, 100));
    testinput::Settle(w.window);
    EXPECT_EQ(DeviceImage(view).size(), QSize(40, 20));
}
