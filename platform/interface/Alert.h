#pragma once
// A modal alert. Without a display Go() writes the alert to standard error
// and answers 0; tests install a hook that records alerts instead.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

class BAlert
{
  public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    virtual ~BAlert();

    // Shows the alert, waits until it is closed, answers the button index and
    // deletes the alert (as it always did).
    int32 Go();

    const std::string& Title() const { return fTitle; }
    const std::string& Text() const { return fText; }
    const std::vector<std::string>& Buttons() const { return fButtons; }
    button_width ButtonWidth() const { return fWidth; }
    alert_type Type() const { return fType; }

    // A hook that takes every alert instead of showing it (tests); answers the
    // button index. Null restores the normal behaviour.
    typedef int32 (*GoHook)(const BAlert& alert);
    static void SetGoHook(GoHook hook);

  private:
    std::string fTitle;
    std::string fText;
    std::vector<std::string> fButtons;
    button_width fWidth;
    alert_type fType;
};
