// Drawing into the backing image: the drawing state (colours, font, pen,
// line mode, the state stack), lines, rects, round rects, ellipses, arcs,
// triangles, line arrays, strings and bitmaps, each drawn at once and shown
// with the next flush.

#include "platform/interface/View.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/interface/private/ViewPrivate.h"

using bqt::Round;
using view_private::Opaque;
using view_private::ToDevicePixel;

// ---------------------------------------------------------------- state

void BView::SetHighColor(rgb_color color)
{
    fPrivate->state.high = color;
}

rgb_color BView::HighColor() const
{
    return fPrivate->state.high;
}

void BView::SetLowColor(rgb_color color)
{
    fPrivate->state.low = color;
}

rgb_color BView::LowColor() const
{
    return fPrivate->state.low;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font != nullptr)
        fPrivate->state.font.SetTo(*font, mask);
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fPrivate->state.font;
}

void BView::SetFontSize(float size)
{
    fPrivate->state.font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
    return fPrivate->state.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
    return fPrivate->state.font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
    fPrivate->state.font.GetHeight(height);
}

void BView::SetPenSize(float size)
{
    fPrivate->state.penSize = size;
}

float BView::PenSize() const
{
    return fPrivate->state.penSize;
}

void BView::SetLineMode(cap_mode cap, join_mode join, float miterLimit)
{
    fPrivate->state.cap = cap;
    fPrivate->state.join = join;
    fPrivate->state.miter = miterLimit;
}

cap_mode BView::LineCapMode() const
{
    return fPrivate->state.cap;
}

join_mode BView::LineJoinMode() const
{
    return fPrivate->state.join;
}

float BView::LineMiterLimit() const
{
    return fPrivate->state.miter;
}

void BView::SetDrawingMode(drawing_mode mode)
{
    fPrivate->state.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
    return fPrivate->state.mode;
}

void BView::PushState()
{
    fPrivate->stateStack.push_back(fPrivate->state);
}

void BView::PopState()
{
    if (fPrivate->stateStack.empty())
        return;
    fPrivate->state = fPrivate->stateStack.back();
    fPrivate->stateStack.pop_back();
}

void BView::MovePenTo(BPoint point)
{
    fPrivate->state.pen = point;
}

void BView::MovePenBy(float dx, float dy)
{
    fPrivate->state.pen += BPoint(dx, dy);
}

BPoint BView::PenLocation() const
{
    return fPrivate->state.pen;
}

// ---------------------------------------------------------------- drawing
//
// Pixel (x, y) is the square from (x, y) to (x + 1, y + 1). Coordinates are
// rounded half up first. Fills take every pixel that the shape covers at
// least half; lines one pixel wide are stepped from end to end, both ends
// included; wider lines are filled outlines of their stroke.

namespace {
// Pixel centres: a point names the pixel whose centre is half a pixel right
// and down of it.
QPointF Centre(BPoint p)
{
    return QPointF(p.x + 0.5, p.y + 0.5);
}
// The area a rect covers, from the left edge of its first pixel to the right
// edge of its last.
QRectF Area(BRect r)
{
    return QRectF(r.left, r.top, r.Width() + 1, r.Height() + 1);
}
QRectF CentreRect(BRect r)
{
    return QRectF(r.left + 0.5, r.top + 0.5, r.Width(), r.Height());
}
} // namespace

void BViewPrivate::FillPoints(const QRect& points, QRgb rgb)
{
    QRect d = ToDevice(points) & image.rect();
    if (d.isEmpty())
        return;
    if (d.width() * d.height() < 1024) {
        for (int y = d.top(); y <= d.bottom(); y++)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + d.left(), d.width(), rgb);
        return;
    }
    // Larger parts through Qt's fill, quicker once a painter pays off; on
    // device pixels, the image's own ratio undone.
    QPainter painter(&image);
    if (scale != 1)
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.fillRect(d, QColor(rgb));
}

void BViewPrivate::BeginShapes(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Aliased fills take the pixels whose top-left corner lies inside; moving
    // by half a pixel makes that the pixels whose centre lies inside.
    painter.translate(-0.5 - Round(origin.x), -0.5 - Round(origin.y));
}

namespace {
BPoint Snap(BPoint p)
{
    return BPoint(float(Round(p.x)), float(Round(p.y)));
}

BRect Snap(BRect r)
{
    return BRect(float(Round(r.left)), float(Round(r.top)), float(Round(r.right)),
                 float(Round(r.bottom)));
}

QPainterPath StrokeOutline(const QPainterPath& centre, const ViewState& state)
{
    QPainterPathStroker stroker;
    stroker.setWidth(state.penSize);
    stroker.setCapStyle(state.cap == B_ROUND_CAP    ? Qt::RoundCap
                        : state.cap == B_SQUARE_CAP ? Qt::SquareCap
                                                    : Qt::FlatCap);
    stroker.setJoinStyle(state.join == B_ROUND_JOIN   ? Qt::RoundJoin
                         : state.join == B_BEVEL_JOIN ? Qt::BevelJoin
                                                      : Qt::MiterJoin);
    stroker.setMiterLimit(state.miter);
    return stroker.createStroke(centre);
}
} // namespace

void BViewPrivate::FillPath(const QPainterPath& area, rgb_color color)
{
    if (image.isNull())
        return;
    QPainterPath path = area.translated(-Round(origin.x), -Round(origin.y));
    QRect box = Limit(path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    if (box.isEmpty())
        return;
    // Coverage of each device pixel, then every pixel covered at least half:
    // aliased at any ratio, and as fine as the screen.
    QRect device = ToDevice(box);
    QImage mask(device.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-device.left(), -device.top());
        if (scale != 1)
            painter.scale(scale, scale);
        painter.fillPath(path, QColor(0, 0, 0, 255));
    }
    QRgb rgb = qRgb(color.red, color.green, color.blue);
    for (int y = 0; y < device.height(); y++) {
        const uchar* m = mask.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y + device.top())) + device.left();
        for (int x = 0; x < device.width(); x++)
            if (m[x] >= 128)
                row[x] = rgb;
    }
    Touched(box);
}

void BViewPrivate::StrokePath(const QPainterPath& centre, rgb_color color)
{
    if (image.isNull())
        return;
    if (state.penSize >= 1.5f) {
        FillPath(StrokeOutline(centre, state), color);
        return;
    }
    if (scale != 1) {
        // A thin line is a point wide: on a denser screen the filled outline
        // of a one-point pen, so it keeps its place and grows no thinner.
        ViewState thin = state;
        thin.penSize = 1;
        thin.cap = B_SQUARE_CAP;
        FillPath(StrokeOutline(centre, thin), color);
        return;
    }
    QPainterPath path = centre.translated(-Round(origin.x) - 0.5, -Round(origin.y) - 0.5);
    {
        QPainter painter(&image);
        Limit(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    Touched(path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

void BViewPrivate::StrokeSegment(BPoint a, BPoint b, rgb_color color)
{
    a = Snap(a);
    b = Snap(b);
    if (state.penSize >= 1.5f) {
        QPainterPath line(Centre(a));
        line.lineTo(Centre(b));
        if (a == b) {
            // A dot as wide as the pen.
            float r = state.penSize / 2;
            QPainterPath dot;
            if (state.cap == B_ROUND_CAP)
                dot.addEllipse(Centre(a), r, r);
            else
                dot.addRect(QRectF(Centre(a) - QPointF(r, r), QSizeF(2 * r, 2 * r)));
            FillPath(dot, color);
            return;
        }
        FillPath(StrokeOutline(line, state), color);
        return;
    }
    if (image.isNull())
        return;
    QPoint p1(Round(a.x) - Round(origin.x), Round(a.y) - Round(origin.y));
    QPoint p2(Round(b.x) - Round(origin.x), Round(b.y) - Round(origin.y));
    if (scale != 1) {
        ScaledSegment(p1, p2, color);
        return;
    }
    {
        QPainter painter(&image);
        Limit(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        pen.setWidth(0);
        painter.setPen(pen);
        if (p1 == p2)
            painter.drawPoint(p1);
        else
            painter.drawLine(p1, p2);
    }
    Touched(QRect(p1, p2).normalized().adjusted(-1, -1, 1, 1));
}

void BViewPrivate::ScaledSegment(QPoint p1, QPoint p2, rgb_color color)
{
    QRect span = QRect(p1, p2).normalized();
    if (p1.x() == p2.x() || p1.y() == p2.y()) {
        // Level, upright and single points fill the points they cover.
        span = Limit(span);
        if (span.isEmpty())
            return;
        FillPoints(span, qRgb(color.red, color.green, color.blue));
        Touched(span);
        return;
    }
    // Slanted: the same steps on the device pixels, with a square brush a
    // point wide, so the line is as thick as a level one.
    int brush = std::max(1, Round(float(scale)));
    QPoint d1(ToDevicePixel(p1.x(), scale), ToDevicePixel(p1.y(), scale));
    QPoint d2(ToDevicePixel(p2.x(), scale), ToDevicePixel(p2.y(), scale));
    {
        QPainter painter(&image);
        Limit(painter);
        // Device pixels from here on: the image's own ratio undone.
        painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Opaque(color));
        pen.setWidth(0);
        painter.setPen(pen);
        for (int dy = 0; dy < brush; dy++)
            for (int dx = 0; dx < brush; dx++)
                painter.drawLine(d1 + QPoint(dx, dy), d2 + QPoint(dx, dy));
    }
    Touched(span.adjusted(-1, -1, 1, 1));
}

void BView::StrokeLine(BPoint toPoint)
{
    StrokeLine(fPrivate->state.pen, toPoint);
}

void BView::StrokeLine(BPoint start, BPoint end)
{
    fPrivate->state.pen = end;
    fPrivate->StrokeSegment(start, end, fPrivate->state.high);
}

void BView::StrokeRect(BRect rect)
{
    BViewPrivate* p = fPrivate;
    rect = Snap(rect);
    if (p->image.isNull() || !rect.IsValid())
        return;
    if (p->state.penSize < 1.5f) {
        // The ring of the rect's outermost pixels: its four edges.
        QRect r = p->ToImage(rect);
        QRect edges[4] = {
            QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
            QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
        QRgb c = qRgb(p->state.high.red, p->state.high.green, p->state.high.blue);
        QRect touched;
        for (const QRect& edge : edges) {
            QRect e = p->Limit(edge);
            if (e.isEmpty())
                continue;
            p->FillPoints(e, c);
            touched = touched.united(e);
        }
        p->Touched(touched);
        return;
    }
    QPainterPath centre;
    centre.addRect(CentreRect(rect));
    ViewState saved = p->state;
    p->state.join = B_MITER_JOIN;
    p->StrokePath(centre, p->state.high);
    p->state = saved;
}

void BView::FillRect(BRect rect)
{
    BViewPrivate* p = fPrivate;
    rect = Snap(rect);
    if (p->image.isNull() || !rect.IsValid())
        return;
    QRect r = p->Limit(p->ToImage(rect));
    if (r.isEmpty())
        return;
    p->FillPoints(r, qRgb(p->state.high.red, p->state.high.green, p->state.high.blue));
    p->Touched(r);
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addRoundedRect(CentreRect(rect), std::max(0.f, xRadius), std::max(0.f, yRadius));
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addRoundedRect(Area(rect), std::max(0.f, xRadius), std::max(0.f, yRadius));
    fPrivate->FillPath(path, fPrivate->state.high);
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius)
{
    StrokeEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius));
}

void BView::StrokeEllipse(BRect rect)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addEllipse(CentreRect(rect));
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius)
{
    FillEllipse(
        BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius));
}

void BView::FillEllipse(BRect rect)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    path.addEllipse(Area(rect));
    fPrivate->FillPath(path, fPrivate->state.high);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QPainterPath path;
    QRectF r = CentreRect(rect);
    path.arcMoveTo(r, startAngle);
    path.arcTo(r, startAngle, arcAngle);
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle)
{
    StrokeArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
              startAngle, arcAngle);
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle)
{
    rect = Snap(rect);
    if (!rect.IsValid())
        return;
    QRectF r = Area(rect);
    QPainterPath path(r.center());
    path.arcTo(r, startAngle, arcAngle);
    path.closeSubpath();
    fPrivate->FillPath(path, fPrivate->state.high);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3)
{
    QPainterPath path(Centre(Snap(p1)));
    path.lineTo(Centre(Snap(p2)));
    path.lineTo(Centre(Snap(p3)));
    path.closeSubpath();
    fPrivate->StrokePath(path, fPrivate->state.high);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3)
{
    QPainterPath path(Centre(Snap(p1)));
    path.lineTo(Centre(Snap(p2)));
    path.lineTo(Centre(Snap(p3)));
    path.closeSubpath();
    // The outline belongs to the triangle as well.
    fPrivate->FillPath(path.united(StrokeOutline(path, ViewState())), fPrivate->state.high);
}

void BView::BeginLineArray(int32 count)
{
    fPrivate->lineArray.clear();
    fPrivate->lineArray.reserve(size_t(std::max(0, count)));
    fPrivate->inLineArray = true;
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
    if (!fPrivate->inLineArray)
        return;
    fPrivate->lineArray.push_back(LineArrayEntry{start, end, color});
}

void BView::EndLineArray()
{
    BViewPrivate* p = fPrivate;
    p->inLineArray = false;
    std::vector<LineArrayEntry> lines;
    lines.swap(p->lineArray);
    // One push for the whole array.
    p->updateDepth++;
    for (const LineArrayEntry& line : lines)
        p->StrokeSegment(line.start, line.end, line.color);
    p->updateDepth--;
    if (p->updateDepth == 0)
        p->Push();
}

namespace {
// Text on a denser screen, placed as on a 1x image: glyphs start on quarter
// points (where Qt puts them at 1x) and the baseline on a whole point, so a
// label keeps its place at every ratio and only its shapes get finer.
void DrawAtPoints(QPainter& painter, const QFont& font, QPointF baseline, const QString& text)
{
    QTextLayout layout(text, font, bqt::MeasureDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    QPointF origin = baseline - QPointF(0, line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& at : positions) {
            at += origin;
            at = QPointF(std::floor(at.x() * 4) / 4, Round(float(at.y())));
        }
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}
} // namespace

void BView::DrawString(const char* string)
{
    DrawString(string, string ? int32(strlen(string)) : 0, fPrivate->state.pen);
}

void BView::DrawString(const char* string, BPoint location)
{
    DrawString(string, string ? int32(strlen(string)) : 0, location);
}

void BView::DrawString(const char* string, int32 length)
{
    DrawString(string, length, fPrivate->state.pen);
}

void BView::DrawString(const char* string, int32 length, BPoint location)
{
    BViewPrivate* p = fPrivate;
    p->state.pen = location;
    if (string == nullptr || length <= 0)
        return;
    const BFontFace* face = BFontFace::Of(p->state.font);
    if (face == nullptr)
        return;
    QString text = bqt::FromBytes(string, length);
    const QFont& font = face->font;
    const QFontMetricsF& metrics = face->metrics;
    float width = float(metrics.horizontalAdvance(text));
    p->state.pen.x += width;
    if (p->image.isNull())
        return;
    {
        QPainter painter(&p->image);
        p->Limit(painter);
        painter.setFont(font);
        painter.setPen(Opaque(p->state.high));
        painter.translate(-Round(p->origin.x), -Round(p->origin.y));
        // The baseline runs along the bottom of the pen's pixel row.
        if (p->scale == 1)
            painter.drawText(QPointF(location.x, location.y + 1), text);
        else
            DrawAtPoints(painter, font, QPointF(location.x, location.y + 1), text);
    }
    BRect r(location.x - 2, location.y - float(metrics.ascent()) - 2, location.x + width + 2,
            location.y + float(metrics.descent()) + 2);
    p->Touched(p->ToImage(r));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
    DrawBitmap(bitmap, fPrivate->state.pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull())
        return;
    DrawBitmap(bitmap, BRect(where.x, where.y, where.x + picture.width() - 1,
                             where.y + picture.height() - 1));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull())
        return;
    DrawBitmap(bitmap, BRect(0, 0, picture.width() - 1, picture.height() - 1), dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
    BViewPrivate* p = fPrivate;
    QImage picture = bqt::ToQImage(bitmap);
    if (picture.isNull() || p->image.isNull() || !dstRect.IsValid() || !srcRect.IsValid())
        return;
    {
        QPainter painter(&p->image);
        p->Limit(painter);
        QRect dst = p->ToImage(dstRect);
        QRect src = BViewPrivate::PixelRect(srcRect);
        // Smoothed only when the picture is scaled: a pixel drawn on a point
        // stays sharp, also on a denser screen, where it covers whole pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, dst.size() != src.size());
        painter.drawImage(dst, picture, src);
    }
    p->Touched(p->ToImage(dstRect));
}
