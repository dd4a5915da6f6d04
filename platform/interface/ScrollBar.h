#pragma once
// A scroll bar that moves its target view's origin. Vertical bars are
// B_V_SCROLL_BAR_WIDTH wide.

#include "platform/interface/View.h"

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class QScrollBar;

class BScrollBar : public BView
{
  public:
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
               orientation direction);
    virtual ~BScrollBar();

    // Called when the user (or SetValue) moved the bar; scrolls the target.
    virtual void ValueChanged(float newValue);

    void SetValue(float value);
    float Value() const;
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    void SetProportion(float proportion);
    void SetSteps(float smallStep, float largeStep);
    void SetTarget(BView* target);
    BView* Target() const { return fTarget; }
    orientation Orientation() const { return fOrientation; }

  private:
    BView* fTarget;
    QScrollBar* fBar;
    orientation fOrientation;
    bool fSetting = false;
};
