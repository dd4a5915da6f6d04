// Compiled into every program that links the GUI library: makes its
// BApplication a widget application with single launch by naming the GUI
// library's hooks, which the link then cannot leave out.

#include "platform/app/SingleLaunch.h"

namespace bqt {
bool RegisterWidgetApp();
}

namespace {
[[maybe_unused]] const bool kWidgetAppRegistered = bqt::RegisterWidgetApp();
[[maybe_unused]] const bool kSingleLaunchRegistered = RegisterSingleLaunch();
} // namespace
