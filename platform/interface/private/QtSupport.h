#pragma once
// The layer's bridge to Qt; included only by the layer's own sources.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <cmath>
#include <string>

#include "platform/interface/Font.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

class QImage;

// The Qt font of a BFont with its metrics (on the 72-dpi measuring device),
// made once for each distinct font and never freed.
struct BFontFace
{
    QFont font;
    QFontMetricsF metrics;
    font_height height;

    // The face of a font, kept with the font; null without a display.
    static const BFontFace* Of(const BFont& font);
};

namespace bqt {

// A display application exists or was made here; false when only a
// windowless core application runs (no fonts, no windows then).
bool EnsureGui();
// True when widgets can be made (a QApplication runs).
bool HaveWidgets();

inline QColor ToQColor(rgb_color c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}
inline rgb_color FromQColor(const QColor& c)
{
    return rgb_color{uint8(c.red()), uint8(c.green()), uint8(c.blue()), uint8(c.alpha())};
}

// Coordinates are rounded half up, the same way everywhere.
inline int Round(float v)
{
    return int(std::floor(v + 0.5f));
}

// The Qt font of a BFont; sizes are pixels (measured and drawn on 72-dpi
// devices, where a point is a pixel).
QFont ToQFont(const BFont& font);
// The same font for Qt's own widgets, which use the screen's resolution.
QFont ToWidgetFont(const BFont& font);
// An image of 72 dpi for measuring text.
QImage* MeasureDevice();
void Make72Dpi(QImage& image);

// Text bytes to Qt and back, byte for byte: valid UTF-8 is decoded, the
// field separator 0x02 and other control bytes show as their control
// pictures, and bytes that are not UTF-8 become private-use characters.
QString FromBytes(const char* bytes, int length = -1);
std::string ToBytes(const QString& text);

} // namespace bqt
