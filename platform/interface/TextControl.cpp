#include "platform/interface/TextControl.h"

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

namespace {
// Typed text is the field's; dropped files and colours go to the view tree.
class LineEdit : public QLineEdit
{
  protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (bqt::CanDrop(event->mimeData())) {
            event->ignore();
            return;
        }
        QLineEdit::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (bqt::CanDrop(event->mimeData())) {
            event->ignore();
            return;
        }
        QLineEdit::dragMoveEvent(event);
    }
};
} // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
                           BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW), fEdit(nullptr)
{
    fDivider = label && *label ? std::floor(Bounds().Width() / 2) : 0;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    fCache = text ? text : "";
    if (bqt::HaveWidgets()) {
        fEdit = new LineEdit();
        fEdit->setFont(bqt::ToWidgetFont(*be_plain_font));
        fEdit->setText(bqt::FromBytes(fCache.c_str()));
        fEdit->setTextMargins(1, 0, 1, 0);
        QObject::connect(fEdit, &QLineEdit::textEdited, [this](const QString&) {
            fModified = true;
            fReturnPosted = false;
        });
        QObject::connect(fEdit, &QLineEdit::returnPressed, [this] {
            fModified = false;
            fReturnPosted = true;
            Edited();
        });
        // Leaving the field after an edit posts as well; looked at a moment
        // later, so that Enter (which also finishes the edit) posts once.
        QObject::connect(fEdit, &QLineEdit::editingFinished, fEdit, [this] {
            QTimer::singleShot(0, fEdit, [this] {
                if (fReturnPosted) {
                    fReturnPosted = false;
                    return;
                }
                if (fModified) {
                    fModified = false;
                    Edited();
                }
            });
        });
        Private()->SetNative(fEdit);
    }
    PlaceField();
}

BTextControl::~BTextControl() = default;

void BTextControl::Edited()
{
    if (Message() != nullptr && IsEnabled())
        Invoke();
}

void BTextControl::Draw(BRect)
{
    const char* label = Translated(Label());
    if (label == nullptr || *label == 0 || fDivider <= 0)
        return;
    font_height h;
    GetFontHeight(&h);
    BRect b = Bounds();
    SetHighColor(IsEnabled() ? make_color(0, 0, 0) : make_color(128, 128, 128));
    SetLowColor(ViewColor());
    float y = b.top + std::floor((b.Height() + 1 + h.ascent - h.descent) / 2) - 1;
    float w = StringWidth(label);
    float x = fLabelAlignment == B_ALIGN_RIGHT    ? fDivider - w - 3
              : fLabelAlignment == B_ALIGN_CENTER ? (fDivider - w) / 2
                                                  : b.left + 1;
    DrawString(label, BPoint(x, y));
}

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
}

void BTextControl::FrameResized(float, float)
{
    PlaceField();
}

void BTextControl::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    if (focus && fEdit != nullptr && Window() != nullptr)
        fEdit->selectAll();
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
    BControl::SetFont(font, mask);
    if (fEdit != nullptr) {
        BFont current;
        GetFont(&current);
        fEdit->setFont(bqt::ToWidgetFont(current));
    }
    Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
    if (fEdit != nullptr)
        fEdit->setReadOnly(!enabled);
}

void BTextControl::SetLabel(const char* label)
{
    BControl::SetLabel(label);
}

void BTextControl::SetViewColor(rgb_color color)
{
    BControl::SetViewColor(color);
}

void BTextControl::SetText(const char* text)
{
    fCache = text ? text : "";
    fModified = false;
    if (fEdit != nullptr)
        fEdit->setText(bqt::FromBytes(fCache.c_str()));
}

const char* BTextControl::Text() const
{
    if (fEdit != nullptr)
        fCache = bqt::ToBytes(fEdit->text());
    return fCache.c_str();
}

void BTextControl::SetDivider(float divider)
{
    fDivider = std::max(0.0f, divider);
    PlaceField();
    Invalidate();
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
    fLabelAlignment = label;
    if (fEdit != nullptr)
        fEdit->setAlignment(text == B_ALIGN_RIGHT    ? Qt::AlignRight
                            : text == B_ALIGN_CENTER ? Qt::AlignHCenter
                                                     : Qt::AlignLeft);
    Invalidate();
}

void BTextControl::PlaceField()
{
    BRect b = Bounds();
    Private()->SetNativeFrame(BRect(b.left + fDivider, b.top, b.right, b.bottom));
}
