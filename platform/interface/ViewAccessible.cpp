// Views as screen readers see them: a view that describes itself
// (GetAccessibleInfo) gets a Qt accessibility interface with its role,
// label, value and state; the others stay plain widgets.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QThread>

#include "platform/interface/Window.h"
#include "platform/interface/private/ViewPrivate.h"

namespace {

// Both a plain area and a number outside the enum end up as Client. The switch has no default
// label, so a compiler that checks enum switches can point out a role added to accessible_role but
// not mapped here.
QAccessible::Role RoleOf(accessible_role role)
{
    switch (role) {
    case B_ACCESSIBLE_BUTTON:
        return QAccessible::Button;
    case B_ACCESSIBLE_MENU_BUTTON:
        return QAccessible::ButtonMenu;
    case B_ACCESSIBLE_BIT_ROW:
        return QAccessible::Grouping;
    case B_ACCESSIBLE_STATUS_LINE:
        return QAccessible::StatusBar;
    case B_ACCESSIBLE_PROGRESS:
        return QAccessible::ProgressBar;
    case B_ACCESSIBLE_TEXT:
        return QAccessible::StaticText;
    case B_ACCESSIBLE_NONE:
        break;
    }
    return QAccessible::Client;
}

// Each query asks the view anew through Info(), so answers follow the view without being pushed
// here. What a view does not describe is left to QAccessibleWidget.
class ViewAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
  public:
    explicit ViewAccessible(ViewWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override { return RoleOf(Info().role); }

    QString text(QAccessible::Text t) const override
    {
        accessible_info info = Info();
        switch (t) {
        case QAccessible::Name:
            return QString::fromUtf8(info.name);
        case QAccessible::Value:
            return QString::fromUtf8(info.value);
        case QAccessible::Description:
            return QString::fromUtf8(info.description);
        // Other texts, such as help or accelerator, come from the widget.
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        // The widget's own flags come first and the view's are laid over them. Disabled is only
        // added: info.enabled being true does not clear it for a widget Qt already counts as
        // disabled.
        QAccessible::State s = QAccessibleWidget::state();
        accessible_info info = Info();
        if (info.checkable) {
            s.checkable = true;
            s.checked = info.checked;
        }
        if (!info.enabled)
            s.disabled = true;
        if (info.role == B_ACCESSIBLE_MENU_BUTTON)
            s.hasPopup = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only a view with a number offers the value interface; others have just the text value.
        // The cast matters because the result is a void pointer: with two base classes, the value
        // part lies at another address than the object's start.
        if (type == QAccessible::ValueInterface && Info().hasNumber)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value is shown, not set from outside: the view's own input sets it.
    QVariant currentValue() const override { return Info().number; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Info().maximum; }
    QVariant minimumValue() const override { return Info().minimum; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    // Read under the window's lock; while another thread holds it, what was
    // read last.
    accessible_info Info() const
    {
        BView* view = static_cast<ViewWidget*>(widget())->View();
        if (view == nullptr)
            return accessible_info();
        BWindow* window = view->Window();
        // The wait is at most 20 ms, so a busy window cannot hold up the screen reader. Before the
        // first successful read fLast is a default accessible_info: a plain area with empty texts.
        if (window != nullptr && window->LockWithTimeout(20000) != B_OK)
            return fLast;
        accessible_info info;
        // A view may have filled some fields before returning false, so the struct is reset.
        if (!view->GetAccessibleInfo(&info))
            info = accessible_info();
        if (window != nullptr)
            window->Unlock();
        fLast = info;
        return info;
    }

    mutable accessible_info fLast;
};

// Returning null lets Qt fall back to its standard interface for the widget. A returned object
// belongs to Qt, which deletes it.
QAccessibleInterface* ViewFactory(const QString&, QObject* object)
{
    auto* widget = dynamic_cast<ViewWidget*>(object);
    if (widget == nullptr || widget->View() == nullptr)
        return nullptr;
    accessible_info info;
    if (!widget->View()->GetAccessibleInfo(&info))
        return nullptr;
    return new ViewAccessible(widget);
}

} // namespace

void BViewPrivate::InstallAccessibility()
{
    // Each ViewWidget constructor calls this; the flag lets only the first call register the
    // factory.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ViewFactory);
}

bool BView::GetAccessibleInfo(accessible_info*) const
{
    return false;
}

// Callers need not say what changed: name, value and checked state are all announced each time.
void BView::AccessibleInfoChanged() const
{
    if (!QAccessible::isActive())
        return;
    // The queued call may run after the widget is gone; the QPointer is then null and the lambda
    // returns.
    QPointer<ViewWidget> target = fPrivate->widget;
    auto tell = [target] {
        if (target == nullptr)
            return;
        QAccessibleEvent name(target.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        // The text is fetched when the event is sent, so a queued call reports the value of that
        // moment, not that of the AccessibleInfoChanged call.
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target.data())) {
            QAccessibleValueChangeEvent value(target.data(), face->text(QAccessible::Value));
            QAccessible::updateAccessibility(&value);
        }
        QAccessible::State changed;
        // In this event a set flag means "this state changed", not "checked is now true"; the
        // reader asks state() for the new value.
        changed.checked = true;
        QAccessibleStateChangeEvent state(target.data(), changed);
        QAccessible::updateAccessibility(&state);
    };
    if (target == nullptr)
        return;
    // Accessibility events must be sent from the widget's thread, so calls from other threads are
    // queued to it.
    if (target->thread() == QThread::currentThread())
        tell();
    else
        QMetaObject::invokeMethod(target, tell, Qt::QueuedConnection);
}
