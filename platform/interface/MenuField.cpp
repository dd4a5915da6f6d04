#include "platform/interface/MenuField.h"

#include <QMenu>
#include <QPushButton>

#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

namespace {
// Keeps the button's text in step with the marked item.
class FieldMenu : public QObject
{
  public:
    FieldMenu(QMenu* menu, BMenuField* field) : QObject(menu), fField(field)
    {
        QObject::connect(menu, &QMenu::triggered, this,
                         [this](QAction*) { fField->UpdateButton(); });
    }

  private:
    BMenuField* fField;
};
} // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label ? label : ""), fMenu(menu),
      fButton(nullptr)
{
    fDivider = fLabel.empty() ? 0 : StringWidth(fLabel.c_str()) + 5;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    if (fMenu != nullptr)
        fMenu->SetOwner(this);
    if (bqt::HaveWidgets()) {
        fButton = new QPushButton();
        fButton->setFont(bqt::ToWidgetFont(*be_plain_font));
        fButton->setStyleSheet("QPushButton { text-align: left; padding: 0px 4px; }");
        if (fMenu != nullptr && fMenu->QtMenu() != nullptr) {
            fButton->setMenu(fMenu->QtMenu());
            new FieldMenu(fMenu->QtMenu(), this);
        }
        Private()->SetNative(fButton);
        PlaceButton();
    }
    UpdateButton();
}

BMenuField::~BMenuField()
{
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
    float y = (Bounds().Height() + h.ascent - h.descent) / 2;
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
    if (fMenu != nullptr && fMenu->IsLabelFromMarked() && marked != nullptr)
        fButtonText = marked->Label();
    else
        fButtonText = fMenu ? fMenu->Name() : "";
    if (fButton != nullptr)
        fButton->setText(bqt::FromBytes(Translated(fButtonText.c_str())));
}

const char* BMenuField::ButtonText() const
{
    return fButtonText.c_str();
}
