/*
 * Draws a label in the view itself and puts a native push button right of the divider to open the
 * menu. fDivider splits the bounds: Draw uses the part left of it and PlaceButton gives the rest
 * to the button. UpdateButton works out the button's text when the field is built, when it joins a
 * window and after a menu action is triggered; marking an item from code does not reach it, so
 * such code calls it itself. Without widgets fButton stays null, but fButtonText is still kept for
 * ButtonText.
 */
#include "platform/interface/MenuField.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

namespace {
// Keeps the button's text in step with the marked item, and opens the menu
// from the keyboard as menus open: Down, Up, Space or Return on the focused
// field, with the marked item current, so that the arrows move from it,
// Return chooses and Escape leaves.
class FieldMenu : public QObject
{
  public:
    // The QMenu becomes this object's parent, so Qt deletes it with the menu and its creator keeps
    // no pointer to it.
    FieldMenu(QMenu* menu, QPushButton* button, BMenuField* field)
        : QObject(menu), fMenu(menu), fButton(button), fField(field)
    {
        QObject::connect(menu, &QMenu::triggered, this,
                         [this](QAction*) { fField->UpdateButton(); });
        // aboutToShow comes before the menu is visible, so the marked item is made current by a
        // zero timer, once the event loop runs again.
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] {
            BMenuItem* marked = fField->MenuItem();
            QAction* action = marked != nullptr ? marked->Action() : nullptr;
            if (action != nullptr)
                QTimer::singleShot(0, fMenu, [this, action] {
                    // The menu may have closed or lost the action by now. contains compares the
                    // pointer without following it, so a deleted action is not touched.
                    if (fMenu->isVisible() && fMenu->actions().contains(action))
                        fMenu->setActiveAction(action);
                });
        });
        button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != fButton || event->type() != QEvent::KeyPress || !fButton->isEnabled())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier and still opens the menu; Alt+Down or
        // Shift+Space is passed on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != 0)
            return false;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Returning true keeps the button from also taking the key as its own, as Space would
            // otherwise press it.
            fButton->showMenu();
            return true;
        default:
            return false;
        }
    }

  private:
    QMenu* fMenu;
    QPushButton* fButton;
    BMenuField* fField;
};
} // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label ? label : ""), fMenu(menu),
      fButton(nullptr)
{
    // A label 40 wide puts the divider at 45; an empty one puts it at 0 and the button fills the
    // width. SetLabel leaves the divider as it is.
    fDivider = fLabel.empty() ? 0 : StringWidth(fLabel.c_str()) + 5;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    // BMenuItem::Invoke finds the window for messages without a bound target through this owner.
    if (fMenu != nullptr)
        fMenu->SetOwner(this);
    if (bqt::HaveWidgets()) {
        fButton = new QPushButton();
        fButton->setFont(bqt::ToWidgetFont(*be_plain_font));
        fButton->setStyleSheet("QPushButton { text-align: left; padding: 0px 4px; }");
        // A click opens the menu and leaves the keyboard where it was: the
        // text typed after a choice goes where it went before.
        fButton->setFocusPolicy(Qt::TabFocus);
        if (fMenu != nullptr && fMenu->QtMenu() != nullptr) {
            fButton->setMenu(fMenu->QtMenu());
            new FieldMenu(fMenu->QtMenu(), fButton, this);
        }
        Private()->SetNative(fButton);
        PlaceButton();
    }
    UpdateButton();
}

BMenuField::~BMenuField()
{
    // The QMenu is taken off the button first, so the button holds no menu while fMenu is being
    // deleted.
    if (fButton != nullptr)
        fButton->setMenu(nullptr);
    delete fMenu;
}

BMenuItem* BMenuField::MenuItem() const
{
    return fMenu ? fMenu->FindMarked() : nullptr;
}

void BMenuField::Draw(BRect)
{
    if (fLabel.empty() || fDivider <= 0)
        return;
    font_height h;
    GetFontHeight(&h);
    SetHighColor(fEnabled ? make_color(0, 0, 0) : make_color(128, 128, 128));
    SetLowColor(ViewColor());
    // Centres ascent plus descent: height 20, ascent 10 and descent 3 give a baseline of 13.5,
    // with the text from 3.5 to 16.5.
    float y = (Bounds().Height() + h.ascent - h.descent) / 2;
    // Right-aligned text ends 3 before the divider: divider 60 and width 40 give x = 17.
    float x =
        fAlignment == B_ALIGN_RIGHT ? fDivider - StringWidth(Translated(fLabel.c_str())) - 3 : 2;
    DrawString(Translated(fLabel.c_str()), BPoint(x, y));
}

void BMenuField::AttachedToWindow()
{
    if (BView* parent = Private()->parent) {
        SetViewColor(parent->ViewColor());
        SetLowColor(parent->ViewColor());
    }
    UpdateButton();
}

void BMenuField::FrameResized(float, float)
{
    PlaceButton();
}

void BMenuField::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
}

void BMenuField::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    if (fButton != nullptr) {
        BFont current;
        GetFont(&current);
        fButton->setFont(bqt::ToWidgetFont(current));
    }
}

void BMenuField::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

void BMenuField::SetDivider(float divider)
{
    fDivider = divider < 0 ? 0 : divider;
    PlaceButton();
    Invalidate();
}

void BMenuField::SetAlignment(alignment label)
{
    fAlignment = label;
    Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (fButton != nullptr)
        fButton->setEnabled(enabled);
    Invalidate();
}

void BMenuField::PlaceButton()
{
    BRect b = Bounds();
    Private()->SetNativeFrame(BRect(b.left + fDivider, b.top, b.right, b.bottom));
}

void BMenuField::UpdateButton()
{
    BMenuItem* marked = MenuItem();
    // The menu's name also stands in when the label should come from the marked item but none is
    // marked.
    if (fMenu != nullptr && fMenu->IsLabelFromMarked() && marked != nullptr)
        fButtonText = marked->Label();
    else
        fButtonText = fMenu ? fMenu->Name() : "";
    if (fButton != nullptr) {
        // A button takes "&" for a mnemonic: the label's own is doubled.
        std::string shown = Translated(fButtonText.c_str());
        // After the insert the old "&" sits at at + 1, so the search goes on at at + 2; from at +
        // 1 it would find the same one again without end. "A&B" becomes "A&&B".
        for (size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 2))
            shown.insert(at, 1, '&');
        fButton->setText(bqt::FromBytes(shown.c_str()));
    }
}

const char* BMenuField::ButtonText() const
{
    // The pointer holds only until UpdateButton next changes the text.
    return fButtonText.c_str();
}
