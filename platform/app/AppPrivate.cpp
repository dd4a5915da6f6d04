/*
 * Creates the process's one Qt application and keeps the hooks through which other code supplies a
 * display application or a single-launch server. CreateQtApplication calls the registered maker
 * when windows are wanted and a display is announced, and otherwise makes a plain
 * QCoreApplication; one that already exists is reused. The argument strings, their pointers and
 * their count are shared statics, filled before Qt is started. A maker must therefore be
 * registered before the first application is made.
 */
#include "platform/app/private/AppPrivate.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace bapp {

namespace {
// Qt keeps the argument vector it was given for the application's lifetime.
std::vector<std::string> sArgStore;
// Points into the strings of sArgStore and ends with a null pointer, so the store must not change
// once this is filled.
std::vector<char*> sArgv;
// Qt takes the count by reference and lowers it when it removes options.
int sArgc = 0;
// The application made without a BApplication stays reachable until exit.
QCoreApplication* sImplicitApp = nullptr;
// Set before main runs (a static initialiser of the GUI library), read after.
WidgetAppMaker sWidgetAppMaker = nullptr;
LaunchStarter sLaunchStarter = nullptr;
LaunchStopper sLaunchStopper = nullptr;

bool EnvSet(const char* name)
{
    // A variable that is set but empty counts as unset.
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}

std::string ProgramName()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first.empty() ? std::string("dravo") : first;
}
} // namespace

void SetWidgetAppMaker(WidgetAppMaker maker)
{
    sWidgetAppMaker = maker;
}

bool HaveWidgetAppMaker()
{
    return sWidgetAppMaker != nullptr;
}

void SetSingleLaunch(LaunchStarter start, LaunchStopper stop)
{
    sLaunchStarter = start;
    sLaunchStopper = stop;
}

LaunchStarter SingleLaunchStarter()
{
    return sLaunchStarter;
}

LaunchStopper SingleLaunchStopper()
{
    return sLaunchStopper;
}

bool DisplayAvailable()
{
    // Looks at the environment only; no connection to a display is tried.
    return EnvSet("QT_QPA_PLATFORM") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

void* CreateQtApplication(const std::vector<std::string>& args, bool windows, bool* hasWidgets,
                          std::vector<std::string>* remaining)
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        if (hasWidgets != nullptr)
            *hasWidgets = existing->inherits("QApplication");
        if (remaining != nullptr && args.size() > 1)
            remaining->assign(args.begin() + 1, args.end());
        // Null tells the caller that the application belongs to someone else and must not be
        // deleted.
        return nullptr;
    }
    sArgStore = args;
    if (sArgStore.empty())
        sArgStore.push_back(ProgramName());
    sArgv.clear();
    // The pointers are taken only after the last push_back into the store, which could move the
    // strings.
    for (std::string& arg : sArgStore)
        sArgv.push_back(arg.data());
    sArgv.push_back(nullptr);
    sArgc = int(sArgStore.size());
    QCoreApplication* app = nullptr;
    bool widgets = windows && DisplayAvailable() && sWidgetAppMaker != nullptr;
    if (widgets)
        app = sWidgetAppMaker(sArgc, sArgv.data());
    else
        app = new QCoreApplication(sArgc, sArgv.data());
    if (hasWidgets != nullptr)
        *hasWidgets = widgets;
    // A display application takes its own options out of the vector.
    if (remaining != nullptr) {
        remaining->clear();
        // Reads the shortened vector: if Qt takes "-platform xcb" out of {"dravo", "-platform",
        // "xcb", "a.txt"}, sArgc is 2 and only "a.txt" remains.
        for (int i = 1; i < sArgc && sArgv[size_t(i)] != nullptr; i++)
            remaining->emplace_back(sArgv[size_t(i)]);
    }
    return app;
}

void EnsureQtApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    sImplicitApp = static_cast<QCoreApplication*>(CreateQtApplication({}, true, nullptr, nullptr));
}

bool IsUIThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, every thread passes as the UI thread.
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace bapp
