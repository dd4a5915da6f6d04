#pragma once
// Something that receives messages; it belongs to at most one looper.

#include <string>

#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

class BHandler
{
  public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // Receives the messages dispatched to this handler. The default passes
    // the message on to the next handler, if there is one.
    virtual void MessageReceived(BMessage* message);

    // The looper the handler belongs to, or null.
    BLooper* Looper() const { return fLooper; }

    const char* Name() const { return fName.c_str(); }
    void SetName(const char* name);

    // Where MessageReceived passes what it does not handle (a view: its
    // parent, then the window).
    void SetNextHandler(BHandler* handler) { fNextHandler = handler; }
    BHandler* NextHandler() const { return fNextHandler; }

    // Locks the handler's looper; false without a looper.
    bool LockLooper();
    void UnlockLooper();

  private:
    friend class BLooper;

    std::string fName;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
};
