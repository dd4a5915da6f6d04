/*
 * Shows the items of a BMenu as a row in a QMenuBar. The base class still adds and removes actions
 * on its QMenu; an event filter on that QMenu repeats each change on the bar, so BMenu needs no
 * code for bars.
 */
#include "platform/interface/MenuBar.h"

#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/interface/MenuItem.h"
#include "platform/interface/private/ViewPrivate.h"

namespace {
// Replaces the requested height: a top of 5 gives a bottom of 22.
BRect BarFrame(BRect frame)
{
    frame.bottom = frame.top + BMenuBar::kHeight;
    return frame;
}
} // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool)
    : BMenu(name, layout), fBar(nullptr)
{
    SetResizingMode(resizingMode);
    Private()->frame = BarFrame(frame);
    Private()->ResizeImage();
    Private()->PlaceWidget();
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    // Items without a target post to the window of the top menu's owner, which here is the bar
    // itself.
    SetOwner(this);
    if (QMenu* menu = QtMenu()) {
        fBar = new QMenuBar();
        // Keeps the bar inside the window on platforms with a global menu bar.
        fBar->setNativeMenuBar(false);
        fBar->setFont(bqt::ToWidgetFont(*be_plain_font));
        Private()->SetNative(fBar);
        // Actions added to the menu show in the bar as well.
        class Mirror : public QObject
        {
          public:
            Mirror(QMenu* from, QMenuBar* to) : QObject(to), fBar(to)
            {
                // Installed before any item is added; earlier actions would not be copied.
                from->installEventFilter(this);
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::ActionAdded) {
                    auto* e = static_cast<QActionEvent*>(event);
                    fBar->insertAction(e->before(), e->action());
                } else if (event->type() == QEvent::ActionRemoved) {
                    fBar->removeAction(static_cast<QActionEvent*>(event)->action());
                }
                // False lets the QMenu handle the event too.
                return false;
            }

          private:
            QMenuBar* fBar;
        };
        new Mirror(menu, fBar);
    }
}

BMenuBar::~BMenuBar() = default;

void BMenuBar::AttachedToWindow()
{
    BMenu::AttachedToWindow();
}
