#pragma once
// Single launch: the running instance of a program listens on a local socket
// named after its signature, the user and the program file; a second start
// hands its files over there and ends.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// The socket of the program with this signature run by this user from this
// executable: in $XDG_RUNTIME_DIR, else in a folder of the user's own in the
// temporary folder. Empty when no private place can be had (no single
// launch then).
std::string single_launch_name(const char* signature);

enum hand_over_result {
    B_NO_RUNNING_INSTANCE,
    B_HANDED_OVER,
    // An instance is there but did not take the files in time.
    B_HAND_OVER_FAILED,
};

// Sends the absolute paths to the instance listening on name; blocks at most
// timeout microseconds. Usable from any thread.
hand_over_result hand_over_refs(const std::string& name, const std::vector<std::string>& paths,
                                bigtime_t timeout = 5000000);

// The listening side, on the UI thread: every file handed over becomes a
// B_REFS_RECEIVED message with its "refs", posted to be_app.
class LaunchListener
{
  public:
    LaunchListener();
    ~LaunchListener();

    LaunchListener(const LaunchListener&) = delete;
    LaunchListener& operator=(const LaunchListener&) = delete;

    // Listens on name, taking over a socket file left by an instance that
    // died. False when another instance answers there or listening fails.
    bool Listen(const std::string& name);
    void Close();
    bool IsListening() const;

  private:
    void* fServer = nullptr;
};

// Makes BApplication hand over and listen; programs with windows call it
// (the GUI library's link file does), so that only they need Qt Network.
bool RegisterSingleLaunch();
