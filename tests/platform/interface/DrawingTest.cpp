// The drawing primitives at exact pixels, read from the backing images.

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/app/Looper.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/StatusBar.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

namespace {
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {200, 0, 0, 255};

// A view that is not in a window: drawing calls paint into its image.
struct Canvas : public ::testing::Test
{
    BView view{BRect(0, 0, 39, 29), "canvas", B_FOLLOW_NONE, B_WILL_DRAW};
    void SetUp() override
    {
        view.SetHighColor(kWhite);
        view.FillRect(view.Bounds());
        view.SetHighColor(kBlack);
    }
    bool Set(float x, float y) const { return view.PixelAt(x, y) == kBlack; }
    int Count() const
    {
        int n = 0;
        for (int y = 0; y <= 29; y++)
            for (int x = 0; x <= 39; x++)
                n += Set(x, y);
        return n;
    }
};
} // namespace

TEST_F(Canvas, RectanglesAreInclusive)
{
    view.StrokeRect(BRect(0, 0, 9, 9));
    // A 10 x 10 ring: 36 pixels, corners included, inside and outside free.
    EXPECT_EQ(Count(), 36);
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 0}, {9, 5}})
        EXPECT_TRUE(Set(x, y)) << x << "," << y;
    EXPECT_FALSE(Set(1, 1));
    EXPECT_FALSE(Set(10, 0));
    EXPECT_FALSE(Set(0, 10));

    SetUp();
    view.FillRect(BRect(2, 2, 19, 12));
    EXPECT_EQ(Count(), 18 * 11);
    EXPECT_TRUE(Set(2, 2));
    EXPECT_TRUE(Set(19, 12));
    EXPECT_FALSE(Set(20, 12));
}

TEST_F(Canvas, FractionsRoundHalfUp)
{
    view.FillRect(BRect(0.5f, 0.5f, 2.4f, 3.5f));
    EXPECT_FALSE(Set(0, 0));
    EXPECT_TRUE(Set(1, 1));
    EXPECT_TRUE(Set(2, 4));
    EXPECT_FALSE(Set(3, 1));
    EXPECT_FALSE(Set(2, 5));
}

TEST_F(Canvas, LinesCoverBothEnds)
{
    view.StrokeLine(BPoint(3, 4), BPoint(12, 9));
    EXPECT_TRUE(Set(3, 4));
    EXPECT_TRUE(Set(12, 9));
    EXPECT_FALSE(Set(13, 9));
    EXPECT_FALSE(Set(2, 4));
    EXPECT_EQ(view.PenLocation(), BPoint(12, 9));

    SetUp();
    view.StrokeLine(BPoint(5, 5), BPoint(5, 5));
    EXPECT_EQ(Count(), 1);

    // A line array keeps each line's colour; the pen size stays as it was.
    SetUp();
    view.SetPenSize(1);
    view.BeginLineArray(2);
    view.AddLine(BPoint(0, 0), BPoint(9, 0), kRed);
    view.AddLine(BPoint(0, 2), BPoint(9, 2), kBlack);
    view.EndLineArray();
    EXPECT_EQ(view.PixelAt(9, 0), kRed);
    EXPECT_EQ(view.PixelAt(0, 2), kBlack);
    EXPECT_EQ(view.PixelAt(0, 1), kWhite);
    EXPECT_EQ(view.PenSize(), 1);
}

TEST_F(Canvas, EllipsesRoundRectsAndArcs)
{
    view.FillEllipse(BPoint(20, 15), 10, 5);
    EXPECT_TRUE(Set(10, 15));
    EXPECT_TRUE(Set(30, 15));
    EXPECT_TRUE(Set(20, 10));
    EXPECT_TRUE(Set(20, 20));
    EXPECT_FALSE(Set(9, 15));
    EXPECT_FALSE(Set(20, 21));
    EXPECT_FALSE(Set(10, 10)); // corners stay free

    SetUp();
    view.FillRoundRect(BRect(0, 0, 19, 9), 5, 5);
    EXPECT_TRUE(Set(10, 0));
    EXPECT_TRUE(Set(0, 5));
    EXPECT_FALSE(Set(0, 0));
    EXPECT_FALSE(Set(19, 9));

    // 0 degrees at three o'clock, counter-clockwise: the upper right quarter.
    SetUp();
    view.StrokeArc(BRect(0, 0, 20, 20), 0, 90);
    EXPECT_TRUE(Set(20, 10));
    EXPECT_TRUE(Set(10, 0));
    EXPECT_FALSE(Set(0, 10));
    EXPECT_FALSE(Set(10, 20));

    // A wide pen and round caps persist between calls.
    SetUp();
    view.SetPenSize(6);
    view.SetLineMode(B_ROUND_CAP, B_ROUND_JOIN, 10);
    view.StrokeLine(BPoint(10, 15), BPoint(30, 15));
    EXPECT_TRUE(Set(20, 13));
    EXPECT_TRUE(Set(20, 17));
    EXPECT_TRUE(Set(8, 15)); // round cap beyond the end
    EXPECT_FALSE(Set(20, 20));
    EXPECT_EQ(view.PenSize(), 6);
    EXPECT_EQ(view.LineCapMode(), B_ROUND_CAP);
}

TEST_F(Canvas, StringsAdvanceThePen)
{
    float width = view.StringWidth("Hi");
    EXPECT_GT(width, 5);
    view.DrawString("Hi", BPoint(4, 20));
    EXPECT_FLOAT_EQ(view.PenLocation().x, 4 + width);
    view.DrawString("x");
    EXPECT_FLOAT_EQ(view.PenLocation().x, 4 + width + view.StringWidth("x"));
    // The capital H stands on the baseline row and starts at the pen.
    int lowest = -1, leftmost = 100;
    for (int y = 0; y <= 29; y++)
        for (int x = 0; x <= 39; x++)
            if (view.PixelAt(x, y).red < 128) {
                lowest = std::max(lowest, y);
                leftmost = std::min(leftmost, x);
            }
    EXPECT_EQ(lowest, 20);
    EXPECT_GE(leftmost, 4);
    EXPECT_LE(leftmost, 6);

    // Sizes are pixels: twice the size, twice the width.
    BFont font(be_plain_font);
    font.SetSize(20);
    BFont half(be_plain_font);
    half.SetSize(10);
    EXPECT_NEAR(font.StringWidth("Reports:"), 2 * half.StringWidth("Reports:"), 0.5);
    font_height h;
    half.GetHeight(&h);
    EXPECT_NEAR(h.ascent, 9.3, 0.2);
}

TEST(ViewBitmap, TilesFromTheTopLeftUnderTheDrawing)
{
    BBitmap picture(BRect(0, 0, 3, 2), B_RGBA32);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) {
            auto* px = static_cast<uint8*>(picture.Bits()) + y * picture.BytesPerRow() + x * 4;
            px[0] = uint8(x * 60); // blue
            px[1] = uint8(y * 100);
            px[2] = 10;
            px[3] = 255;
        }
    }
    BWindow window(BRect(50, 50, 89, 79), "tiles", B_TITLED_WINDOW, 0);
    BView* view = new BView(BRect(0, 0, 39, 29), "tiled", B_FOLLOW_ALL, B_WILL_DRAW);
    view->SetViewBitmap(&picture);
    window.AddChild(view);
    window.UpdateIfNeeded();
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 5)
            EXPECT_EQ(view->PixelAt(x, y),
                      make_color(10, uint8((y % 3) * 100), uint8((x % 4) * 60)))
                << x << "," << y;
    // The picture was copied: the view keeps it after the caller's is gone.
    view->ClearViewBitmap();
    view->SetViewColor(kRed);
    view->Invalidate();
    EXPECT_EQ(view->PixelAt(5, 5), kRed);
}

TEST(Bitmaps, DrawScaledAndColourMapped)
{
    BView view(BRect(0, 0, 19, 19), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    view.SetHighColor(kWhite);
    view.FillRect(view.Bounds());
    BBitmap two(BRect(0, 0, 1, 0), B_RGBA32);
    auto* px = static_cast<uint8*>(two.Bits());
    const uint8 pixels[] = {0, 0, 255, 255, 255, 0, 0, 255}; // red, then blue
    memcpy(px, pixels, sizeof(pixels));
    // Drawn scaled into the rectangle (5, 5) to (14, 9): left half red.
    view.DrawBitmap(&two, BRect(5, 5, 14, 9));
    EXPECT_EQ(view.PixelAt(5, 5), make_color(255, 0, 0));
    EXPECT_EQ(view.PixelAt(14, 9), make_color(0, 0, 255));
    EXPECT_EQ(view.PixelAt(4, 5), kWhite);
    EXPECT_EQ(view.PixelAt(5, 10), kWhite);

    // A colour-mapped bitmap shows the colours of the system map.
    BBitmap mapped(BRect(0, 0, 3, 3), B_CMAP8);
    memset(mapped.Bits(), 3, size_t(mapped.BitsLength()));
    view.DrawBitmap(&mapped, BPoint(0, 0));
    rgb_color expected = mapped.ColorAt(0, 0);
    expected.alpha = 255;
    EXPECT_EQ(view.PixelAt(3, 3), expected);
}

TEST(Colours, SystemColoursAndTints)
{
    EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
    EXPECT_EQ(ui_color(B_MENU_BACKGROUND_COLOR), make_color(230, 230, 230));
    EXPECT_EQ(ui_color(B_KEYBOARD_NAVIGATION_COLOR), make_color(0, 0, 229));
    // Lightening moves towards white, darkening scales down; alpha stays.
    EXPECT_EQ(tint_color(make_color(230, 230, 230, 7), B_LIGHTEN_2_TINT),
              make_color(245, 245, 245, 7));
    EXPECT_EQ(tint_color(make_color(200, 100, 0), B_DARKEN_2_TINT), make_color(141, 71, 0));
    EXPECT_EQ(tint_color(make_color(10, 20, 30), B_NO_TINT), make_color(10, 20, 30));
}

namespace {
// Fills its bounds with its colour and notes every update it gets.
class Painter : public BView
{
  public:
    explicit Painter(BRect frame) : BView(frame, "painter", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void Draw(BRect updateRect) override
    {
        updates.push_back(updateRect);
        SetHighColor(colour);
        FillRect(Bounds());
    }
    rgb_color colour = kRed;
    std::vector<BRect> updates;
};

std::vector<const BView*> sShown;
void NoteShown(const BView* view)
{
    sShown.push_back(view);
}

// A shown window holding one painter, drawn once.
struct Lazy : public ::testing::Test
{
    BWindow* window = new BWindow(BRect(50, 50, 149, 119), "lazy", B_TITLED_WINDOW, 0);
    Painter* painter = new Painter(BRect(0, 0, 59, 39));
    void SetUp() override
    {
        window->AddChild(painter);
        window->Show();
        process_pending_messages(20000);
        painter->updates.clear();
        sShown.clear();
        BView::SetScreenHook(NoteShown);
    }
    void TearDown() override
    {
        BView::SetScreenHook(nullptr);
        window->Lock();
        window->Quit();
    }
    size_t ShownCount() const { return size_t(std::count(sShown.begin(), sShown.end(), painter)); }
};
} // namespace

TEST_F(Lazy, ManyInvalidationsInOneTurnGiveOneDraw)
{
    for (int i = 0; i < 1000; i++)
        painter->Invalidate();
    EXPECT_TRUE(painter->updates.empty()) << "drawn before the turn ended";
    process_pending_messages(20000);
    ASSERT_EQ(painter->updates.size(), 1u);
    EXPECT_EQ(painter->updates[0], painter->Bounds());
    EXPECT_EQ(ShownCount(), 1u);

    // Drawing outside Draw is in the image at once and shown once per turn.
    sShown.clear();
    painter->updates.clear();
    for (int i = 0; i < 200; i++) {
        painter->SetHighColor(make_color(0, uint8(i), 0));
        painter->FillRect(BRect(i % 60, 0, i % 60, 5));
    }
    EXPECT_EQ(painter->PixelAt(199 % 60, 2), make_color(0, 199, 0));
    process_pending_messages(20000);
    EXPECT_EQ(ShownCount(), 1u);
    EXPECT_TRUE(painter->updates.empty());
}

TEST_F(Lazy, APartIsErasedAndDrawnAloneAndSyncShowsItNow)
{
    painter->colour = make_color(0, 0, 200);
    painter->Invalidate(BRect(10, 10, 19, 14));
    painter->Invalidate(BRect(15, 12, 24, 19));
    window->Sync();
    // Both parts in one update, and on the screen before the loop ran.
    ASSERT_EQ(painter->updates.size(), 1u);
    EXPECT_EQ(painter->updates[0], BRect(10, 10, 24, 19));
    EXPECT_GE(ShownCount(), 1u);
    EXPECT_EQ(painter->PixelAt(10, 10), make_color(0, 0, 200));
    EXPECT_EQ(painter->PixelAt(24, 19), make_color(0, 0, 200));
    // Draw filled its whole bounds; what lies outside the part stays.
    EXPECT_EQ(painter->PixelAt(9, 10), kRed);
    EXPECT_EQ(painter->PixelAt(25, 19), kRed);
    EXPECT_EQ(painter->PixelAt(10, 20), kRed);
    // A part outside the bounds draws nothing.
    painter->Invalidate(BRect(100, 100, 110, 110));
    window->UpdateIfNeeded();
    EXPECT_EQ(painter->updates.size(), 1u);
}

TEST_F(Lazy, AStatusBarStepShowsTheBarAloneAtOnce)
{
    // A long job marks a view and steps a bar without the event loop: each
    // step reaches the screen, the marked view waits for the loop.
    auto* bar = new BStatusBar(BRect(0, 45, 99, 69), "bar", "", "");
    window->AddChild(bar);
    bar->SetMaxValue(10);
    process_pending_messages(20000);
    sShown.clear();
    for (int i = 1; i <= 3; i++) {
        painter->Invalidate();
        bar->Update(1);
        EXPECT_EQ(size_t(std::count(sShown.begin(), sShown.end(), bar)), size_t(i));
    }
    EXPECT_TRUE(painter->updates.empty());
    EXPECT_EQ(ShownCount(), 0u);
    process_pending_messages(20000);
    EXPECT_EQ(painter->updates.size(), 1u);
    EXPECT_EQ(ShownCount(), 1u);
}

TEST_F(Lazy, AScrollShowsAtOnce)
{
    // A handler that scrolls step by step is seen stepping, without the
    // event loop.
    for (int i = 1; i <= 3; i++) {
        painter->ScrollBy(0, 1);
        EXPECT_EQ(painter->updates.size(), size_t(i));
        EXPECT_EQ(ShownCount(), size_t(i));
    }
}
