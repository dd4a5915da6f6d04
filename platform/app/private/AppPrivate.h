#pragma once
// Shared inside the application kit: the Qt application behind the loopers.

#include <cstdint>
#include <string>
#include <vector>

class QCoreApplication;

namespace bapp {

// Makes the widget application; set by the GUI library when a program links
// it (the core alone only makes windowless applications).
using WidgetAppMaker = QCoreApplication* (*)(int& argc, char** argv);
void SetWidgetAppMaker(WidgetAppMaker maker);
bool HaveWidgetAppMaker();

// Single launch needs Qt Network, which only programs with windows link:
// the GUI library sets these, and without them a program hands over nothing
// and listens for nothing. The starter answers -1 when the program runs on
// (with *listener set when it listens), else the exit status of a start
// whose files went to the running instance (0) or were not taken (1).
using LaunchStarter = int (*)(const char* signature, const std::vector<std::string>& paths,
                              void** listener);
using LaunchStopper = void (*)(void* listener);
void SetSingleLaunch(LaunchStarter start, LaunchStopper stop);
LaunchStarter SingleLaunchStarter();
LaunchStopper SingleLaunchStopper();

// Makes a Qt application when none exists yet: one with widgets when a
// display can be had and the GUI library is linked, else a windowless one. Call on the main thread.
void EnsureQtApplication();
// Makes the Qt application of a BApplication; answers it (a QCoreApplication*)
// and whether it has widgets, or null when one existed already.
void* CreateQtApplication(const std::vector<std::string>& args, bool windows, bool* hasWidgets,
                          std::vector<std::string>* remaining);
// True on the thread that serves the loopers (or when no Qt application exists).
bool IsUIThread();
// True when a display server can be reached (or an offscreen platform is set).
bool DisplayAvailable();

// Messages that running message runners with a count still have to send to
// the looper with this token (runners that send until deleted not counted);
// tests wait for them as for queued messages.
int32_t PendingRunnerMessages(uint64_t looperToken);
// Ends the runners StartSending made that have messages left: at the
// application's end, which their messages would not reach (they hold
// themselves, and would stay for good).
void EndStartedRunners();

} // namespace bapp
