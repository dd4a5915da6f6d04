#pragma once
// The receiving end of progress reports from long list runs; the info line
// implements it, tests record the calls.

class StatusReceiver
{
  public:
    virtual ~StatusReceiver() = default;
    virtual void ShowStatusBar() = 0;
    virtual void UpdateStatusBar(float value, float max) = 0;
    virtual void HideStatusBar() = 0;
};
