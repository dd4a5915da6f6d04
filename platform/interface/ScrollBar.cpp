/*
 * Wraps a QScrollBar in a view and turns its movements into scrolling of a target view. A user's
 * drag or SetValue changes the Qt bar, whose signal calls ValueChanged, which scrolls the target
 * along one axis. The bar also enters itself in the target's slot for its orientation. Without
 * widgets there is no Qt bar: the setters for it do nothing and the values read as 0.
 */
#include "platform/interface/ScrollBar.h"

#include <QScrollBar>
#include <cmath>

#include "platform/interface/private/ViewPrivate.h"

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? (B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM)
                                    : (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
            B_WILL_DRAW),
      fTarget(nullptr), fBar(nullptr), fOrientation(direction)
{
    if (bqt::HaveWidgets()) {
        fBar = new QScrollBar(direction == B_VERTICAL ? Qt::Vertical : Qt::Horizontal);
        fBar->setRange(int(std::lround(min)), int(std::lround(max)));
        fBar->setSingleStep(14);
        QObject::connect(fBar, &QScrollBar::valueChanged, [this](int value) {
            if (!fSetting)
                ValueChanged(float(value));
        });
        Private()->SetNative(fBar);
    }
    SetTarget(target);
}

BScrollBar::~BScrollBar()
{
    // Clears the target's slot, which would otherwise point to a destroyed bar.
    SetTarget(nullptr);
}

void BScrollBar::ValueChanged(float newValue)
{
    if (fTarget == nullptr)
        return;
    // The other axis keeps its present origin.
    BRect b = fTarget->Bounds();
    if (fOrientation == B_VERTICAL)
        fTarget->ScrollTo(BPoint(b.left, newValue));
    else
        fTarget->ScrollTo(BPoint(newValue, b.top));
}

void BScrollBar::SetValue(float value)
{
    if (fBar == nullptr)
        return;
    // Compared after rounding, so 10.3 on a bar at 10 sends no signal and scrolls nothing.
    int v = int(std::lround(value));
    if (v == fBar->value())
        return;
    fBar->setValue(v);
}

float BScrollBar::Value() const
{
    return fBar ? float(fBar->value()) : 0;
}

void BScrollBar::SetRange(float min, float max)
{
    if (fBar == nullptr)
        return;
    // Range changes move no target by themselves.
    fSetting = true;
    // Qt moves a value that falls outside the new range and signals it; the flag stops that
    // signal. A max below min is raised to min.
    fBar->setRange(int(std::lround(min)), int(std::lround(std::max(min, max))));
    fSetting = false;
}

void BScrollBar::GetRange(float* min, float* max) const
{
    if (min)
        *min = fBar ? float(fBar->minimum()) : 0;
    if (max)
        *max = fBar ? float(fBar->maximum()) : 0;
}

void BScrollBar::SetProportion(float proportion)
{
    if (fBar == nullptr)
        return;
    // Qt sizes the thumb as page / (span + page). A span of 300 and a proportion of 0.25 give a
    // page of 100, and 100 / 400 is 0.25. The range must therefore be set first.
    int span = fBar->maximum() - fBar->minimum();
    if (proportion > 0 && proportion < 1)
        fBar->setPageStep(std::max(1, int(span * proportion / (1 - proportion))));
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
    if (fBar == nullptr)
        return;
    fBar->setSingleStep(std::max(1, int(smallStep)));
    fBar->setPageStep(std::max(1, int(largeStep)));
}

void BScrollBar::SetTarget(BView* target)
{
    // The slot is cleared only while it holds this bar, so another bar that took it over stays.
    if (fTarget != nullptr && fTarget->Private()->scrollBars[fOrientation] == this)
        fTarget->Private()->scrollBars[fOrientation] = nullptr;
    fTarget = target;
    if (target != nullptr)
        target->Private()->scrollBars[fOrientation] = this;
}
