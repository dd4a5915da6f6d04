#pragma once
// A view that posts a message when the user works it.

#include <string>

#include "platform/app/Messenger.h"
#include "platform/interface/View.h"

class BLooper;
class BMessage;

enum {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class BControl : public BView
{
  public:
    // Takes ownership of the message.
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags);
    virtual ~BControl();

    // View and low colour follow the parent's view colour.
    void AttachedToWindow() override;
    void MessageReceived(BMessage* message) override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    // A disabled control is greyed and takes no input.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // The message and where it goes: the target, else the window.
    void SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage; }
    uint32 Command() const;
    status_t SetTarget(const BHandler* target, const BLooper* looper = nullptr);
    BHandler* Target() const { return fTarget; }
    // Posts a copy of the message (or of the one given) with "when" and
    // "source"; B_BAD_VALUE without a message or a window.
    virtual status_t Invoke(BMessage* message = nullptr);

  private:
    std::string fLabel;
    BMessage* fMessage;
    BHandler* fTarget = nullptr;
    // The target's address, safe once its looper is gone.
    BMessenger fMessenger;
    bool fTargetBound = false;
    int32 fValue = 0;
    bool fEnabled = true;
};
