// Compiled into every program that links the GUI library: makes its
// BApplication a widget application by naming the GUI library's hook, which
// the link then cannot leave out.

namespace bqt {
bool RegisterWidgetApp();
}

namespace {
[[maybe_unused]] const bool kWidgetAppRegistered = bqt::RegisterWidgetApp();
}
