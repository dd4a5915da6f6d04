/*
 * Pairs a view that draws its own label with a native QLineEdit placed to the right of the
 * divider. The local LineEdit subclass carries switches that the control sets through static_cast,
 * so fEdit has to point to a LineEdit whenever it is not null. Edits set fModified; Enter or the
 * end of editing leads to Edited(), and fReturnPosted keeps one Enter from posting twice. Without
 * widgets fEdit stays null: the text then lives in fCache alone, and setters that only concern the
 * field do nothing.
 */
#include "platform/interface/TextControl.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "platform/interface/private/ViewPrivate.h"
#include "platform/translation/Catalogue.h"

namespace {
// Typed text is the field's; dropped files and colours go to the view tree.
class LineEdit : public QLineEdit
{
  public:
    bool caretAtEndOnTab = false;
    bool secondaryToView = false;
    bool elideWhenNarrow = false;

    // The text area, as the style lays it out, less the margins.
    QRect TextArea()
    {
        // Two more pixels come off each side beyond the margins. With margins of 1, as the
        // constructor sets them, a contents rectangle 100 wide leaves 100 - 3 - 3 = 94 for the
        // text.
        QStyleOptionFrame option;
        initStyleOption(&option);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        QMargins m = textMargins();
        return r.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
    }
    bool Fits() { return fontMetrics().horizontalAdvance(text()) <= TextArea().width(); }
    // The whole text as the tooltip of a field too narrow to show it.
    void UpdateTip()
    {
        if (elideWhenNarrow)
            setToolTip(Fits() ? QString() : text());
    }

  protected:
    // Too narrow a field shows its text cut with an ellipsis while it is
    // not being edited, so that it still reads as words.
    void paintEvent(QPaintEvent* event) override
    {
        // While the field has the focus or the text fits, Qt paints, so caret, selection and
        // scrolling work as usual. Only the idle, overfull field is drawn by hand below.
        if (!elideWhenNarrow || hasFocus() || Fits()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame option;
        initStyleOption(&option);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        QRect area = TextArea();
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        UpdateTip();
    }
    // A secondary press goes on to the view (as its MouseDown); the field's
    // own menu stays on the keyboard (Shift+F10, the Menu key).
    void mousePressEvent(QMouseEvent* event) override
    {
        // An ignored mouse event is passed on by Qt to the parent widget. The release has to be
        // treated like the press, or the view would see half a click.
        if (secondaryToView && event->button() == Qt::RightButton) {
            event->ignore();
            return;
        }
        QLineEdit::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (secondaryToView && event->button() == Qt::RightButton) {
            event->ignore();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepting without calling the base class swallows the menu; the press that caused it has
        // already gone to the view.
        if (secondaryToView && event->reason() == QContextMenuEvent::Mouse) {
            event->accept();
            return;
        }
        QLineEdit::contextMenuEvent(event);
    }
    // Tab selects the whole field unless asked to put the caret at its end.
    void focusInEvent(QFocusEvent* event) override
    {
        // The base class selects everything on entry by Tab, so it has to run first; end(false)
        // then drops that selection and moves the caret.
        QLineEdit::focusInEvent(event);
        if (caretAtEndOnTab &&
            (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
            end(false);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Ignored here, the payload is offered to the parent widget instead. dragMoveEvent makes
        // the same test, so that the field does not claim the drag halfway.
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
    // With a label the field starts at half the width, rounded down: a width of 201 gives a
    // divider of 100. Without one the field takes the whole view.
    fDivider = label && *label ? std::floor(Bounds().Width() / 2) : 0;
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
    fCache = text ? text : "";
    if (bqt::HaveWidgets()) {
        fEdit = new LineEdit();
        fEdit->setFont(bqt::ToWidgetFont(*be_plain_font));
        fEdit->setText(bqt::FromBytes(fCache.c_str()));
        fEdit->setTextMargins(1, 0, 1, 0);
        // textEdited is sent for the user's changes but not for setText(), so SetText() does not
        // mark the field as modified.
        QObject::connect(fEdit, &QLineEdit::textEdited, [this](const QString&) {
            fModified = true;
            fReturnPosted = false;
        });
        // Qt sends returnPressed before editingFinished for the same key, so the flag is already
        // set when the delayed check below runs.
        QObject::connect(fEdit, &QLineEdit::returnPressed, [this] {
            fModified = false;
            fReturnPosted = true;
            Edited();
        });
        // Leaving the field after an edit posts as well; looked at a moment
        // later, so that Enter (which also finishes the edit) posts once.
        QObject::connect(fEdit, &QLineEdit::editingFinished, fEdit, [this] {
            // fEdit is the context object of the timer as well, so Qt drops the pending check if
            // the field is destroyed first.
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
    // The callers have reset fModified already, so an edit finished while the control is disabled
    // is not posted later.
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
    // Centres ascent and descent on the height: height 19, ascent 10 and descent 2 give (20 + 10 -
    // 2) / 2 - 1 = 13 below the top.
    float y = b.top + std::floor((b.Height() + 1 + h.ascent - h.descent) / 2) - 1;
    float w = StringWidth(label);
    // With a divider at 80 and a label 50 wide, x is 27 for right, 15 for centred and 1 for left
    // alignment.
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

void BTextControl::SetCaretAtEndOnTab(bool atEnd)
{
    if (fEdit != nullptr)
        static_cast<LineEdit*>(fEdit)->caretAtEndOnTab = atEnd;
}

void BTextControl::SetSecondaryClickToView(bool toView)
{
    if (fEdit != nullptr)
        static_cast<LineEdit*>(fEdit)->secondaryToView = toView;
}

void BTextControl::SetElideWhenNarrow(bool elide)
{
    if (fEdit == nullptr)
        return;
    auto* edit = static_cast<LineEdit*>(fEdit);
    edit->elideWhenNarrow = elide;
    if (elide)
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->UpdateTip(); });
    edit->UpdateTip();
    edit->update();
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
    BControl::SetFont(font, mask);
    if (fEdit != nullptr) {
        // Reads the merged font back, because the mask may select only some attributes of the
        // given one.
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
    // An edit still waiting to be posted is dropped, since the program has replaced its text.
    fModified = false;
    if (fEdit != nullptr)
        fEdit->setText(bqt::FromBytes(fCache.c_str()));
}

const char* BTextControl::Text() const
{
    // While the field exists it holds the current text and fCache is only refreshed from it. The
    // returned pointer is good until the next Text() or SetText().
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
    // The field reaches from the divider to the right edge, so a change of fDivider or of the
    // bounds must be followed by a call to this.
    BRect b = Bounds();
    Private()->SetNativeFrame(BRect(b.left + fDivider, b.top, b.right, b.bottom));
}
