/*
 * An alert holds its title, text and button labels until Go() passes it to the hook, else to the
 * modal dialog, else to standard error with the answer 0.
 */
#include "Alert.h"

#include <atomic>
#include <cstdio>

namespace bqt {
// The modal dialog on the display; false when there is no display.
bool RunAlertDialog(const BAlert& alert, int32* result);
} // namespace bqt

namespace {
std::atomic<BAlert::GoHook> sGoHook{nullptr};
} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : fTitle(title ? title : ""), fText(text ? text : ""), fWidth(width), fType(type)
{
    for (const char* label : {button0, button1, button2}) {
        // The first null label ends the list, so a label behind it is dropped and button indexes
        // have no gaps.
        if (label == nullptr)
            break;
        fButtons.emplace_back(label);
    }
}

BAlert::~BAlert() = default;

void BAlert::SetGoHook(GoHook hook)
{
    sGoHook = hook;
}

int32 BAlert::Go()
{
    int32 result = 0;
    if (GoHook hook = sGoHook) {
        result = hook(*this);
    } else if (bqt::RunAlertDialog(*this, &result)) {
        // shown as a dialog
    } else {
        fprintf(stderr, "%s: %s\n", fTitle.c_str(), fText.c_str());
        fflush(stderr);
    }
    // Each path ends here, so the alert must come from new and not be used after Go().
    delete this;
    return result;
}
