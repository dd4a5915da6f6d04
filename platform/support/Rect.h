/*
 * Keeps four float edges and does its geometry directly on them. InsetBy, OffsetBy and OffsetTo
 * change the object and return it for chaining, while their Copy forms run the same code on a
 * copy. No method reorders the edges, so an inverted rectangle is a possible value, which IsValid
 * tells apart.
 */
#pragma once
// A rectangle whose edges are inclusive pixel positions: Width() is
// right - left, and BRect(0, 0, 9, 9) covers 10 x 10 pixels.

#include <algorithm>
#include <cstdint>

#include "Point.h"

class BRect
{
  public:
    float left = 0;
    float top = 0;
    // Left 0 beyond right -1 makes a default rectangle invalid until it is set.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Adding 0.5 before the cast rounds 9.6 to 10. The cast cuts toward zero, so a width of -1
    // gives 0, the same as a rectangle one pixel wide.
    int32_t IntegerWidth() const { return int32_t(right - left + 0.5f); }
    int32_t IntegerHeight() const { return int32_t(bottom - top + 0.5f); }
    bool IsValid() const { return left <= right && top <= bottom; }

    BPoint LeftTop() const { return BPoint(left, top); }
    BPoint RightBottom() const { return BPoint(right, bottom); }
    BPoint LeftBottom() const { return BPoint(left, bottom); }
    BPoint RightTop() const { return BPoint(right, top); }

    // Negative amounts grow it. Too large an inset crosses the edges: (0, 0, 9, 9) inset by 5
    // becomes (5, 5, 4, 4).
    BRect& InsetBy(float dx, float dy)
    {
        left += dx;
        top += dy;
        right -= dx;
        bottom -= dy;
        return *this;
    }
    BRect InsetByCopy(float dx, float dy) const { return BRect(*this).InsetBy(dx, dy); }
    BRect& OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    BRect& OffsetBy(BPoint p) { return OffsetBy(p.x, p.y); }
    BRect OffsetByCopy(float dx, float dy) const { return BRect(*this).OffsetBy(dx, dy); }
    BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    BRect OffsetToCopy(float x, float y) const { return BRect(*this).OffsetTo(x, y); }

    bool Contains(BPoint p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool Contains(const BRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool Intersects(const BRect& r) const
    {
        // Sharing one edge is enough: 0 to 9 and 9 to 20 meet in 9.
        return IsValid() && r.IsValid() && std::max(left, r.left) <= std::min(right, r.right) &&
               std::max(top, r.top) <= std::min(bottom, r.bottom);
    }
    // Rectangles apart give an invalid result: 0 to 9 with 20 to 29 yields left 20, right 9.
    BRect operator&(const BRect& r) const
    {
        return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                     std::min(bottom, r.bottom));
    }
    // Invalid operands count too: a default rectangle joined with (5, 5, 9, 9) gives (0, 0, 9, 9).
    BRect operator|(const BRect& r) const
    {
        return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                     std::max(bottom, r.bottom));
    }
    bool operator==(const BRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const BRect& r) const { return !(*this == r); }
};
