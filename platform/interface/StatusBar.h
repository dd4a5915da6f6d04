#pragma once
// A progress bar with a label line above it: label and text at the left,
// trailing text and trailing label at the right. The label line is 16
// pixels high; the bar lies below it.

#include <string>

#include "platform/interface/View.h"

class BStatusBar : public BView
{
  public:
    BStatusBar(BRect frame, const char* name, const char* label = nullptr,
               const char* trailingLabel = nullptr);
    virtual ~BStatusBar();

    void Draw(BRect updateRect) override;
    bool GetAccessibleInfo(accessible_info* info) const override;
    void AttachedToWindow() override;
    void GetPreferredSize(float* width, float* height) override;

    void SetBarHeight(float height);
    float BarHeight() const { return fBarHeight; }
    void SetBarColor(rgb_color color);
    rgb_color BarColor() const { return fBarColor; }
    void SetMaxValue(float max);
    float MaxValue() const { return fMax; }
    float CurrentValue() const { return fValue; }
    // Advances the bar by delta (clamped to the maximum) and draws at once.
    virtual void Update(float delta, const char* text = nullptr,
                        const char* trailingText = nullptr);
    // Value 0; texts cleared, labels replaced.
    virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
    void SetText(const char* text);
    void SetTrailingText(const char* text);
    const char* Text() const { return fText.c_str(); }
    const char* TrailingText() const { return fTrailingText.c_str(); }
    const char* Label() const { return fLabel.c_str(); }
    const char* TrailingLabel() const { return fTrailingLabel.c_str(); }

    static constexpr float kLabelHeight = 16;
    // The bar's rectangle in view coordinates.
    BRect BarFrame() const;

  private:
    std::string fLabel;
    std::string fTrailingLabel;
    std::string fText;
    std::string fTrailingText;
    rgb_color fBarColor = {50, 150, 255, 255};
    float fBarHeight = 16;
    float fMax = 100;
    float fValue = 0;
};
